// flygen: draws Wingabout's fly and writes the sprite frames, the icon and a
// contact sheet for looking at them.
//
//   flygen <repo-root>          write resources/frames/*.png (the 60-pixel frames),
//                               resources/frames/<percent>/*.png (the same drawing at
//                               125, 150, 175 and 200 %), resources/wingabout.ico
//                               (16 to 256 px), resources/wingabout.png (32 px),
//                               resources/icons/wingabout-<size>.png and
//                               docs/contact-sheet.png
//   flygen --check <repo-root>  read the frames back and print their measurements
//
// The fly is drawn with cairo into a premultiplied ARGB32 surface and written as
// straight RGBA by our own PNG writer, so the files carry exactly the chunks we
// choose and come out byte-identical on every run.

#include <cairo.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <numbers>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kFrameSize = 60;
constexpr int kHeadings = 8;
constexpr int kFramesPerHeading = 6;
constexpr int kIconSize = 32;
// The larger frame sets for high-DPI screens, in percent of kFrameSize. Each
// is drawn from the same drawing at its own size, never stretched from another.
constexpr std::array<int, 4> kFrameSetPercents = {125, 150, 175, 200};
// The fly's size in the 32-pixel icon, against its size in a 60-pixel frame.
constexpr double kIconScale = 0.74;
// The icon's sizes: every one the Windows shell and the hicolor theme ask for
// (20 and 40 px: the shell's small icon at 125 % and 250 %).
constexpr std::array<int, 9> kIconSizes = {16, 20, 24, 32, 40, 48, 64, 128, 256};

// Where the middle of the body should sit in a frame (pixel index space).
constexpr double kCentreX = 27.5;
constexpr double kCentreY = 28.0;

// ---------------------------------------------------------------------------
// Straight-alpha RGBA pixels.

struct Image {
  int Width = 0;
  int Height = 0;
  std::vector<std::uint8_t> Rgba;  // Width * Height * 4, row-major, top row first

  Image() = default;
  Image(int w, int h) : Width(w), Height(h), Rgba(static_cast<std::size_t>(w) * h * 4, 0) {}
  std::uint8_t* At(int x, int y) { return &Rgba[(static_cast<std::size_t>(y) * Width + x) * 4]; }
  const std::uint8_t* At(int x, int y) const {
    return &Rgba[(static_cast<std::size_t>(y) * Width + x) * 4];
  }
  bool operator==(const Image&) const = default;
};

Image FromSurface(cairo_surface_t* surface) {
  cairo_surface_flush(surface);
  const int w = cairo_image_surface_get_width(surface);
  const int h = cairo_image_surface_get_height(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  Image img(w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      std::uint32_t v = 0;
      std::memcpy(&v, data + static_cast<std::ptrdiff_t>(y) * stride + x * 4, 4);
      const unsigned a = v >> 24;
      std::uint8_t* p = img.At(x, y);
      if (a == 0) continue;  // leave fully transparent pixels as 0,0,0,0
      const unsigned pr = (v >> 16) & 0xffu, pg = (v >> 8) & 0xffu, pb = v & 0xffu;
      const auto unpremultiply = [a](unsigned c) {
        return static_cast<std::uint8_t>(std::min(255u, (c * 255u + a / 2) / a));
      };
      p[0] = unpremultiply(pr);
      p[1] = unpremultiply(pg);
      p[2] = unpremultiply(pb);
      p[3] = static_cast<std::uint8_t>(a);
    }
  }
  return img;
}

// Turns a square image clockwise by quarter turns, then moves it by (dx, dy).
// Only pixels are moved: nothing is resampled.
Image TurnAndShift(const Image& src, int quarterTurns, int dx, int dy) {
  const int n = src.Width;
  Image out(n, n);
  for (int y = 0; y < n; ++y) {
    for (int x = 0; x < n; ++x) {
      int tx = x, ty = y;
      for (int q = 0; q < (quarterTurns & 3); ++q) {  // one clockwise quarter: (x,y) -> (n-1-y, x)
        const int nx = n - 1 - ty;
        ty = tx;
        tx = nx;
      }
      tx += dx;
      ty += dy;
      if (tx < 0 || ty < 0 || tx >= n || ty >= n) continue;
      std::memcpy(out.At(tx, ty), src.At(x, y), 4);
    }
  }
  return out;
}

// Centroid of the fully opaque pixels, in pixel index space.
std::array<double, 2> OpaqueCentroid(const Image& img) {
  double sx = 0, sy = 0;
  int n = 0;
  for (int y = 0; y < img.Height; ++y)
    for (int x = 0; x < img.Width; ++x)
      if (img.At(x, y)[3] == 255) {
        sx += x;
        sy += y;
        ++n;
      }
  if (n == 0) return {0, 0};
  return {sx / n, sy / n};
}

// ---------------------------------------------------------------------------
// PNG writing.

void PutBe32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v >> 24));
  out.push_back(static_cast<std::uint8_t>(v >> 16));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
  out.push_back(static_cast<std::uint8_t>(v));
}

void PutLe16(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void PutLe32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  PutLe16(out, v & 0xffffu);
  PutLe16(out, v >> 16);
}

