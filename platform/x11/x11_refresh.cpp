/*
 * Looks up each active CRTC's mode in the server's shared mode list and pairs its bounds with the
 * rate RateOfMode computes.
 */
#include "platform/x11/x11_refresh.h"

#include <X11/extensions/Xrandr.h>

namespace wingabout::x11 {

std::vector<MonitorRate> ReadMonitorRates(Display* display, Window root) {
  std::vector<MonitorRate> rates;
  int event = 0, error = 0;
  if (!XRRQueryExtension(display, &event, &error)) return rates;
  // The Current variant returns what the server already knows, without the slow hardware probe
  // XRRGetScreenResources can cause.
  XRRScreenResources* res = XRRGetScreenResourcesCurrent(display, root);
  if (!res) return rates;
  for (int c = 0; c < res->ncrtc; ++c) {
    XRRCrtcInfo* crtc = XRRGetCrtcInfo(display, res, res->crtcs[c]);
    if (!crtc) continue;
    if (crtc->mode != None && crtc->width > 0 && crtc->height > 0) {
      for (int m = 0; m < res->nmode; ++m) {
        const XRRModeInfo& mode = res->modes[m];
        if (mode.id != crtc->mode) continue;
        // Right and bottom lie one past the last pixel, as RateAt's half-open test expects.
        const Rect bounds{crtc->x, crtc->y, crtc->x + static_cast<int>(crtc->width),
                          crtc->y + static_cast<int>(crtc->height)};
        // A dotClock of 148500000 with totals 2200 and 1125 gives 60 Hz; zero timings still list
        // the monitor, at 0.
        rates.push_back({bounds, RateOfMode(mode.dotClock, mode.hTotal, mode.vTotal, (mode.modeFlags & RR_Interlace) != 0,
                                            (mode.modeFlags & RR_DoubleScan) != 0)});
      }
    }
    XRRFreeCrtcInfo(crtc);
  }
  XRRFreeScreenResources(res);
  return rates;
}

}  // namespace wingabout::x11
