// The program entry, shared by every shell's main().
#pragma once

namespace wingabout {

class Platform;

// Builds the main form over the process's FlyState, runs the application
// until the form closes, and returns the exit code (0).
int Wingabout(Platform& platform);

}  // namespace wingabout