void PutChunk(std::vector<std::uint8_t>& out, const char type[5], const std::vector<std::uint8_t>& data) {
  PutBe32(out, static_cast<std::uint32_t>(data.size()));
  const std::size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  uLong crc = crc32(0L, Z_NULL, 0);
  crc = crc32(crc, out.data() + start, static_cast<uInt>(out.size() - start));
  PutBe32(out, static_cast<std::uint32_t>(crc));
}

void Append(std::vector<std::uint8_t>& out, std::string_view s) {
  for (const char c : s) out.push_back(static_cast<std::uint8_t>(c));
}

constexpr std::string_view kSoftware = "flygen";
constexpr std::string_view kXmp =
    "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>"
    "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">"
    "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
    "<rdf:Description rdf:about=\"\" xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\">"
    "<xmp:CreatorTool>flygen</xmp:CreatorTool>"
    "</rdf:Description></rdf:RDF></x:xmpmeta>"
    "<?xpacket end=\"r\"?>";

// IHDR, tEXt Software, iTXt XMP, one IDAT, IEND. Every row uses filter 0.
std::vector<std::uint8_t> EncodePng(const Image& img) {
  std::vector<std::uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

  std::vector<std::uint8_t> ihdr;
  PutBe32(ihdr, static_cast<std::uint32_t>(img.Width));
  PutBe32(ihdr, static_cast<std::uint32_t>(img.Height));
  ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, adaptive filtering, no interlace
  PutChunk(out, "IHDR", ihdr);

  std::vector<std::uint8_t> text;
  Append(text, "Software");
  text.push_back(0);
  Append(text, kSoftware);
  PutChunk(out, "tEXt", text);

  std::vector<std::uint8_t> itxt;
  Append(itxt, "XML:com.adobe.xmp");
  itxt.insert(itxt.end(), {0, 0, 0, 0, 0});  // keyword end, uncompressed, method, empty language, empty translation
  Append(itxt, kXmp);
  PutChunk(out, "iTXt", itxt);

  const std::size_t rowBytes = static_cast<std::size_t>(img.Width) * 4;
  std::vector<std::uint8_t> raw;
  raw.reserve((rowBytes + 1) * img.Height);
  for (int y = 0; y < img.Height; ++y) {
    raw.push_back(0);
    raw.insert(raw.end(), img.At(0, y), img.At(0, y) + rowBytes);
  }
  uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
  std::vector<std::uint8_t> packed(packedSize);
  if (compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), 9) != Z_OK) {
    std::cerr << "flygen: compress2 failed\n";
    std::exit(1);
  }
  packed.resize(packedSize);
  PutChunk(out, "IDAT", packed);
  PutChunk(out, "IEND", {});
  return out;
}

// One icon image as a 32-bit DIB: BITMAPINFOHEADER (doubled height), bottom-up
// BGRA, then the AND mask.
std::vector<std::uint8_t> EncodeIconDib(const Image& img) {
  const int w = img.Width, h = img.Height;
  const int maskStride = ((w + 31) / 32) * 4;
  std::vector<std::uint8_t> out;
  PutLe32(out, 40);
  PutLe32(out, static_cast<std::uint32_t>(w));
  PutLe32(out, static_cast<std::uint32_t>(h * 2));
  PutLe16(out, 1);
  PutLe16(out, 32);
  PutLe32(out, 0);  // BI_RGB
  PutLe32(out, static_cast<std::uint32_t>(w * h * 4 + maskStride * h));
  PutLe32(out, 0);
  PutLe32(out, 0);
  PutLe32(out, 0);
  PutLe32(out, 0);
  for (int y = h - 1; y >= 0; --y)  // bottom-up BGRA
    for (int x = 0; x < w; ++x) {
      const std::uint8_t* p = img.At(x, y);
      out.insert(out.end(), {p[2], p[1], p[0], p[3]});
    }
  for (int y = h - 1; y >= 0; --y) {  // AND mask: 1 where transparent
    std::vector<std::uint8_t> row(static_cast<std::size_t>(maskStride), 0);
    for (int x = 0; x < w; ++x)
      if (img.At(x, y)[3] == 0) row[static_cast<std::size_t>(x / 8)] |= static_cast<std::uint8_t>(0x80u >> (x % 8));
    out.insert(out.end(), row.begin(), row.end());
  }
  return out;
}

// A Windows icon holding every image, smallest first. The 256-pixel image is
// stored as PNG, as Windows expects of that size (a DIB would be 256 KB); the
// others are DIBs, which every reader takes.
std::vector<std::uint8_t> EncodeIco(const std::vector<Image>& images) {
  std::vector<std::vector<std::uint8_t>> bodies;
  for (const Image& img : images) bodies.push_back(img.Width >= 256 ? EncodePng(img) : EncodeIconDib(img));
  std::vector<std::uint8_t> out;
  PutLe16(out, 0);  // reserved
  PutLe16(out, 1);  // icon
  PutLe16(out, static_cast<std::uint32_t>(images.size()));
  std::uint32_t offset = 6 + 16 * static_cast<std::uint32_t>(images.size());
  for (std::size_t i = 0; i < images.size(); ++i) {
    out.push_back(static_cast<std::uint8_t>(images[i].Width & 0xff));  // 0 means 256
    out.push_back(static_cast<std::uint8_t>(images[i].Height & 0xff));
    out.push_back(0);  // no palette
    out.push_back(0);  // reserved
    PutLe16(out, 1);   // planes
    PutLe16(out, 32);  // bits per pixel
    PutLe32(out, static_cast<std::uint32_t>(bodies[i].size()));
    PutLe32(out, offset);
    offset += static_cast<std::uint32_t>(bodies[i].size());
  }
  for (const auto& body : bodies) out.insert(out.end(), body.begin(), body.end());
  return out;
}

