#include "platform/win32/Win32WindowClass.h"

namespace show {

namespace {

// The program's own icon (resource 1, the first icon group) at the system's
// size for the metrics given; null in a program without one, which then
// keeps the system's default.
HICON ProgramIcon(HINSTANCE instance, int widthMetric, int heightMetric) {
  return static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(1), IMAGE_ICON, GetSystemMetrics(widthMetric),
                                       GetSystemMetrics(heightMetric), LR_DEFAULTCOLOR | LR_SHARED));
}

}  // namespace

void RegisterWindowClass(const wchar_t* className, WNDPROC wndProc, HBRUSH background, int windowExtra) {
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  if (GetClassInfoExW(instance, className, &wc)) return;
  wc = WNDCLASSEXW{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = wndProc;
  wc.cbWndExtra = windowExtra;
  wc.hInstance = instance;
  // The title bar, the task bar and Alt+Tab show the program's icon.
  wc.hIcon = ProgramIcon(instance, SM_CXICON, SM_CYICON);
  wc.hIconSm = ProgramIcon(instance, SM_CXSMICON, SM_CYSMICON);
  wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  wc.hbrBackground = background;
  wc.lpszClassName = className;
  RegisterClassExW(&wc);
}

void* WindowObject(::HWND hwnd, UINT msg, LPARAM lParam) {
  if (msg == WM_NCCREATE) {
    void* object = reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(object));
  }
  return reinterpret_cast<void*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
}

}  // namespace show
