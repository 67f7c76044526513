#include "behaviour/region.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace wingabout {
namespace {

// A box in screen pixels with fractional edges; right and bottom are the
// far edges, so a box is empty when it has no area.
struct Box {
  double Left, Top, Right, Bottom;
  bool Empty() const { return Right <= Left || Bottom <= Top; }
};

Box BodyAt(double flyX, double flyY, BodyBox body) {
  return {flyX + body.Inset, flyY + body.Inset, flyX + body.Extent, flyY + body.Extent};
}

Box BoxOf(const Rect& r) {
  return {static_cast<double>(r.Left), static_cast<double>(r.Top), static_cast<double>(r.Right),
          static_cast<double>(r.Bottom)};
}

bool Overlap(const Box& a, const Box& b) {
  return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
}

// Appends what of `box` lies outside `cut`: up to four pieces.
void Subtract(const Box& box, const Box& cut, std::vector<Box>& out) {
  if (!Overlap(box, cut)) {
    out.push_back(box);
    return;
  }
  const double top = std::max(box.Top, cut.Top), bottom = std::min(box.Bottom, cut.Bottom);
  const Box pieces[] = {
      {box.Left, box.Top, box.Right, top},                        // above the cut
      {box.Left, bottom, box.Right, box.Bottom},                  // below it
      {box.Left, top, std::min(box.Right, cut.Left), bottom},     // beside it, left
      {std::max(box.Left, cut.Right), top, box.Right, bottom},    // beside it, right
  };
  for (const Box& piece : pieces)
    if (!piece.Empty()) out.push_back(piece);
}

// The whole-pixel window positions whose body fits across one axis of an
// area, lowest and highest; empty when high < low.
struct Span {
  double Low, High;
};
Span AllowedSpan(int low, int high, BodyBox body) { return {low - body.Inset, high - body.Extent}; }

}  // namespace

bool InsideRegion(double flyX, double flyY, std::span<const Monitor> monitors, BodyBox body) {
  const Box whole = BodyAt(flyX, flyY, body);
  if (whole.Empty()) return false;
  // Nearly always the body lies within one work area.
  for (const Monitor& m : monitors) {
    const Box a = BoxOf(m.WorkArea);
    if (whole.Left >= a.Left && whole.Right <= a.Right && whole.Top >= a.Top && whole.Bottom <= a.Bottom) return true;
  }
  // Across a seam: cut every work area out of the body; whatever is left
  // lies where no work area is. Monitors are few, and so are the pieces. The
  // two lists keep their room from one call to the next, so a walking tick
  // that steps across a seam allocates nothing once it has done so before.
  thread_local std::vector<Box> left, next;
  left.assign(1, whole);
  for (const Monitor& m : monitors) {
    next.clear();
    const Box cut = BoxOf(m.WorkArea);
    for (const Box& piece : left) Subtract(piece, cut, next);
    left.swap(next);
    if (left.empty()) return true;
  }
  return false;
}

bool WhollyOutside(double flyX, double flyY, std::span<const Monitor> monitors, BodyBox body) {
  const Box b = BodyAt(flyX, flyY, body);
  return std::none_of(monitors.begin(), monitors.end(),
                      [&](const Monitor& m) { return Overlap(b, BoxOf(m.WorkArea)); });
}

std::size_t HomeMonitor(double flyX, double flyY, std::span<const Monitor> monitors, BodyBox body) {
  const double centre = (body.Inset + body.Extent) / 2;
  std::size_t best = 0;
  double bestDistance = std::numeric_limits<double>::infinity();
  for (std::size_t i = 0; i < monitors.size(); ++i) {
    const double d = DistanceSquared(flyX + centre, flyY + centre, monitors[i].WorkArea);
    if (d < bestDistance) {
      best = i;
      bestDistance = d;
    }
  }
  return best;
}

void NudgeToward(double& flyX, double& flyY, const Rect& workArea, BodyBox body, double nudge) {
  if (flyX + body.Inset < workArea.Left) flyX += nudge;
  if (flyY + body.Inset < workArea.Top) flyY += nudge;
  if (flyX + body.Extent > workArea.Right) flyX -= nudge;
  if (flyY + body.Extent > workArea.Bottom) flyY -= nudge;
}

std::optional<Position> NearestInside(double flyX, double flyY, std::span<const Monitor> monitors, BodyBox body) {
  std::optional<Position> best;
  double bestDistance = std::numeric_limits<double>::infinity();
  for (const Monitor& m : monitors) {
    const Span xs = AllowedSpan(m.WorkArea.Left, m.WorkArea.Right, body);
    const Span ys = AllowedSpan(m.WorkArea.Top, m.WorkArea.Bottom, body);
    if (xs.High < xs.Low || ys.High < ys.Low) continue;
    const Position p{std::clamp(flyX, xs.Low, xs.High), std::clamp(flyY, ys.Low, ys.High)};
    const double d = (p.X - flyX) * (p.X - flyX) + (p.Y - flyY) * (p.Y - flyY);
    if (d < bestDistance) {
      best = p;
      bestDistance = d;
    }
  }
  return best;
}

std::optional<Position> DrawPlaceInside(Random& random, std::span<const Monitor> monitors, BodyBox body) {
  struct Room {
    std::int64_t X0, Y0, Width, Height;  // first position and count along each axis
  };
  std::vector<Room> rooms;
  for (const Monitor& m : monitors) {
    const Span xs = AllowedSpan(m.WorkArea.Left, m.WorkArea.Right, body);
    const Span ys = AllowedSpan(m.WorkArea.Top, m.WorkArea.Bottom, body);
    const auto x0 = static_cast<std::int64_t>(std::ceil(xs.Low)), y0 = static_cast<std::int64_t>(std::ceil(ys.Low));
    const auto w = static_cast<std::int64_t>(std::floor(xs.High)) - x0 + 1;
    const auto h = static_cast<std::int64_t>(std::floor(ys.High)) - y0 + 1;
    if (w > 0 && h > 0) rooms.push_back({x0, y0, w, h});
  }
  if (rooms.empty()) return std::nullopt;
  std::size_t pick = 0;
  if (rooms.size() > 1) {
    std::int64_t total = 0;
    for (const Room& r : rooms) total += r.Width * r.Height;
    if (total <= std::numeric_limits<std::uint32_t>::max()) {
      auto n = static_cast<std::int64_t>(random.Below(static_cast<std::uint32_t>(total)));
      while (n >= rooms[pick].Width * rooms[pick].Height) {
        n -= rooms[pick].Width * rooms[pick].Height;
        ++pick;
      }
    } else {
      pick = random.Below(static_cast<std::uint32_t>(rooms.size()));  // absurdly large desktops
    }
  }
  const Room& r = rooms[pick];
  const auto clampCount = [](std::int64_t n) {
    return static_cast<std::uint32_t>(std::min<std::int64_t>(n, std::numeric_limits<std::uint32_t>::max()));
  };
  const std::int64_t x = r.X0 + random.Below(clampCount(r.Width));
  const std::int64_t y = r.Y0 + random.Below(clampCount(r.Height));
  return Position{static_cast<double>(x), static_cast<double>(y)};
}

}  // namespace wingabout