void WriteFile(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!f) {
    std::cerr << "flygen: cannot write " << path << "\n";
    std::exit(1);
  }
}

// ---------------------------------------------------------------------------
// The fly. Drawn in its own coordinates: facing -y (up), one unit = one pixel of
// a 60-pixel frame, origin in the middle of the body.

struct Rgb {
  double R, G, B;
};

constexpr Rgb Col(int r, int g, int b) { return {r / 255.0, g / 255.0, b / 255.0}; }

void SetColour(cairo_t* cr, Rgb c, double a = 1.0) { cairo_set_source_rgba(cr, c.R, c.G, c.B, a); }

void Ellipse(cairo_t* cr, double cx, double cy, double rx, double ry) {
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  cairo_scale(cr, rx, ry);
  cairo_new_sub_path(cr);
  cairo_arc(cr, 0, 0, 1, 0, 2 * std::numbers::pi);
  cairo_restore(cr);
}

struct Pt {
  double X, Y;
};

// One leg on the left side (x < 0); the right side mirrors it.
struct Leg {
  Pt Hip, Knee, Ankle, Foot;
};

constexpr std::array<Leg, 3> kLegs = {{
    {{-2.0, -4.6}, {-7.2, -7.8}, {-8.6, -13.8}, {-8.9, -16.0}},  // front: forward
    {{-2.6, -2.6}, {-9.4, -3.6}, {-13.6, 0.6}, {-15.0, 2.2}},    // middle: sideways
    {{-2.2, -0.8}, {-8.0, 3.2}, {-10.6, 11.2}, {-11.0, 13.6}},   // hind: backward
}};

// How far each leg group's feet are forward of their resting place, frame by frame.
// Group A is left front, right middle, left hind; group B the other three. A swings
// forward over frames 1-3 while B stands, B swings over frames 4-6; frames 2 and 5
// have every foot at rest, so they are the same picture.
constexpr std::array<double, kFramesPerHeading> kSwing = {-1.0, 0.0, 1.0, 0.70710678, 0.0, -0.70710678};
constexpr double kStride = 1.7;  // foot travel either side of rest, in pixels

double SwingA(int frame) { return kSwing[static_cast<std::size_t>(frame)]; }
double SwingB(int frame) { return kSwing[static_cast<std::size_t>((frame + 3) % kFramesPerHeading)]; }

const Rgb kLegColour = Col(84, 80, 66);
const Rgb kBody = Col(4, 6, 3);
const Rgb kWing = Col(166, 162, 134);
const Rgb kVein = Col(58, 54, 42);
// How much of the wing the dark body behind it swallows: the membrane nearly all,
// the edge and veins about half, so the folded wings still show over the abdomen.
constexpr double kMembraneHidden = 0.97;
constexpr double kLinesHidden = 0.6;

void DrawLeg(cairo_t* cr, const Leg& leg, double side, double swing) {
  const double f = -kStride * swing;  // forward is -y
  const Pt hip = {leg.Hip.X * side, leg.Hip.Y};
  const Pt knee = {leg.Knee.X * side, leg.Knee.Y + 0.35 * f};
  const Pt ankle = {leg.Ankle.X * side, leg.Ankle.Y + 0.85 * f};
  const Pt foot = {leg.Foot.X * side, leg.Foot.Y + f};
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  SetColour(cr, kLegColour, 0.88);
  cairo_set_line_width(cr, 1.2);  // femur
  cairo_move_to(cr, hip.X, hip.Y);
  cairo_line_to(cr, knee.X, knee.Y);
  cairo_stroke(cr);
  cairo_set_line_width(cr, 0.9);  // tibia
  cairo_move_to(cr, knee.X, knee.Y);
  cairo_line_to(cr, ankle.X, ankle.Y);
  cairo_stroke(cr);
  SetColour(cr, kLegColour, 0.7);
  cairo_set_line_width(cr, 0.55);  // tarsus
  cairo_move_to(cr, ankle.X, ankle.Y);
  cairo_line_to(cr, foot.X, foot.Y);
  cairo_stroke(cr);
  // a couple of bristles sticking out behind the tibia
  SetColour(cr, kLegColour, 0.45);
  cairo_set_line_width(cr, 0.4);
  for (double t : {0.35, 0.7}) {
    const Pt p = {knee.X + (ankle.X - knee.X) * t, knee.Y + (ankle.Y - knee.Y) * t};
    const double dx = ankle.X - knee.X, dy = ankle.Y - knee.Y;
    const double len = std::hypot(dx, dy);
    const double nx = -dy / len * side, ny = dx / len * side;
    cairo_move_to(cr, p.X, p.Y);
    cairo_line_to(cr, p.X + nx * 0.9 + dx / len * 0.6, p.Y + ny * 0.9 + dy / len * 0.6);
    cairo_stroke(cr);
  }
}

