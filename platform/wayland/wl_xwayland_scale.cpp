#include "platform/wayland/wl_xwayland_scale.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include <wayland-client.h>

#include "xdg-output-unstable-v1-client-protocol.h"

namespace wingabout::wayland {
namespace {

struct Probe {
  zxdg_output_manager_v1* Manager = nullptr;
  std::vector<std::pair<wl_output*, std::unique_ptr<OutputFacts>>> Outputs;
};

const wl_output_listener kOutput = {
    [](void* data, wl_output*, std::int32_t x, std::int32_t y, std::int32_t, std::int32_t, std::int32_t, const char*,
       const char*, std::int32_t) {
      auto* f = static_cast<OutputFacts*>(data);
      if (f->W == 0) f->X = x, f->Y = y;
    },
    [](void* data, wl_output*, std::uint32_t flags, std::int32_t w, std::int32_t h, std::int32_t) {
      auto* f = static_cast<OutputFacts*>(data);
      if (flags & WL_OUTPUT_MODE_CURRENT) f->ModeW = w, f->ModeH = h;
    },
    [](void*, wl_output*) {},
    [](void* data, wl_output*, std::int32_t factor) { static_cast<OutputFacts*>(data)->Scale = factor > 0 ? factor : 1; },
    nullptr,
    nullptr,
};

const zxdg_output_v1_listener kXdgOutput = {
    [](void* data, zxdg_output_v1*, std::int32_t x, std::int32_t y) {
      auto* f = static_cast<OutputFacts*>(data);
      f->X = x, f->Y = y;
    },
    [](void* data, zxdg_output_v1*, std::int32_t w, std::int32_t h) {
      auto* f = static_cast<OutputFacts*>(data);
      f->W = w, f->H = h;
    },
    [](void*, zxdg_output_v1*) {},
    [](void*, zxdg_output_v1*, const char*) {},
    [](void*, zxdg_output_v1*, const char*) {},
};

void OnGlobal(void* data, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t version) {
  auto* probe = static_cast<Probe*>(data);
  if (std::strcmp(interface, wl_output_interface.name) == 0) {
    auto* output = static_cast<wl_output*>(wl_registry_bind(registry, name, &wl_output_interface, std::min(version, 2u)));
    auto facts = std::make_unique<OutputFacts>();
    wl_output_add_listener(output, &kOutput, facts.get());
    probe->Outputs.emplace_back(output, std::move(facts));
  } else if (std::strcmp(interface, zxdg_output_manager_v1_interface.name) == 0) {
    probe->Manager = static_cast<zxdg_output_manager_v1*>(
        wl_registry_bind(registry, name, &zxdg_output_manager_v1_interface, std::min(version, 2u)));
  }
}

}  // namespace

std::vector<OutputFacts> ReadOutputs() {
  std::vector<OutputFacts> facts;
  wl_display* display = wl_display_connect(nullptr);
  if (!display) return facts;
  Probe probe;
  wl_registry* registry = wl_display_get_registry(display);
  static const wl_registry_listener listener = {&OnGlobal, [](void*, wl_registry*, std::uint32_t) {}};
  wl_registry_add_listener(registry, &listener, &probe);
  wl_display_roundtrip(display);
  std::vector<zxdg_output_v1*> xdg;
  if (probe.Manager)
    for (auto& [output, f] : probe.Outputs) {
      xdg.push_back(zxdg_output_manager_v1_get_xdg_output(probe.Manager, output));
      zxdg_output_v1_add_listener(xdg.back(), &kXdgOutput, f.get());
    }
  wl_display_roundtrip(display);
  for (auto& [output, f] : probe.Outputs) facts.push_back(*f);
  for (zxdg_output_v1* x : xdg) zxdg_output_v1_destroy(x);
  if (probe.Manager) zxdg_output_manager_v1_destroy(probe.Manager);
  for (auto& [output, f] : probe.Outputs) wl_output_destroy(output);
  wl_registry_destroy(registry);
  wl_display_disconnect(display);
  return facts;
}

XwaylandScaling XwaylandScale(int xScreenWidth, int xScreenHeight) {
  const std::vector<OutputFacts> outputs = ReadOutputs();
  return {XwaylandGrowth(outputs, xScreenWidth, xScreenHeight),
          XwaylandUnappliedScale(outputs, xScreenWidth, xScreenHeight)};
}

}  // namespace wingabout::wayland
