// The 48 frames the program carries: format, chunk layout, geometry, the
// walking cycle, the turned headings, and what the decoder makes of damage.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "app/Unit1.h"
#include "platform/embedded_frames.h"
#include "platform/null/null_platform.h"
#include "platform/png_decode.h"
#include "platform/png_limits.h"
#include "resources/embedded_frames.h"
#include "sprite/compose.h"

namespace wingabout {
namespace {

// Names put the heading first, then the frame, from "1_1" to "8_6": 8 x 6 = 48 in all. The digest
// test prints its table in this same order.
std::vector<std::string> AllFrameNames() {
  std::vector<std::string> names;
  for (int h = 1; h <= 8; ++h)
    for (int f = 1; f <= 6; ++f) names.push_back(std::to_string(h) + "_" + std::to_string(f));
  return names;
}

// Returns a copy that the caller owns, so the damage tests can edit or cut it without touching the
// embedded data. An empty span gives an empty vector.
std::vector<std::uint8_t> Bytes(const std::string& name) {
  const auto span = EmbeddedFrame(name);
  return {span.begin(), span.end()};
}

DecodedPng Decode(const std::string& name) { return DecodePngBytes(EmbeddedFrame(name)); }

// Samples lie row by row, four bytes a pixel with alpha last: pixel (2, 1) of a 60-wide picture
// has its alpha at (60 + 2) * 4 + 3 = 251. The caller must keep x and y inside the picture.
std::uint8_t Alpha(const DecodedPng& png, int x, int y) {
  return png.Rgba[(static_cast<std::size_t>(y) * png.Width + x) * 4 + 3];
}

// ---------------------------------------------------------------------------
// A small PNG chunk editor for building damaged files.

struct Chunk {
  std::string Type;
  std::vector<std::uint8_t> Data;
  // Held as read or as set, and not kept in step with Data. Assemble writes it unchanged, which
  // lets a test store a wrong checksum; a test that edits Data but wants a valid chunk must
  // recompute it.
  std::uint32_t Crc = 0;
};

// The first byte is the most significant, as PNG stores its numbers: 00 00 00 3C reads as 60. The
// casts come before the shifts because a plain byte would widen to a signed int, where 0x80 << 24
// does not fit.
std::uint32_t ReadBE(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
         static_cast<std::uint32_t>(p[2]) << 8 | p[3];
}

// Appends four bytes, the highest first, the reverse of ReadBE: 0x1001 becomes 00 00 10 01.
void WriteBE(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

// The checksum covers the chunk's type and its data in that order, but not the length field. The
// register starts as all ones and is inverted at the end, as the PNG standard asks.
std::uint32_t Crc32(const std::string& type, const std::vector<std::uint8_t>& data) {
  std::uint32_t c = 0xFFFFFFFFu;
  auto feed = [&c](std::uint8_t b) {
    c ^= b;
    // 0u - (c & 1u) is all ones when the low bit is set and zero otherwise, so the polynomial is
    // mixed in just when a one is shifted out.
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
  };
  for (char ch : type) feed(static_cast<std::uint8_t>(ch));
  for (std::uint8_t b : data) feed(b);
  return c ^ 0xFFFFFFFFu;
}

// Splits a well-formed file into chunks, starting after the 8-byte signature. Each stored length
// must fit inside the file, so tests split an intact frame first and do their damage to the
// resulting list.
std::vector<Chunk> Chunks(const std::vector<std::uint8_t>& png) {
  std::vector<Chunk> chunks;
  std::size_t at = 8;
  // Length, type and checksum take 4 bytes each, so 12 is the size of a chunk without data. The
  // comparison includes equality so that an empty IEND at the very end is still read.
  while (at + 12 <= png.size()) {
    const std::uint32_t len = ReadBE(&png[at]);
    Chunk c;
    c.Type.assign(reinterpret_cast<const char*>(&png[at + 4]), 4);
    c.Data.assign(png.begin() + static_cast<std::ptrdiff_t>(at + 8),
                  png.begin() + static_cast<std::ptrdiff_t>(at + 8 + len));
    c.Crc = ReadBE(&png[at + 8 + len]);
    chunks.push_back(std::move(c));
    // An IHDR with 13 data bytes takes 25 in all, so the chunk after it starts at 8 + 25 = 33.
    at += 12 + len;
  }
  return chunks;
}

// The inverse of Chunks. Lengths are derived from the data held now, while checksums are copied
// from the chunk, so resized data gets a correct length but keeps its old checksum.
std::vector<std::uint8_t> Assemble(const std::vector<Chunk>& chunks) {
  std::vector<std::uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  for (const Chunk& c : chunks) {
    WriteBE(out, static_cast<std::uint32_t>(c.Data.size()));
    out.insert(out.end(), c.Type.begin(), c.Type.end());
    out.insert(out.end(), c.Data.begin(), c.Data.end());
    WriteBE(out, c.Crc);
  }
  return out;
}

// Builds a chunk with a valid checksum. Both parameters have been moved from by the time it is
// computed, so it must read c.Type and c.Data.
Chunk Fresh(std::string type, std::vector<std::uint8_t> data) {
  Chunk c{std::move(type), std::move(data), 0};
  c.Crc = Crc32(c.Type, c.Data);
  return c;
}

// ---------------------------------------------------------------------------

TEST(Frames, AllFortyEightDecodeTo60x60WithAlpha) {
  for (const std::string& name : AllFrameNames()) {
    SCOPED_TRACE(name);
    // An assertion that stops the test, so the decoder is not handed an empty span for a missing
    // frame.
    ASSERT_FALSE(EmbeddedFrame(name).empty());
    const DecodedPng png = Decode(name);
    EXPECT_EQ(png.Width, 60);
    EXPECT_EQ(png.Height, 60);
    EXPECT_EQ(png.ColorType, 6);
    EXPECT_EQ(png.Rgba.size(), 60u * 60u * 4u);
  }
  // One step outside each end of both ranges, then a leading zero and a file extension: the lookup
  // must match the name exactly and answer an unknown one with an empty span.
  for (const char* missing : {"0_1", "9_1", "1_0", "1_7", "01_1", "1_1.png"})
    EXPECT_TRUE(EmbeddedFrame(missing).empty()) << missing;
}

// The frames' pages of the program are given back after each decode: what a
// frame decodes to afterwards must not change, in any set, however often.
TEST(Frames, DecodeTheSameAfterTheirPagesWereGivenBack) {
  EmbeddedFrames frames;
  const std::span<const std::uint8_t> all = EmbeddedFrameBytes();
  for (const char* at : {"", "@125", "@150", "@175", "@200"}) {
    for (const std::string& base : AllFrameNames()) {
      const std::string name = base + at;
      SCOPED_TRACE(name);
      const std::span<const std::uint8_t> png = frames.FindFrame(name);
      ASSERT_FALSE(png.empty());
      // Inside the one run, or no page of it would be given back.
      EXPECT_GE(png.data(), all.data());
      EXPECT_LE(png.data() + png.size(), all.data() + all.size());
      const DecodedPng first = frames.DecodePng(png);
      ASSERT_GT(first.Width, 0);
      EXPECT_EQ(frames.DecodePng(png).Rgba, first.Rgba);
      EXPECT_EQ(DecodePngBytes(EmbeddedFrame(name)).Rgba, first.Rgba);
    }
  }
}

TEST(Frames, ChunkLayoutIsExactlyTheHouseFormat) {
  for (const std::string& name : AllFrameNames()) {
    SCOPED_TRACE(name);
    const std::vector<std::uint8_t> bytes = Bytes(name);
    ASSERT_GT(bytes.size(), 8u);
    EXPECT_EQ(std::memcmp(bytes.data(), "\x89PNG\r\n\x1a\n", 8), 0);
    const std::vector<Chunk> chunks = Chunks(bytes);
    std::vector<std::string> types;
    for (const Chunk& c : chunks) {
      types.push_back(c.Type);
      EXPECT_EQ(c.Crc, Crc32(c.Type, c.Data)) << c.Type;
    }
    EXPECT_EQ(types, (std::vector<std::string>{"IHDR", "tEXt", "iTXt", "IDAT", "IEND"}));
    ASSERT_EQ(chunks[0].Data.size(), 13u);
    // Skips the width and height, 4 bytes each, leaving the five format bytes.
    const std::vector<std::uint8_t> ihdrTail(chunks[0].Data.begin() + 8, chunks[0].Data.end());
    EXPECT_EQ(ihdrTail, (std::vector<std::uint8_t>{8, 6, 0, 0, 0}));  // depth, RGBA, deflate, filter, no interlace
    // The keyword in a tEXt chunk ends with a zero byte. The explicit length 9 keeps that byte in
    // the expected string, which would otherwise stop at 8 characters.
    EXPECT_EQ(std::string(chunks[1].Data.begin(), chunks[1].Data.begin() + 9), std::string("Software\0", 9));
  }
}

TEST(Frames, GeometryAndPixelMixStayInTheirBounds) {
  // Minimums start at 3600, the pixel count of a 60 x 60 frame, and maximums at 0, so the first
  // frame replaces them all.
  int minT = 3600, maxT = 0, minP = 3600, maxP = 0, minO = 3600, maxO = 0;
  for (const std::string& name : AllFrameNames()) {
    SCOPED_TRACE(name);
    const DecodedPng png = Decode(name);
    int transparent = 0, partial = 0, opaque = 0;
    double sx = 0, sy = 0;
    for (int y = 0; y < 60; ++y)
      for (int x = 0; x < 60; ++x) {
        const int a = Alpha(png, x, y);
        if (a == 0) {
          ++transparent;
          continue;
        }
        // Soft pixels may reach further out than opaque ones, so every visible pixel is held to
        // this wider box and the opaque ones also to the narrower box below.
        EXPECT_TRUE(x >= 6 && x <= 49 && y >= 5 && y <= 50) << "visible pixel at " << x << "," << y;
        if (a == 255) {
          ++opaque;
          sx += x;
          sy += y;
          EXPECT_TRUE(x >= 13 && x <= 41 && y >= 16 && y <= 40) << "opaque pixel at " << x << "," << y;
        } else {
          ++partial;
        }
      }
    // Must come before the division by opaque, which a frame without opaque pixels would turn into
    // 0 / 0.
    ASSERT_GT(opaque, 0);
    // The body is the opaque part; its centre sits a little up and left.
    const double cx = sx / opaque, cy = sy / opaque;
    EXPECT_TRUE(cx >= 25 && cx <= 29.99 && cy >= 27 && cy <= 30.99) << "body centre " << cx << "," << cy;
    minT = std::min(minT, transparent), maxT = std::max(maxT, transparent);
    minP = std::min(minP, partial), maxP = std::max(maxP, partial);
    minO = std::min(minO, opaque), maxO = std::max(maxO, opaque);
  }
  // The mix: about 83 % transparent, 12.5 % soft edges, 4.8 % opaque.
  EXPECT_GE(minT, 2800);
  // The limits apply to the extremes over all frames, so one frame outside them fails the test.
  // Between 2800 and 3150 of 3600 pixels is about 78 to 87.5 % transparent.
  EXPECT_LE(maxT, 3150);
  EXPECT_GE(minP, 300);
  EXPECT_LE(maxP, 600);
  EXPECT_GE(minO, 120);
  EXPECT_LE(maxO, 240);
}

TEST(Frames, OnlyTheLegsMoveAndFrameFiveRepeatsFrameTwo) {
  for (int h = 1; h <= 8; ++h) {
    SCOPED_TRACE(h);
    const std::string prefix = std::to_string(h) + "_";
    const DecodedPng f2 = Decode(prefix + "2"), f5 = Decode(prefix + "5");
    EXPECT_TRUE(f2.Rgba == f5.Rgba) << "frame 5 differs from frame 2";
    const DecodedPng first = Decode(prefix + "1");
    // Both counters run on through the five comparisons with frame 1 and start again for the next
    // heading.
    int changedOpaque = 0, changed = 0;
    for (int f = 2; f <= 6; ++f) {
      const DecodedPng other = Decode(prefix + std::to_string(f));
      EXPECT_FALSE(other.Rgba == first.Rgba) << "frame " << f << " shows no step";
      for (std::size_t i = 0; i < other.Rgba.size(); i += 4) {
        if (std::memcmp(&other.Rgba[i], &first.Rgba[i], 4) == 0) continue;
        if (other.Rgba[i + 3] == 0 && first.Rgba[i + 3] == 0) continue;  // colour under nothing
        ++changed;
        changedOpaque += other.Rgba[i + 3] == 255 && first.Rgba[i + 3] == 255;
      }
    }
    EXPECT_GT(changed, 100) << "the legs must visibly move";
    // The limit is on the sum: 15 pixels over five comparisons, an average of three each, so a
    // single frame may use more if the others use less.
    EXPECT_LE(changedOpaque, 3 * 5) << "the body and wings keep still";
  }
}

// The larger sets are the same fly drawn at their own size: every frame is
// there at its size, the body sits where the 60-pixel one sits times the
// scale, frame 5 repeats frame 2, and at 200 % the picture is not the small
// one with every pixel doubled.
TEST(Frames, EveryLargerSetIsTheSameFlyDrawnAtItsSize) {
  for (const int set : {125, 150, 175, 200}) {
    // Multiplying before dividing keeps the integer result exact: 60 * 125 / 100 = 75, while 125 /
    // 100 first would give 1. The four sizes are 75, 90, 105 and 120.
    const int size = 60 * set / 100;
    const double scale = set / 100.0;
    for (const std::string& name : AllFrameNames()) {
      SCOPED_TRACE(name + "@" + std::to_string(set));
      const std::string resource = name + "@" + std::to_string(set);
      ASSERT_FALSE(EmbeddedFrame(resource).empty());
      const DecodedPng png = DecodePngBytes(EmbeddedFrame(resource));
      // The size has to be settled here, because the loops below index the samples by it.
      ASSERT_EQ(png.Width, size);
      ASSERT_EQ(png.Height, size);
      EXPECT_EQ(png.ColorType, 6);
      const DecodedPng base = Decode(name);
      int opaque = 0, baseOpaque = 0;
      double sx = 0, sy = 0, bx = 0, by = 0;
      for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
          const int a = Alpha(png, x, y);
          opaque += a == 255;
          if (a == 255) sx += x, sy += y;
        }
      for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 60; ++x) {
          const int a = Alpha(base, x, y);
          baseOpaque += a == 255;
          if (a == 255) bx += x, by += y;
        }
      ASSERT_GT(opaque, 0);
      // The body's middle, in pixel centres, scales with the frame.
      EXPECT_NEAR((sx / opaque + 0.5) / scale, bx / baseOpaque + 0.5, 1.5);
      // Adding 0.5 turns a pixel index into the position of its centre. Base pixel 10 has its
      // centre at 10.5; doubled it covers pixels 20 and 21, mean 20.5, and (20.5 + 0.5) / 2 is
      // 10.5 again. The tolerance is in pixels of the small frame.
      EXPECT_NEAR((sy / opaque + 0.5) / scale, by / baseOpaque + 0.5, 1.5);
      // The body's area grows with the square of the scale.
      EXPECT_NEAR(opaque / (scale * scale), baseOpaque, baseOpaque * 0.2);
      if (set == 200) {
        // Of the visible 2 x 2 blocks, a doubled picture has every one of a
        // single alpha; a drawn one has soft edges that cut through blocks.
        int blocks = 0, uniform = 0;
        // Blocks start on even coordinates, where a doubled picture would have its copies. The
        // size is 120 here, so x + 1 and y + 1 stay inside.
        for (int y = 0; y < size; y += 2)
          for (int x = 0; x < size; x += 2) {
            const int a = Alpha(png, x, y);
            if (a == 0 && Alpha(png, x + 1, y + 1) == 0) continue;
            ++blocks;
            uniform += a == Alpha(png, x + 1, y) && a == Alpha(png, x, y + 1) && a == Alpha(png, x + 1, y + 1);
          }
        // A doubled picture would have uniform equal to blocks and fail; fewer than 60 % of the
        // counted blocks may have one alpha throughout.
        EXPECT_LT(uniform, blocks * 0.6);
      }
    }
    for (int h = 1; h <= 8; ++h) {
      const std::string at = "@" + std::to_string(set);
      EXPECT_EQ(DecodePngBytes(EmbeddedFrame(std::to_string(h) + "_2" + at)).Rgba,
                DecodePngBytes(EmbeddedFrame(std::to_string(h) + "_5" + at)).Rgba)
          << h << at;
    }
  }
  // The 60-pixel set has no suffix, so "@100" finds nothing, and "@1500" must not be taken for
  // "@150".
  for (const char* missing : {"1_1@100", "1_1@120", "1_1@", "9_1@150", "1_1@1500"})
    EXPECT_TRUE(EmbeddedFrame(missing).empty()) << missing;
}

// Alpha of heading 1 turned by quarter turns clockwise, compared with
// heading 3, 5, 7 allowing a shift of up to 3 pixels each way.
TEST(Frames, HeadingsThreeFiveSevenAreHeadingOneTurned) {
  auto turned = [](const DecodedPng& png, int quarters, int x, int y) {
    // The source pixel that lands on (x, y) after `quarters` clockwise turns.
    int sx = x, sy = y;
    for (int q = 0; q < quarters; ++q) {
      // Works backwards from the target: (59, 0) comes from (0, 0), so the top left corner lands
      // at the top right. Both values are computed before either is stored, since each needs the
      // old pair.
      const int tx = sy, ty = 59 - sx;  // inverse of one clockwise turn
      sx = tx;
      sy = ty;
    }
    return Alpha(png, sx, sy);
  };
  for (int f = 1; f <= 6; ++f) {
    const DecodedPng one = Decode("1_" + std::to_string(f));
    for (int q = 1; q <= 3; ++q) {
      SCOPED_TRACE("frame " + std::to_string(f) + ", turn " + std::to_string(q));
      // One, two and three quarter turns belong to headings 3, 5 and 7.
      const DecodedPng other = Decode(std::to_string(1 + 2 * q) + "_" + std::to_string(f));
      bool found = false;
      // Tries 7 x 7 = 49 shifts until one fits. A single shift has to match at all 3600 positions,
      // and the first mismatch abandons it.
      for (int dy = -3; dy <= 3 && !found; ++dy)
        for (int dx = -3; dx <= 3 && !found; ++dx) {
          bool same = true;
          for (int y = 0; y < 60 && same; ++y)
            for (int x = 0; x < 60 && same; ++x) {
              const int ox = x + dx, oy = y + dy;
              const int want = turned(one, q, x, y);
              // A position pushed over the edge by the shift counts as transparent, so it matches
              // only where the turned picture is empty too.
              const int got = ox >= 0 && ox < 60 && oy >= 0 && oy < 60 ? Alpha(other, ox, oy) : 0;
              same = want == got;
            }
          found = same;
        }
      EXPECT_TRUE(found);
    }
  }
}

TEST(Frames, ComposingOneOneClearsTransparentAndKeepsOpaqueExactly) {
  const DecodedPng png = Decode("1_1");
  Bitmap32 bmp;
  ComposeFrame(png, bmp);
  for (std::size_t i = 0; i < png.Rgba.size(); i += 4) {
    const std::uint8_t* src = &png.Rgba[i];
    // The same offset serves both buffers, so the composed bitmap must keep the row order of the
    // decoded picture, with no padding between rows.
    const std::uint8_t* out = &bmp.Bits[i];
    if (src[3] == 0) {
      EXPECT_EQ(out[0] | out[1] | out[2] | out[3], 0) << i / 4;
    } else if (src[3] == 255) {
      // The bitmap stores blue, green, red, alpha, while the decoder gives red first, hence the
      // crossed indexes.
      EXPECT_EQ(out[0], src[2]);
      EXPECT_EQ(out[1], src[1]);
      EXPECT_EQ(out[2], src[0]);
      EXPECT_EQ(out[3], 255);
    }
    // Colours are premultiplied, so none may exceed its alpha. For soft pixels this is the one
    // check made; their exact values are not compared.
    EXPECT_LE(std::max({out[0], out[1], out[2]}), out[3]);
  }
}

// The decode of every frame, as a digest of its RGBA samples. The Windows
// build decodes with another library; both must agree with this table.
std::uint64_t Fnv1a(const std::vector<std::uint8_t>& bytes) {
  std::uint64_t h = 0xcbf29ce484222325ull;
  // The byte is mixed in before the multiplication, which makes the digest depend on byte order.
  // The product wraps at 64 bits, which is well defined for unsigned values.
  for (std::uint8_t b : bytes) h = (h ^ b) * 0x100000001b3ull;
  return h;
}

struct Digest {
  const char* Name;
  std::uint64_t Value;
};

// The included file supplies the initializer's entries as text, one name and value in braces for
// each, in the form the test below prints.
const std::vector<Digest> kDigests = {
#include "data/frame_digests.inc"
};

TEST(Frames, DecodeMatchesTheRecordedDigests) {
  std::ostringstream table;
  // The count matters because the lookup goes by name and would pass over surplus entries. With
  // exactly 48 entries, a repeated name also means that another is missing, and that one fails.
  bool allMatch = kDigests.size() == 48;
  for (const std::string& name : AllFrameNames()) {
    const std::uint64_t d = Fnv1a(Decode(name).Rgba);
    // std::hex stays in force on a stream, so std::dec sets it back after each value.
    table << "    {\"" << name << "\", 0x" << std::hex << d << std::dec << "ull},\n";
    bool found = false;
    for (const Digest& k : kDigests)
      if (name == k.Name) found = k.Value == d;
    allMatch = allMatch && found;
  }
  EXPECT_TRUE(allMatch) << "the decoded frames differ from tests/data/frame_digests.inc; if the art changed "
                           "on purpose, that file should read:\n"
                        << table.str();
}

// ---------------------------------------------------------------------------
// Damaged files

TEST(Decoder, DamagedFilesAreErrors) {
  const std::vector<std::uint8_t> good = Bytes("1_1");
  const std::vector<Chunk> chunks = Chunks(good);
  // The cases below index chunks 0 to 4 directly: IHDR, tEXt, iTXt, IDAT, IEND.
  ASSERT_EQ(chunks.size(), 5u);
  auto without = [&](const std::string& type) {
    std::vector<Chunk> c;
    for (const Chunk& k : chunks)
      if (k.Type != type) c.push_back(k);
    return Assemble(c);
  };

  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
  };
  std::vector<Case> cases;
  {
    auto b = good;
    b[1] = 'Q';
    cases.push_back({"bad signature", b});
  }
  cases.push_back({"IHDR not first", Assemble({chunks[1], chunks[0], chunks[2], chunks[3], chunks[4]})});
  // The capital first letter marks a chunk as critical, so a decoder that does not know it may not
  // skip it. Its checksum is valid, leaving the type as the only reason to refuse.
  cases.push_back({"unknown critical chunk",
                   Assemble({chunks[0], Fresh("WING", {1, 2, 3}), chunks[1], chunks[2], chunks[3], chunks[4]})});
  cases.push_back({"no image data", without("IDAT")});
  cases.push_back({"truncated in the image data", std::vector<std::uint8_t>(good.begin(), good.begin() + 200)});
  // IEND carries no data and is 12 bytes long, so this cut removes exactly that chunk and leaves
  // the image data whole.
  cases.push_back({"truncated before IEND", std::vector<std::uint8_t>(good.begin(), good.end() - 12)});
  {
    auto c = chunks;
    c[3].Crc ^= 1;
    cases.push_back({"IDAT checksum mismatch", Assemble(c)});
  }
  {
    auto c = chunks;
    // The tEXt chunk does not affect the picture, yet its damage must still be an error and not a
    // chunk quietly skipped.
    c[1].Crc ^= 0x100;
    cases.push_back({"ancillary checksum mismatch", Assemble(c)});
  }
  {
    auto c = chunks;
    c[3].Data[0] ^= 0xFF;  // the zlib header no longer checks
    // With the checksum made valid again, the file gets past that check and the failure has to
    // come from decompression.
    c[3].Crc = Crc32(c[3].Type, c[3].Data);
    cases.push_back({"corrupt compressed data", Assemble(c)});
  }
  cases.push_back({"empty", {}});
  cases.push_back({"signature only", std::vector<std::uint8_t>(good.begin(), good.begin() + 8)});

  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_THROW(DecodePngBytes(c.bytes), Error);
  }
  // And the untouched file, reassembled, still decodes: the editor is sound.
  EXPECT_NO_THROW(DecodePngBytes(Assemble(chunks)));
}