// A wing lying back from the thorax; side -1 is the left wing. The membrane and
// the lines (edge and veins) are drawn separately so the body can show through
// them by different amounts.
enum class WingPart { Membrane, Lines };

void DrawWing(cairo_t* cr, double side, WingPart part) {
  constexpr double kLength = 24.5;
  constexpr double kWidth = 9.8;
  constexpr double kSpread = 27.0;  // degrees out from the body's axis
  cairo_save(cr);
  cairo_translate(cr, 1.9 * side, -3.4);
  cairo_rotate(cr, side * kSpread * std::numbers::pi / 180.0);
  cairo_scale(cr, side, 1.0);  // draw the right wing; the left one is its mirror image
  // outer (leading) edge runs nearly straight, the inner edge bows in near the base
  cairo_move_to(cr, 0.0, 0.0);
  cairo_curve_to(cr, 0.36 * kWidth, 0.08 * kLength, 0.64 * kWidth, 0.5 * kLength, 0.48 * kWidth, 0.88 * kLength);
  cairo_curve_to(cr, 0.34 * kWidth, 1.03 * kLength, -0.12 * kWidth, 1.03 * kLength, -0.28 * kWidth, 0.86 * kLength);
  cairo_curve_to(cr, -0.42 * kWidth, 0.62 * kLength, -0.2 * kWidth, 0.14 * kLength, 0.0, 0.0);
  cairo_close_path(cr);
  if (part == WingPart::Membrane) {
    SetColour(cr, kWing, 0.46);
    cairo_fill(cr);
    cairo_restore(cr);
    return;
  }
  SetColour(cr, kVein, 0.5);
  cairo_set_line_width(cr, 0.6);
  cairo_stroke(cr);
  // veins
  SetColour(cr, kVein, 0.42);
  cairo_set_line_width(cr, 0.45);
  cairo_move_to(cr, 0.2, 0.5);
  cairo_curve_to(cr, 0.45 * kWidth, 0.3 * kLength, 0.5 * kWidth, 0.6 * kLength, 0.4 * kWidth, 0.86 * kLength);
  cairo_move_to(cr, 0.1, 1.0);
  cairo_curve_to(cr, 0.2 * kWidth, 0.35 * kLength, 0.18 * kWidth, 0.7 * kLength, 0.1 * kWidth, 0.95 * kLength);
  cairo_move_to(cr, 0.0, 1.5);
  cairo_curve_to(cr, -0.1 * kWidth, 0.4 * kLength, -0.16 * kWidth, 0.62 * kLength, -0.2 * kWidth, 0.8 * kLength);
  cairo_stroke(cr);
  cairo_restore(cr);
}

// The abdomen's outline: broadest a third of the way back, tapering to a blunt tip.
void AbdomenPath(cairo_t* cr) {
  constexpr double kTop = -0.4, kTip = 11.7, kHalfWidth = 5.7, kWidest = 4.0;
  cairo_move_to(cr, 0.0, kTop);
  cairo_curve_to(cr, 0.62 * kHalfWidth, kTop, kHalfWidth, 1.2, kHalfWidth, kWidest);
  cairo_curve_to(cr, kHalfWidth, 8.0, 0.5 * kHalfWidth, kTip, 0.0, kTip);
  cairo_curve_to(cr, -0.5 * kHalfWidth, kTip, -kHalfWidth, 8.0, -kHalfWidth, kWidest);
  cairo_curve_to(cr, -kHalfWidth, 1.2, -0.62 * kHalfWidth, kTop, 0.0, kTop);
  cairo_close_path(cr);
}

void DrawBody(cairo_t* cr) {
  // abdomen, with faint bands where the segments meet
  cairo_save(cr);
  AbdomenPath(cr);
  SetColour(cr, kBody);
  cairo_fill_preserve(cr);
  cairo_clip(cr);
  SetColour(cr, Col(14, 14, 10), 0.9);
  cairo_set_line_width(cr, 0.5);
  for (double y : {2.6, 5.3, 8.0}) {
    cairo_move_to(cr, -6.0, y);
    cairo_curve_to(cr, -2.0, y + 1.3, 2.0, y + 1.3, 6.0, y);
  }
  cairo_stroke(cr);
  cairo_restore(cr);

  // thorax with its dark lengthwise stripes, and the scutellum behind it
  cairo_save(cr);
  Ellipse(cr, 0.0, -3.1, 5.0, 3.9);
  SetColour(cr, Col(23, 23, 18));
  cairo_fill_preserve(cr);
  cairo_clip(cr);
  SetColour(cr, Col(6, 6, 5));
  for (double x : {-2.6, -0.9, 0.9, 2.6}) {
    cairo_rectangle(cr, x - 0.45, -7.5, 0.9, 8.0);
  }
  cairo_fill(cr);
  cairo_restore(cr);
  Ellipse(cr, 0.0, 0.6, 1.7, 1.0);
  SetColour(cr, Col(20, 19, 15));
  cairo_fill(cr);

  // head: wide and short, nearly all eye, with a dark strip (the frons) between the eyes
  cairo_save(cr);
  Ellipse(cr, 0.0, -9.3, 5.2, 2.7);
  SetColour(cr, kBody);
  cairo_fill_preserve(cr);
  cairo_clip(cr);
  for (double side : {-1.0, 1.0}) {
    cairo_pattern_t* eye = cairo_pattern_create_radial(side * 3.0, -10.0, 0.2, side * 2.8, -9.5, 2.7);
    cairo_pattern_add_color_stop_rgb(eye, 0.0, 36 / 255.0, 13 / 255.0, 26 / 255.0);
    cairo_pattern_add_color_stop_rgb(eye, 1.0, 14 / 255.0, 7 / 255.0, 11 / 255.0);
    cairo_set_source(cr, eye);
    Ellipse(cr, side * 2.9, -9.6, 2.6, 2.7);
    cairo_fill(cr);
    cairo_pattern_destroy(eye);
  }
  cairo_restore(cr);
}

