#include "platform/win32/win32_text.h"

#include <string>

namespace wingabout {

// Converts UTF-8 to UTF-16 in one pass after asking for the length.
std::wstring Widen(std::string_view text) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  const int wide = MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
  std::wstring out(static_cast<std::size_t>(wide), L'\0');
  if (wide > 0) MultiByteToWideChar(CP_UTF8, 0, text.data(), size, out.data(), wide);
  return out;
}

// Converts UTF-16 to UTF-8 in one pass after asking for the length.
std::string Narrow(std::wstring_view text) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  const int bytes = WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(bytes), '\0');
  if (bytes > 0) WideCharToMultiByte(CP_UTF8, 0, text.data(), size, out.data(), bytes, nullptr, nullptr);
  return out;
}

// Asks the system for its text of an error code; a code it has no text for
// reads as "Error <code>".
std::string SystemMessage(DWORD code) {
  wchar_t buffer[1024];
  const DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
                                      buffer, static_cast<DWORD>(std::size(buffer)), nullptr);
  if (length == 0) return "Error " + std::to_string(code);
  return Narrow(std::wstring_view(buffer, length));
}

// Names a failed step and appends what the system says about it.
std::string WithSystemError(std::string_view what, DWORD code) {
  std::string text = SystemMessage(code);
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ') text.pop_back();
  return std::string(what) + ": " + text;
}

}  // namespace wingabout
