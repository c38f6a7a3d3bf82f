// preview_host.exe X Y WIDTH HEIGHT MILLISECONDS SAVER: a Windows program
// that stands in for the system's screen-saver page. It shows a window with
// a client area of WIDTH x HEIGHT at (X, Y), starts "SAVER /p HWND" for it,
// waits for the saver's window to appear inside it, and after MILLISECONDS
// destroys the window, as the page does when it closes. Its exit code is the
// saver's, or 100 + n when step n failed: 101 no window, 102 no saver,
// 103 the saver did not end within 10 seconds of the window's end, 104 no
// child window within MILLISECONDS, 105 a child that is hidden or does not
// cover the client area.
#include <windows.h>

#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
  if (argc != 7) return 100;
  const int x = std::atoi(argv[1]), y = std::atoi(argv[2]), w = std::atoi(argv[3]), h = std::atoi(argv[4]);
  const DWORD ms = static_cast<DWORD>(std::atoi(argv[5]));
  WNDCLASSW wc{};
  wc.lpfnWndProc = DefWindowProcW;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  wc.lpszClassName = L"PreviewHost";
  RegisterClassW(&wc);
  HWND host = CreateWindowExW(0, wc.lpszClassName, L"Preview host", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, x, y, w, h, nullptr,
                              nullptr, wc.hInstance, nullptr);
  if (!host) return 101;
  std::string command = std::string("\"") + argv[6] + "\" /p " + std::to_string(reinterpret_cast<uintptr_t>(host));
  STARTUPINFOA si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return 102;
  const DWORD end = GetTickCount() + ms;
  MSG msg;
  HWND child = nullptr;
  while (static_cast<LONG>(end - GetTickCount()) > 0) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    if (!child) child = FindWindowExW(host, nullptr, nullptr, nullptr);
  }
  int failure = 0;
  RECT hostClient{}, childRect{};
  GetClientRect(host, &hostClient);
  if (!child) {
    failure = 104;
  } else {
    GetWindowRect(child, &childRect);
    MapWindowPoints(nullptr, host, reinterpret_cast<POINT*>(&childRect), 2);
    if (!IsWindowVisible(child) || !EqualRect(&childRect, &hostClient)) failure = 105;
  }
  DestroyWindow(host);
  if (WaitForSingleObject(pi.hProcess, 10000) != WAIT_OBJECT_0) {
    TerminateProcess(pi.hProcess, 1);
    return 103;
  }
  DWORD code = 0;
  GetExitCodeProcess(pi.hProcess, &code);
  return failure ? failure : static_cast<int>(code);
}
