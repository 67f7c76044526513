/*
 * Works out one flush by plain calculation on the facts passed in, keeping no state between calls.
 * PlanCommit settles which outputs keep, lose or gain a surface. TargetOn gives the state a
 * surface should have on one output, in the form that UpdateOf compares with its present state.
 */
#include "platform/wayland/wl_commit.h"

#include <algorithm>
#include <cmath>

#include "platform/wayland/wl_pure.h"

namespace wingabout::wayland {
namespace {

bool Overlap(const Rect& a, const Rect& b) {
  return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
}

}  // namespace

void PlanCommit(const CommitFacts& facts, CommitPlan& plan) {
  plan.Wanted.assign(1, facts.Middle);
  for (int i = 0; i < static_cast<int>(facts.Outputs.size()); ++i)
    if (i != facts.Middle && Overlap(facts.Square, facts.Outputs[static_cast<std::size_t>(i)].Bounds))
      plan.Wanted.push_back(i);
  plan.Remove.assign(facts.Surfaces.size(), false);
  for (std::size_t i = 0; i < facts.Surfaces.size(); ++i) {
    const CommitFacts::Surface& s = facts.Surfaces[i];
    plan.Remove[i] = std::find(plan.Wanted.begin(), plan.Wanted.end(), s.Output) == plan.Wanted.end() ||
                     (s.Layer != facts.Layer && !facts.LayerInPlace);
  }
  // Relies on Remove being complete. A surface that goes only because of its layer still has its
  // output in Wanted, so no kept surface is found there and the output is listed for a new one.
  plan.Create.clear();
  for (const int o : plan.Wanted) {
    bool kept = false;
    for (std::size_t i = 0; i < facts.Surfaces.size() && !kept; ++i)
      kept = !plan.Remove[i] && facts.Surfaces[i].Output == o;
    if (!kept) plan.Create.push_back(o);
  }
}

int LogicalPlace(int corePixels, double scale) {
  const double step = WholePixelStep(scale);
  // Rounds to whole steps, not whole logical pixels: with a step of 2 at scale 1.5, place 100 is
  // 66.67 logical or 33.3 steps, giving 66, which is screen pixel 99.
  return static_cast<int>(std::lround(corePixels / scale / step) * step);
}

SurfaceState TargetOn(const CommitFacts& facts, int output) {
  const CommitOutput& on = facts.Outputs[static_cast<std::size_t>(output)];
  SurfaceState s;
  s.W = std::max(1, static_cast<int>(std::lround(facts.FrameWidth / facts.Scale)));
  s.H = std::max(1, static_cast<int>(std::lround(facts.FrameHeight / facts.Scale)));
  s.MarginLeft = LogicalPlace(facts.Square.Left, facts.Scale) - on.LogicalX;
  s.MarginTop = LogicalPlace(facts.Square.Top, facts.Scale) - on.LogicalY;
  s.Layer = facts.Layer;
  s.Frame = facts.Frame;
  return s;
}

SurfaceUpdate UpdateOf(const SurfaceState& now, const SurfaceState& target) {
  SurfaceUpdate u;
  u.Size = now.W != target.W || now.H != target.H;
  u.Margin = now.MarginLeft != target.MarginLeft || now.MarginTop != target.MarginTop;
  u.Layer = now.Layer != target.Layer;
  u.Attach = now.Frame != target.Frame;
  return u;
}

}  // namespace wingabout::wayland
