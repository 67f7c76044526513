// PNG decoding with the Windows Imaging Component.
//
// WIC is lenient about damage that libspng (the Linux build's decoder)
// rejects, and silent about the IHDR colour type. So the chunk structure is
// checked here first, exactly as strictly on both systems, and WIC only turns
// image data that is known to be well-formed into samples.
#include <windows.h>
#include <objbase.h>
#include <wincodec.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/png_decode.h"
#include "platform/png_limits.h"

namespace wingabout {
namespace {

// Owns one COM interface pointer; releases it once.
template <class T>
class ComPtr {
 public:
  ComPtr() = default;
  ComPtr(const ComPtr&) = delete;
  ComPtr& operator=(const ComPtr&) = delete;
  ~ComPtr() {
    if (ptr_) ptr_->Release();
  }
  T* operator->() const { return ptr_; }
  T* get() const { return ptr_; }
  T** put() { return &ptr_; }

 private:
  T* ptr_ = nullptr;
};

[[noreturn]] void Fail(std::string_view reason) { throw Error("Invalid PNG image: " + std::string(reason)); }

// Throws unless the call succeeded; names the step and the HRESULT.
void Check(HRESULT hr, const char* step) {
  if (SUCCEEDED(hr)) return;
  char code[16];
  std::snprintf(code, sizeof code, "0x%08lX", static_cast<unsigned long>(hr));
  Fail(std::string(step) + " failed (" + code + ")");
}

// The CRC-32 of PNG chunks (ISO 3309, reflected, polynomial 0xEDB88320).
std::uint32_t Crc32(const std::uint8_t* data, std::size_t size) {
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t n = 0; n < 256; ++n) {
      std::uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1u) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  std::uint32_t crc = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < size; ++i) crc = table[(crc ^ data[i]) & 0xFFu] ^ (crc >> 8);
  return crc ^ 0xFFFFFFFFu;
}

// Reads a big-endian 32-bit number.
std::uint32_t Be32(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | std::uint32_t{p[3]};
}

// Walks every chunk up to IEND the way libspng does; returns the IHDR colour type.
int CheckChunks(std::span<const std::uint8_t> png) {
  static constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (png.size() < sizeof kSignature || std::memcmp(png.data(), kSignature, sizeof kSignature) != 0)
    Fail("bad signature");

  const std::uint8_t* const data = png.data();
  std::size_t at = sizeof kSignature;
  bool first = true;
  int colorType = -1;
  int imageChunks = 0;
  for (;;) {
    if (png.size() - at < 8) Fail("truncated file");
    const std::uint32_t length = Be32(data + at);
    if (length > 0x7FFFFFFFu) Fail("chunk length too large");
    const std::uint8_t* type = data + at + 4;
    const std::string_view name(reinterpret_cast<const char*>(type), 4);
    if (png.size() - at - 8 < std::size_t{length} + 4) Fail("truncated file");
    if (Crc32(type, std::size_t{length} + 4) != Be32(type + 4 + length)) Fail("chunk checksum mismatch");

    if (first) {
      if (name != "IHDR" || length != 13) Fail("IHDR is not the first chunk");
      const std::uint8_t* ihdr = type + 4;
      if (Be32(ihdr) == 0 || Be32(ihdr + 4) == 0) Fail("zero image size");
      colorType = ihdr[9];  // byte 25 of the file
      first = false;
    } else if (name == "IHDR") {
      Fail("second IHDR");
    } else if (name == "IDAT") {
      ++imageChunks;
    } else if (name == "IEND") {
      if (imageChunks == 0) Fail("no image data");
      return colorType;
    } else if ((type[0] & 0x20u) == 0 && name != "PLTE") {
      Fail("unknown critical chunk");
    }
    at += 12 + std::size_t{length};
  }
}

// COM stays initialised for the thread's lifetime: decoding happens on the
// window's thread, which lives as long as the process.
void EnsureCom() {
  thread_local bool initialised = false;
  if (initialised) return;
  // S_FALSE (already initialised) and RPC_E_CHANGED_MODE (someone chose a
  // different apartment first) both leave COM usable on this thread.
  const HRESULT hr = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  if (FAILED(hr) && hr != RPC_E_CHANGED_MODE) Check(hr, "CoInitializeEx");
  initialised = true;
}

}  // namespace

// Decodes a PNG to straight (not premultiplied) RGBA through WIC.
DecodedPng DecodePngBytes(std::span<const std::uint8_t> png) {
  if (const char* past = PngPastLimits(png)) Fail(past);
  DecodedPng out;
  out.ColorType = CheckChunks(png);
  EnsureCom();

  ComPtr<IWICImagingFactory> factory;
  Check(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                         reinterpret_cast<void**>(factory.put())),
        "CoCreateInstance(WICImagingFactory)");
  ComPtr<IWICStream> stream;
  Check(factory->CreateStream(stream.put()), "CreateStream");
  // WIC only reads from the buffer; the non-const pointer is its signature's.
  Check(stream->InitializeFromMemory(const_cast<BYTE*>(png.data()), static_cast<DWORD>(png.size())),
        "InitializeFromMemory");
  ComPtr<IWICBitmapDecoder> decoder;
  Check(factory->CreateDecoderFromStream(stream.get(), nullptr, WICDecodeMetadataCacheOnDemand, decoder.put()),
        "CreateDecoderFromStream");
  ComPtr<IWICBitmapFrameDecode> frame;
  Check(decoder->GetFrame(0, frame.put()), "GetFrame");
  ComPtr<IWICFormatConverter> converter;
  Check(factory->CreateFormatConverter(converter.put()), "CreateFormatConverter");
  Check(converter->Initialize(frame.get(), GUID_WICPixelFormat32bppRGBA, WICBitmapDitherTypeNone, nullptr, 0.0,
                              WICBitmapPaletteTypeCustom),
        "IWICFormatConverter::Initialize");

  UINT width = 0;
  UINT height = 0;
  Check(converter->GetSize(&width, &height), "GetSize");
  if (width == 0 || height == 0 || width > PngMaxSide || height > PngMaxSide) Fail("unsupported image size");
  const UINT stride = width * 4;
  out.Width = static_cast<int>(width);
  out.Height = static_cast<int>(height);
  out.Rgba.resize(std::size_t{stride} * height);
  Check(converter->CopyPixels(nullptr, stride, static_cast<UINT>(out.Rgba.size()), out.Rgba.data()), "CopyPixels");
  return out;
}

}  // namespace wingabout