// Draws the whole fly centred at (cx, cy), facing `heading` degrees clockwise from up.
// The wings lie over the abdomen but are drawn much fainter where the body shows
// through them, so the body stays dark and the wings' outline still reads.
void DrawFly(cairo_t* cr, double cx, double cy, double scale, double heading, double swingA, double swingB,
             bool withLegs = true) {
  const auto place = [&] {
    cairo_translate(cr, cx, cy);
    cairo_rotate(cr, heading * std::numbers::pi / 180.0);
    cairo_scale(cr, scale, scale);
  };
  // legs lie under everything; left front, right middle and left hind move together
  cairo_save(cr);
  place();
  for (std::size_t i = 0; i < kLegs.size() && withLegs; ++i) {
    const bool leftInA = i != 1;
    DrawLeg(cr, kLegs[i], -1.0, leftInA ? swingA : swingB);
    DrawLeg(cr, kLegs[i], 1.0, leftInA ? swingB : swingA);
  }
  cairo_restore(cr);

  cairo_push_group(cr);
  cairo_save(cr);
  place();
  DrawBody(cr);
  cairo_restore(cr);
  cairo_pattern_t* body = cairo_pop_group(cr);
  cairo_set_source(cr, body);
  cairo_paint(cr);

  for (const auto& [part, hidden] : {std::pair{WingPart::Membrane, kMembraneHidden}, std::pair{WingPart::Lines, kLinesHidden}}) {
    cairo_push_group(cr);
    cairo_save(cr);
    place();
    DrawWing(cr, -1.0, part);
    DrawWing(cr, 1.0, part);
    cairo_restore(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_DEST_OUT);
    cairo_set_source(cr, body);
    cairo_paint_with_alpha(cr, hidden);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    cairo_pop_group_to_source(cr);
    cairo_paint(cr);
  }
  cairo_pattern_destroy(body);
}

// Body origin in the drawing surface for a 60-pixel frame. Pixel (i, j) covers
// [i, i+1) x [j, j+1), so this is kCentre + 0.5. A larger frame scales it.
constexpr double kOriginX = kCentreX + 0.5;
constexpr double kOriginY = kCentreY + 0.5;

// The size of one frame set: its side in pixels and the drawing's scale.
struct SetSize {
  int Side = kFrameSize;
  double Scale = 1.0;
};

SetSize SetSizeOf(int percent) { return {kFrameSize * percent / 100, percent / 100.0}; }

Image RenderFly(SetSize size, double heading, double swingA, double swingB, bool withLegs) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size.Side, size.Side);
  cairo_t* cr = cairo_create(surface);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_GOOD);
  DrawFly(cr, kOriginX * size.Scale, kOriginY * size.Scale, size.Scale, heading, swingA, swingB, withLegs);
  cairo_destroy(cr);
  Image img = FromSurface(surface);
  cairo_surface_destroy(surface);
  return img;
}

// One walking frame. Wherever the body or a wing covers a pixel at all, the pixel
// is taken from the fly standing with every foot at rest, so body and wings come
// out exactly the same in all six frames and only the legs outside them move.
Image RenderFrame(SetSize size, double heading, int frame) {
  const Image still = RenderFly(size, heading, 0.0, 0.0, false);
  const Image rest = RenderFly(size, heading, 0.0, 0.0, true);
  Image img = RenderFly(size, heading, SwingA(frame), SwingB(frame), true);
  for (int y = 0; y < size.Side; ++y)
    for (int x = 0; x < size.Side; ++x)
      if (still.At(x, y)[3] != 0) std::memcpy(img.At(x, y), rest.At(x, y), 4);
  return img;
}

