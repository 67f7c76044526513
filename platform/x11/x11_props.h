// Checked readers of X window properties. Any client may write the root's
// properties, so each reader judges what XGetWindowProperty handed back
// (type, format, item count, range) before a value is used. They are pure
// functions over the reply, so the unit tests and the fuzzer reach them
// without a display; x11_fetch.h asks the server for the reply.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace wingabout::x11 {

// Which reader for which property:
//   _NET_CURRENT_DESKTOP      ReadCardinal(reply, XA_CARDINAL)
//   _NET_WORKAREA             ReadWorkArea(reply, desktop, XA_CARDINAL, width, height)
//   _NET_SUPPORTING_WM_CHECK  ReadWindow(reply, XA_WINDOW) on the root and on the
//                             window it names, then WindowManagerCheckHolds
//   _NET_ACTIVE_WINDOW        ReadWindow(reply, XA_WINDOW)
//   RESOURCE_MANAGER          ReadText(reply, XA_STRING); fetch with a large
//                             maxItems, the database often exceeds 4 KiB

// A property as XGetWindowProperty returns it. Xlib lays the items out by
// format: 8 as chars, 16 as shorts, 32 as longs (one 32-bit item per long,
// sign-extended on 64-bit systems).
struct PropertyReply {
  unsigned long Type = 0;     // the actual type; None (0) when the property is absent
  int Format = 0;             // 8, 16 or 32; 0 when absent
  unsigned long Items = 0;    // how many items Data holds
  const void* Data = nullptr;
};

// The 32-bit items of a property of type `type` and format 32, cut to their
// 32 bits; nullopt when the type or format differ or fewer than `minItems`
// items are there.
std::optional<std::vector<std::uint32_t>> ReadItems32(const PropertyReply& reply, unsigned long type,
                                                      std::size_t minItems = 1);

// The first item of a format-32 property of type `type` (CARDINAL, ...).
std::optional<std::uint32_t> ReadCardinal(const PropertyReply& reply, unsigned long type);

// A window id from a WINDOW property (`windowType` is the atom XA_WINDOW);
// nullopt for None and for values no server hands out (above 29 bits).
std::optional<std::uint32_t> ReadWindow(const PropertyReply& reply, unsigned long windowType);

// The bytes of a format-8 property of type `type` (STRING, UTF8_STRING), at
// most `maxBytes` of them; nullopt when the type or format differ.
std::optional<std::string> ReadText(const PropertyReply& reply, unsigned long type, std::size_t maxBytes = 1 << 20);

// The work area of `desktop` from _NET_WORKAREA (x, y, width, height per
// desktop, type `cardinalType`), clipped to the screen. nullopt when the
// property is not a list of CARDINALs, has no entry for that desktop, or the
// entry is empty, out of X's coordinate range or wholly off the screen.
std::optional<Rect> ReadWorkArea(const PropertyReply& workArea, std::uint32_t desktop, unsigned long cardinalType,
                                 int screenWidth, int screenHeight);

// Whether _NET_SUPPORTING_WM_CHECK shows a live window manager: the root's
// property names a window whose own property names that same window. A
// window manager that died leaves the root's value behind, naming a window
// that is gone (or, once its id is reused, someone else's).
bool WindowManagerCheckHolds(std::optional<std::uint32_t> rootNames, std::optional<std::uint32_t> childNames);

}  // namespace wingabout::x11
