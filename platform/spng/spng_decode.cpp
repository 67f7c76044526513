// PNG decoding with libspng (which inflates with zlib).
#include <spng.h>

#include <cstdlib>
#include <memory>
#include <new>
#include <string>

#include "platform/png_decode.h"
#include "platform/png_limits.h"

namespace wingabout {
namespace {

struct ContextDeleter {
  void operator()(spng_ctx* ctx) const { spng_ctx_free(ctx); }
};

// The allocations of this thread's decode, counted so that a failed one is
// known for what it is: libspng reports a failed inflate allocation (zlib's
// Z_MEM_ERROR) as a damaged stream.
thread_local int allocations = 0;
thread_local bool allocationFailed = false;

bool AllocationAllowed() { return ++allocations != PngFailedAllocation; }
void* Failed() {
  allocationFailed = true;
  return nullptr;
}
void* Malloc(std::size_t n) {
  void* p = AllocationAllowed() ? std::malloc(n) : nullptr;
  return p ? p : Failed();
}
void* Realloc(void* old, std::size_t n) {
  void* p = AllocationAllowed() ? std::realloc(old, n) : nullptr;
  return p ? p : Failed();
}
void* Calloc(std::size_t count, std::size_t n) {
  void* p = AllocationAllowed() ? std::calloc(count, n) : nullptr;
  return p ? p : Failed();
}
void Free(void* p) { std::free(p); }
spng_alloc allocator{&Malloc, &Realloc, &Calloc, &Free};

[[noreturn]] void OutOfMemory() { throw Error("Out of memory"); }

[[noreturn]] void Fail(int err) {
  if (allocationFailed || err == SPNG_EMEM) OutOfMemory();
  throw Error(std::string("Invalid PNG image: ") + spng_strerror(err));
}
[[noreturn]] void Fail(const char* reason) { throw Error(std::string("Invalid PNG image: ") + reason); }

}  // namespace

DecodedPng DecodePngBytes(std::span<const std::uint8_t> png) {
  allocations = 0;
  allocationFailed = false;
  std::unique_ptr<spng_ctx, ContextDeleter> ctx(spng_ctx_new2(&allocator, 0));
  // libspng caps only the ancillary chunks it keeps; every chunk is capped,
  // as on Windows.
  if (const char* past = PngPastLimits(png)) Fail(past);
  if (!ctx) OutOfMemory();
  // Every chunk's checksum counts, ancillary ones included: a damaged frame
  // is an error, not something to guess around.
  spng_set_crc_action(ctx.get(), SPNG_CRC_ERROR, SPNG_CRC_ERROR);
  // The limits again, for what libspng itself reads (png_limits.h).
  if (int err = spng_set_image_limits(ctx.get(), PngMaxSide, PngMaxSide)) Fail(err);
  if (int err = spng_set_chunk_limits(ctx.get(), PngMaxChunkBytes, PngMaxChunkBytes)) Fail(err);
  if (int err = spng_set_png_buffer(ctx.get(), png.data(), png.size())) Fail(err);

  spng_ihdr ihdr{};
  if (int err = spng_get_ihdr(ctx.get(), &ihdr)) Fail(err);

  std::size_t size = 0;
  if (int err = spng_decoded_image_size(ctx.get(), SPNG_FMT_RGBA8, &size)) Fail(err);

  DecodedPng out;
  out.Width = static_cast<int>(ihdr.width);
  out.Height = static_cast<int>(ihdr.height);
  out.ColorType = ihdr.color_type;
  try {
    out.Rgba.resize(size);
  } catch (const std::bad_alloc&) {
    OutOfMemory();
  }
  // No gamma or transparency-chunk tricks: the samples are used as stored.
  if (int err = spng_decode_image(ctx.get(), out.Rgba.data(), size, SPNG_FMT_RGBA8, 0)) Fail(err);
  // Read to IEND so that damage after the image data is caught as well.
  if (int err = spng_decode_chunks(ctx.get())) Fail(err);
  return out;
}

}  // namespace wingabout