// The icon at `size` pixels: the fly facing like heading 1, drawn afresh at that
// size (never resampled from another), filling it with a pixel to spare on each
// side, and centred on what is visible rather than on the body. At small sizes
// the soft edges take a larger share, so the fly is drawn a little smaller
// there until it fits.
Image RenderIcon(int size) {
  // The ratio first, so that at 32 pixels the scale is kIconScale to the last bit.
  double scale = kIconScale * ((size - 2.0) / (kIconSize - 2));
  const auto render = [size](double s, double cx, double cy) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
    cairo_t* cr = cairo_create(surface);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_GOOD);
    DrawFly(cr, cx, cy, s, 333.0, 0.0, 0.0);
    cairo_destroy(cr);
    Image img = FromSurface(surface);
    cairo_surface_destroy(surface);
    return img;
  };
  struct Box {
    int X0, X1, Y0, Y1;
  };
  const auto visible = [size](const Image& img) {
    Box b{size, -1, size, -1};
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x)
        if (img.At(x, y)[3] != 0) b = {std::min(b.X0, x), std::max(b.X1, x), std::min(b.Y0, y), std::max(b.Y1, y)};
    return b;
  };
  for (;;) {
    const Box first = visible(render(scale, size / 2.0, size / 2.0));
    const double dx = (size - 1) / 2.0 - (first.X0 + first.X1) / 2.0;
    const double dy = (size - 1) / 2.0 - (first.Y0 + first.Y1) / 2.0;
    Image img = render(scale, size / 2.0 + std::round(dx), size / 2.0 + std::round(dy));
    const Box placed = visible(img);
    if ((placed.X0 >= 1 && placed.Y0 >= 1 && placed.X1 <= size - 2 && placed.Y1 <= size - 2) || scale < 0.05)
      return img;
    scale *= 0.97;
  }
}

// frames[h][f], h and f counted from 0.
using FrameSet = std::array<std::array<Image, kFramesPerHeading>, kHeadings>;

FrameSet MakeFrames(SetSize size = {}) {
  FrameSet frames;
  // Where the body's middle belongs and how far a turned frame may move, in
  // this set's pixels (27.5, 28 and 3 in the 60-pixel set).
  const double centreX = kOriginX * size.Scale - 0.5, centreY = kOriginY * size.Scale - 0.5;
  const int reach = static_cast<int>(std::lround(3 * size.Scale));
  // Headings 1 and 2 are drawn; every other heading is one of them turned by
  // whole quarter turns and nudged back so the body stays in the same place.
  for (int base = 0; base < 2; ++base) {
    const double heading = 333.0 + 45.0 * base;
    for (int f = 0; f < kFramesPerHeading; ++f) frames[base][f] = RenderFrame(size, std::fmod(heading, 360.0), f);
    for (int q = 1; q < 4; ++q) {
      const auto centre = OpaqueCentroid(TurnAndShift(frames[base][0], q, 0, 0));
      const int dx = std::clamp(static_cast<int>(std::lround(centreX - centre[0])), -reach, reach);
      const int dy = std::clamp(static_cast<int>(std::lround(centreY - centre[1])), -reach, reach);
      for (int f = 0; f < kFramesPerHeading; ++f)
        frames[base + 2 * q][f] = TurnAndShift(frames[base][f], q, dx, dy);
    }
  }
  return frames;
}

// ---------------------------------------------------------------------------
// Contact sheet: every frame at 4x on a light ground, one heading per row.

Image MakeContactSheet(const FrameSet& frames, const Image& icon) {
  constexpr int kZoom = 4;
  constexpr int kCell = kFrameSize * kZoom;
  constexpr int kGap = 8;
  constexpr int kLeft = 110;
  constexpr int kTop = 100;
  const int width = kLeft + kFramesPerHeading * (kCell + kGap);
  const int height = kTop + kHeadings * (kCell + kGap) + kGap;
  cairo_surface_t* sheet = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  cairo_t* cr = cairo_create(sheet);
  cairo_set_source_rgb(cr, 0xf0 / 255.0, 0xf0 / 255.0, 0xea / 255.0);
  cairo_paint(cr);

  const auto toSurface = [](const Image& img) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, img.Width, img.Height);
    cairo_surface_flush(s);
    unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < img.Height; ++y)
      for (int x = 0; x < img.Width; ++x) {
        const std::uint8_t* p = img.At(x, y);
        const unsigned a = p[3];
        const auto pre = [a](unsigned c) { return (c * a + 127) / 255; };
        const std::uint32_t v = (a << 24) | (pre(p[0]) << 16) | (pre(p[1]) << 8) | pre(p[2]);
        std::memcpy(data + static_cast<std::ptrdiff_t>(y) * stride + x * 4, &v, 4);
      }
    cairo_surface_mark_dirty(s);
    return s;
  };
  const auto blit = [&](const Image& img, double x, double y, double zoom) {
    cairo_surface_t* s = toSurface(img);
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, zoom, zoom);
    cairo_set_source_surface(cr, s, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_paint(cr);
    cairo_restore(cr);
    cairo_surface_destroy(s);
  };

  cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, 14);
  cairo_set_source_rgb(cr, 0.3, 0.3, 0.28);
  for (int f = 0; f < kFramesPerHeading; ++f) {
    cairo_move_to(cr, kLeft + f * (kCell + kGap) + kCell / 2.0 - 20, kTop - 12);
    cairo_show_text(cr, ("frame " + std::to_string(f + 1)).c_str());
  }
  for (int h = 0; h < kHeadings; ++h) {
    const double y = kTop + h * (kCell + kGap);
    cairo_set_source_rgb(cr, 0.3, 0.3, 0.28);
    cairo_move_to(cr, 10, y + kCell / 2.0);
    cairo_show_text(cr, ("heading " + std::to_string(h + 1)).c_str());
    cairo_move_to(cr, 10, y + kCell / 2.0 + 18);
    cairo_show_text(cr, (std::to_string((333 + 45 * h) % 360) + "\xC2\xB0").c_str());
    for (int f = 0; f < kFramesPerHeading; ++f) blit(frames[h][f], kLeft + f * (kCell + kGap), y, kZoom);
  }
  // the icon, actual size and doubled, above the heading labels
  blit(icon, 10, 24, 1);
  blit(icon, 50, 8, 2);
  cairo_set_source_rgb(cr, 0.3, 0.3, 0.28);
  cairo_move_to(cr, 10, 20);
  cairo_show_text(cr, "icon");
  cairo_destroy(cr);
  Image img = FromSurface(sheet);
  cairo_surface_destroy(sheet);
  return img;
}