// A well-formed 8-bit grey PNG of any size, its data in stored (not
// compressed) deflate blocks, with an extra chunk before the image data when
// one is given.
std::vector<std::uint8_t> GreyPng(std::uint32_t width, std::uint32_t height, const Chunk* extra = nullptr) {
  std::vector<std::uint8_t> ihdr;
  WriteBE(ihdr, width);
  WriteBE(ihdr, height);
  ihdr.insert(ihdr.end(), {8, 0, 0, 0, 0});  // depth 8, grey, deflate, no filter, not interlaced
  std::vector<std::uint8_t> raw;
  for (std::uint32_t y = 0; y < height; ++y) {
    raw.push_back(0);  // filter: none
    // The sample is x + y modulo 256, so a 2 x 2 picture gives the raw bytes 0 0 1 0 1 2, with a
    // filter byte at the start of each row.
    for (std::uint32_t x = 0; x < width; ++x) raw.push_back(static_cast<std::uint8_t>(x + y));
  }
  // The two-byte zlib header. Read as one number, 0x7801 = 30721 = 31 * 991, and zlib requires a
  // multiple of 31.
  std::vector<std::uint8_t> z = {0x78, 0x01};
  // The Adler-32 checksum over the uncompressed bytes, filter bytes included. Reducing at each
  // step keeps both sums below 65536, so they pack into one 32-bit value.
  std::uint32_t a = 1, b = 0;
  for (std::uint8_t byte : raw) {
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  for (std::size_t at = 0; at < raw.size() || at == 0;) {
    // A stored block has a 16-bit length, so 70000 bytes would be split into blocks of 65535 and
    // 4465.
    const std::size_t n = std::min<std::size_t>(65535, raw.size() - at);
    // The lowest bit marks the last block; the two type bits above it are zero, meaning stored.
    z.push_back(at + n == raw.size() ? 1 : 0);
    // The length goes low byte first, followed by its complement: 6 is written as 06 00 F9 FF.
    z.insert(z.end(), {static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(n >> 8),
                       static_cast<std::uint8_t>(~n), static_cast<std::uint8_t>(~n >> 8)});
    z.insert(z.end(), raw.begin() + static_cast<std::ptrdiff_t>(at), raw.begin() + static_cast<std::ptrdiff_t>(at + n));
    at += n;
    // Without this break, empty raw data would loop forever, since at stays 0 and the loop
    // condition keeps accepting it.
    if (at == raw.size()) break;
  }
  // Unlike the block lengths, this checksum is stored with its high byte first.
  WriteBE(z, (b << 16) | a);
  std::vector<Chunk> chunks = {Fresh("IHDR", ihdr)};
  if (extra) chunks.push_back(*extra);
  chunks.push_back(Fresh("IDAT", z));
  chunks.push_back(Fresh("IEND", {}));
  return Assemble(chunks);
}

// Both builds' decoders refuse the same files for their size: the sides and
// every chunk's length, each at the limit and one past it.
TEST(Decoder, SizeLimitsAreTheSameOnEveryBuild) {
  // The lower-case first letter makes the chunk ancillary, so a decoder may pass over an unknown
  // one. Its checksum is valid too, which leaves only its length to decide the outcome.
  const Chunk atLimit = Fresh("wgAb", std::vector<std::uint8_t>(PngMaxChunkBytes, 7));
  const Chunk pastLimit = Fresh("wgAb", std::vector<std::uint8_t>(PngMaxChunkBytes + 1, 7));
  struct Case {
    const char* what;
    std::vector<std::uint8_t> png;
    bool decodes;
  };
  const Case cases[] = {
      {"4096 wide", GreyPng(PngMaxSide, 1), true},
      {"4097 wide", GreyPng(PngMaxSide + 1, 1), false},
      {"4096 high", GreyPng(1, PngMaxSide), true},
      {"4097 high", GreyPng(1, PngMaxSide + 1), false},
      {"an ancillary chunk of 16 MiB", GreyPng(2, 2, &atLimit), true},
      {"an ancillary chunk of 16 MiB + 1", GreyPng(2, 2, &pastLimit), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A null result means within the limits. The limit check and the decoder are both held to the
    // same expected answer.
    EXPECT_EQ(PngPastLimits(c.png) == nullptr, c.decodes);
    if (c.decodes) {
      DecodedPng png;
      ASSERT_NO_THROW(png = DecodePngBytes(c.png));
      // Grey input also comes out as four samples a pixel.
      EXPECT_EQ(static_cast<std::size_t>(png.Width) * static_cast<std::size_t>(png.Height) * 4, png.Rgba.size());
      EXPECT_EQ(png.Rgba[0], 0);  // the first grey sample, as written
    } else {
      EXPECT_THROW(DecodePngBytes(c.png), Error);
    }
  }
  // The header is what counts: a file that says 4097 is refused before its
  // data is looked at.
  std::vector<std::uint8_t> claims = GreyPng(1, 1);
  // The width field begins at byte 16, after 8 bytes of signature, 4 of length and 4 of type. Its
  // two low bytes become 0x10 and 0x01. The header checksum is left as it was, and the size must
  // still be the reason given.
  claims[16 + 2] = 0x10;
  claims[16 + 3] = 0x01;  // width 0x1001
  EXPECT_STREQ(PngPastLimits(claims), "image larger than 4096 x 4096");
}

TEST(Decoder, ADamagedFrameFailsTheDrawAndNothingIsShown) {
  NullPlatform platform{NullPlatform::WindowsLike};
  std::vector<std::uint8_t> bad = Bytes("1_1");
  bad.resize(bad.size() / 2);
  platform.World.FrameOverrides["1_1"] = bad;
  FlyState state;
  DefaultRandom random;
  TfrmMain form(platform, state, random);
  form.Show();
  EXPECT_TRUE(platform.Seen.Updates.empty());
  ASSERT_EQ(platform.Seen.ErrorReports.size(), 1u);
}

// Under memory pressure any allocation of a decode may be the one that
// fails: each is reported as what it is, never as a damaged image ("IDAT
// stream error" was zlib's failed inflate allocation).
// NOTE: libspng 0.7.3 frees a stray pointer in spng_ctx_free when its own
// fourth allocation fails; the count starts past it.
TEST(FrameDecoding, AFailedAllocationIsOutOfMemory) {
#ifdef _WIN32
  GTEST_SKIP() << "WIC allocates through COM, out of the knob's reach";
#endif
  int failing = 5;
  for (;; ++failing) {
    SCOPED_TRACE(failing);
    PngFailedAllocation = failing;
    try {
      Decode("1_1");
      break;  // past the decode's last allocation
    } catch (const Error& e) {
      EXPECT_STREQ(e.what(), "Out of memory");
    }
    ASSERT_LT(failing, 1000);
  }
  PngFailedAllocation = 0;
  EXPECT_GT(failing, 6) << "the knob reached the decode's allocations";
}

}  // namespace
}  // namespace wingabout
