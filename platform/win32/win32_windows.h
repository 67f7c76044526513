// <windows.h> as the shell includes it.
#pragma once

#include <windows.h>
