// <windows.h> as the shell includes it.
#pragma once

#include <windows.h>

namespace wingabout {

// A string resource id as the W calls take it (what MAKEINTRESOURCEW spells).
inline const wchar_t* ResourceId(WORD id) { return reinterpret_cast<const wchar_t*>(static_cast<ULONG_PTR>(id)); }

}  // namespace wingabout