// ---------------------------------------------------------------------------
// --check: decode the written frames and print what they measure.

bool ReadPng(const fs::path& path, Image& img, std::string& chunks, std::size_t& idatSize) {
  std::ifstream f(path, std::ios::binary);
  std::vector<std::uint8_t> b((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  if (b.size() < 8 || std::memcmp(b.data(), "\x89PNG\r\n\x1a\n", 8) != 0) return false;
  const auto be32 = [&](std::size_t at) {
    return (std::uint32_t{b[at]} << 24) | (std::uint32_t{b[at + 1]} << 16) | (std::uint32_t{b[at + 2]} << 8) |
           std::uint32_t{b[at + 3]};
  };
  std::vector<std::uint8_t> idat;
  int w = 0, h = 0;
  chunks.clear();
  for (std::size_t at = 8; at + 12 <= b.size();) {
    const std::uint32_t len = be32(at);
    if (at + 12 + len > b.size()) return false;
    const std::string type(reinterpret_cast<const char*>(&b[at + 4]), 4);
    const uLong crc = crc32(crc32(0L, Z_NULL, 0), &b[at + 4], len + 4);
    if (crc != be32(at + 8 + len)) return false;
    chunks += (chunks.empty() ? "" : " ") + type;
    if (type == "IHDR") {
      w = static_cast<int>(be32(at + 8));
      h = static_cast<int>(be32(at + 12));
      if (b[at + 16] != 8 || b[at + 17] != 6 || b[at + 20] != 0) return false;
    }
    if (type == "IDAT") idat.insert(idat.end(), &b[at + 8], &b[at + 8] + len);
    at += 12 + len;
  }
  idatSize = idat.size();
  std::vector<std::uint8_t> raw(static_cast<std::size_t>(w * 4 + 1) * h);
  uLongf rawSize = raw.size();
  if (uncompress(raw.data(), &rawSize, idat.data(), static_cast<uLong>(idat.size())) != Z_OK || rawSize != raw.size())
    return false;
  img = Image(w, h);
  for (int y = 0; y < h; ++y) {
    if (raw[static_cast<std::size_t>(y) * (w * 4 + 1)] != 0) return false;  // we only write filter 0
    std::memcpy(img.At(0, y), &raw[static_cast<std::size_t>(y) * (w * 4 + 1) + 1], static_cast<std::size_t>(w) * 4);
  }
  return true;
}

struct Range {
  double Lo = 1e9, Hi = -1e9;
  void Add(double v) {
    Lo = std::min(Lo, v);
    Hi = std::max(Hi, v);
  }
};

std::ostream& operator<<(std::ostream& os, const Range& r) { return os << r.Lo << ".." << r.Hi; }

int Check(const fs::path& root) {
  Range clear, partial, opaque, visX0, visX1, visY0, visY1, opX0, opX1, opY0, opY1, cenX, cenY, idat, fileSize;
  Range opR, opG, opB, paR, paG, paB;
  bool ok = true;
  std::string firstChunks;
  std::array<std::array<Image, kFramesPerHeading>, kHeadings> all;
  for (int h = 1; h <= kHeadings; ++h)
    for (int f = 1; f <= kFramesPerHeading; ++f) {
      const fs::path path = root / "resources" / "frames" / (std::to_string(h) + "_" + std::to_string(f) + ".png");
      Image img;
      std::string chunks;
      std::size_t idatSize = 0;
      if (!ReadPng(path, img, chunks, idatSize) || img.Width != kFrameSize || img.Height != kFrameSize) {
        std::cout << "BAD " << path << "\n";
        ok = false;
        continue;
      }
      all[h - 1][f - 1] = img;
      if (chunks != "IHDR tEXt iTXt IDAT IEND") {
        std::cout << path << ": chunks " << chunks << "\n";
        ok = false;
      }
      idat.Add(static_cast<double>(idatSize));
      fileSize.Add(static_cast<double>(fs::file_size(path)));
      int nc = 0, np = 0, no = 0;
      int vx0 = 99, vx1 = -1, vy0 = 99, vy1 = -1, ox0 = 99, ox1 = -1, oy0 = 99, oy1 = -1;
      double sr = 0, sg = 0, sb = 0, pr = 0, pg = 0, pb = 0, pa = 0;
      for (int y = 0; y < kFrameSize; ++y)
        for (int x = 0; x < kFrameSize; ++x) {
          const std::uint8_t* p = img.At(x, y);
          if (p[3] == 0) {
            ++nc;
            continue;
          }
          vx0 = std::min(vx0, x), vx1 = std::max(vx1, x), vy0 = std::min(vy0, y), vy1 = std::max(vy1, y);
          if (p[3] == 255) {
            ++no;
            ox0 = std::min(ox0, x), ox1 = std::max(ox1, x), oy0 = std::min(oy0, y), oy1 = std::max(oy1, y);
            sr += p[0], sg += p[1], sb += p[2];
          } else {
            ++np;
            pr += p[0] * p[3], pg += p[1] * p[3], pb += p[2] * p[3], pa += p[3];
          }
        }
      const auto c = OpaqueCentroid(img);
      clear.Add(nc), partial.Add(np), opaque.Add(no);
      visX0.Add(vx0), visX1.Add(vx1), visY0.Add(vy0), visY1.Add(vy1);
      opX0.Add(ox0), opX1.Add(ox1), opY0.Add(oy0), opY1.Add(oy1);
      cenX.Add(c[0]), cenY.Add(c[1]);
      opR.Add(sr / no), opG.Add(sg / no), opB.Add(sb / no);
      paR.Add(pr / pa), paG.Add(pg / pa), paB.Add(pb / pa);
      if (vx0 < 6 || vx1 > 49 || vy0 < 5 || vy1 > 50 || ox0 < 13 || ox1 > 41 || oy0 < 16 || oy1 > 40 || c[0] < 25 ||
          c[0] > 29 || c[1] < 27 || c[1] > 30) {
        std::cout << path << ": out of bounds\n";
        ok = false;
      }
    }
  for (int h = 0; h < kHeadings && ok; ++h) {
    if (!(all[h][4] == all[h][1])) {
      std::cout << "heading " << h + 1 << ": frame 5 differs from frame 2\n";
      ok = false;
    }
    for (int f = 1; f < kFramesPerHeading; ++f)
      if (all[h][f] == all[h][f - 1]) std::cout << "heading " << h + 1 << ": frames " << f << " and " << f + 1 << " are the same\n";
  }
  // Odd headings must be heading 1 turned; find the move that matches.
  for (int q = 1; q < 4 && ok; ++q) {
    bool found = false;
    for (int dy = -3; dy <= 3 && !found; ++dy)
      for (int dx = -3; dx <= 3 && !found; ++dx) {
        bool same = true;
        for (int f = 0; f < kFramesPerHeading && same; ++f) same = TurnAndShift(all[0][f], q, dx, dy) == all[2 * q][f];
        if (same) {
          std::cout << "heading " << 2 * q + 1 << " = heading 1 turned " << 90 * q << " deg, moved (" << dx << "," << dy
                    << ")\n";
          found = true;
        }
      }
    if (!found) {
      std::cout << "heading " << 2 * q + 1 << " is not heading 1 turned\n";
      ok = false;
    }
  }
  std::cout << "transparent " << clear << "\npartial " << partial << "\nopaque " << opaque << "\nvisible cols "
            << visX0 << " / " << visX1 << ", rows " << visY0 << " / " << visY1 << "\nopaque cols " << opX0 << " / "
            << opX1 << ", rows " << opY0 << " / " << opY1 << "\nbody centre x " << cenX << ", y " << cenY
            << "\nopaque mean rgb " << opR << ", " << opG << ", " << opB << "\npartial weighted mean rgb " << paR
            << ", " << paG << ", " << paB << "\nIDAT bytes " << idat << "\nfile bytes " << fileSize << "\n"
            << (ok ? "OK" : "FAILED") << "\n";
  return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string_view(argv[1]) == "--check") return Check(argv[2]);
  if (argc != 2) {
    std::cerr << "usage: flygen <repo-root>\n       flygen --check <repo-root>\n";
    return 2;
  }
  const fs::path root = argv[1];
  const FrameSet frames = MakeFrames();
  for (int h = 0; h < kHeadings; ++h)
    for (int f = 0; f < kFramesPerHeading; ++f)
      WriteFile(root / "resources" / "frames" / (std::to_string(h + 1) + "_" + std::to_string(f + 1) + ".png"),
                EncodePng(frames[h][f]));
  for (const int percent : kFrameSetPercents) {
    const FrameSet set = MakeFrames(SetSizeOf(percent));
    for (int h = 0; h < kHeadings; ++h)
      for (int f = 0; f < kFramesPerHeading; ++f)
        WriteFile(root / "resources" / "frames" / std::to_string(percent) /
                      (std::to_string(h + 1) + "_" + std::to_string(f + 1) + ".png"),
                  EncodePng(set[h][f]));
  }
  std::vector<Image> icons;
  for (const int size : kIconSizes) {
    icons.push_back(RenderIcon(size));
    WriteFile(root / "resources" / "icons" / ("wingabout-" + std::to_string(size) + ".png"), EncodePng(icons.back()));
  }
  const Image icon = RenderIcon(kIconSize);
  WriteFile(root / "resources" / "wingabout.ico", EncodeIco(icons));
  WriteFile(root / "resources" / "wingabout.png", EncodePng(icon));
  WriteFile(root / "docs" / "contact-sheet.png", EncodePng(MakeContactSheet(frames, icon)));
  return 0;
}
