// The floor of the Windows stack: a 60 x 60 layered window moved one pixel by
// UpdateLayeredWindow every 10 ms, with nothing else going on. A walking tick
// of the fly is the same one call (the Windows shell's ShowFrame, with its
// own device contexts and the layered style checked first); the fly can not
// cost less than this, and bench/wine_footprint.sh measures both.
#include <windows.h>

#include <cstdint>
#include <cstring>

namespace {

constexpr int kSize = 60;
HBITMAP bitmap = nullptr;
int x = 100;
int y = 100;
int dx = 1;

// Draws the same premultiplied square one step further along.
void Step(HWND hwnd) {
  x += dx;
  if (x < 0 || x > GetSystemMetrics(SM_CXSCREEN) - kSize) dx = -dx;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  HGDIOBJ previous = SelectObject(memory, bitmap);
  POINT destination{x, y};
  SIZE size{kSize, kSize};
  POINT source{0, 0};
  BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  UpdateLayeredWindow(hwnd, screen, &destination, &size, memory, &source, 0, &blend, ULW_ALPHA);
  SelectObject(memory, previous);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
}

LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_TIMER:
      Step(hwnd);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

}  // namespace

// Runs the moving square until its window is closed.
int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = WindowProc;
  wc.hInstance = instance;
  wc.lpszClassName = L"WingaboutFloor";
  RegisterClassExW(&wc);
  HWND hwnd = CreateWindowExW(WS_EX_LAYERED | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, wc.lpszClassName, L"floor",
                              WS_POPUP, x, y, kSize, kSize, nullptr, nullptr, instance, nullptr);
  if (!hwnd) return 1;

  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = kSize;
  info.bmiHeader.biHeight = -kSize;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!bitmap) return 1;
  // A dark disc on a transparent square, premultiplied BGRA.
  auto* pixel = static_cast<std::uint8_t*>(bits);
  for (int row = 0; row < kSize; ++row)
    for (int col = 0; col < kSize; ++col, pixel += 4) {
      const int ddx = col - kSize / 2;
      const int ddy = row - kSize / 2;
      const std::uint8_t alpha = ddx * ddx + ddy * ddy < 15 * 15 ? 255 : 0;
      pixel[0] = pixel[1] = pixel[2] = alpha / 8;
      pixel[3] = alpha;
    }

  Step(hwnd);
  ShowWindow(hwnd, SW_SHOWNOACTIVATE);
  SetTimer(hwnd, 1, 10, nullptr);
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  DeleteObject(bitmap);
  return 0;
}
