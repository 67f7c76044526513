// PNG decoding with libspng (which inflates with zlib).
#include <spng.h>

#include <memory>
#include <string>

#include "platform/png_decode.h"
#include "platform/png_limits.h"

namespace wingabout {
namespace {

struct ContextDeleter {
  void operator()(spng_ctx* ctx) const { spng_ctx_free(ctx); }
};

[[noreturn]] void Fail(int err) { throw Error(std::string("Invalid PNG image: ") + spng_strerror(err)); }
[[noreturn]] void Fail(const char* reason) { throw Error(std::string("Invalid PNG image: ") + reason); }

}  // namespace

DecodedPng DecodePngBytes(std::span<const std::uint8_t> png) {
  std::unique_ptr<spng_ctx, ContextDeleter> ctx(spng_ctx_new(0));
  // libspng caps only the ancillary chunks it keeps; every chunk is capped,
  // as on Windows.
  if (const char* past = PngPastLimits(png)) Fail(past);
  if (!ctx) throw Error("Out of memory");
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
  out.Rgba.resize(size);
  // No gamma or transparency-chunk tricks: the samples are used as stored.
  if (int err = spng_decode_image(ctx.get(), out.Rgba.data(), size, SPNG_FMT_RGBA8, 0)) Fail(err);
  // Read to IEND so that damage after the image data is caught as well.
  if (int err = spng_decode_chunks(ctx.get())) Fail(err);
  return out;
}

}  // namespace wingabout
