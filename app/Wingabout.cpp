/*
 * Lends the platform's run loop a stack-built form, published through frmMain meanwhile.
 */
#include "app/Wingabout.h"

#include "app/Unit1.h"

namespace wingabout {

int Wingabout(Platform& platform) {
  DefaultRandom random;
  int exitCode = 0;
  {
    TfrmMain form(platform, Fly, random);
    frmMain = &form;
    exitCode = platform.Run(form);
    // Cleared before the scope destroys the form, so no stale pointer remains.
    frmMain = nullptr;
  }
  return exitCode;
}

}  // namespace wingabout
