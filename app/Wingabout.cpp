#include "app/Wingabout.h"

#include "app/Unit1.h"

namespace wingabout {

// The process's fly. Created before the form and destroyed after it, so no
// draw ever finds its buffers gone.
FlyState Fly;
TfrmMain* frmMain = nullptr;

int Wingabout(Platform& platform) {
  DefaultRandom random;
  int exitCode = 0;
  {
    TfrmMain form(platform, Fly, random);
    frmMain = &form;
    exitCode = platform.Run(form);
    frmMain = nullptr;
  }
  return exitCode;
}

}  // namespace wingabout
