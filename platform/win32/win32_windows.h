// <windows.h> as the shell includes it.
#pragma once

#include <windows.h>

// The core's platform.h names the layered-window constants itself
// (wingabout::AC_SRC_OVER, AC_SRC_ALPHA, ULW_ALPHA, with the same values);
// the SDK's macros of those names would turn its declarations into numbers.
#undef AC_SRC_OVER
#undef AC_SRC_ALPHA
#undef ULW_ALPHA
