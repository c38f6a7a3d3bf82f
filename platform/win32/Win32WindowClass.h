// Window classes and window procedures over objects, for the saver's window
// and the dialogs on Windows.
#pragma once

#include <windows.h>

namespace show {

// Registers a window class of the program's module with wndProc, the
// program's icon (resource 1) in both sizes, an arrow cursor, the background brush (none: the window paints all of itself) and
// windowExtra bytes per window. A class of that name registered before stays
// as it is, so each caller may register on every use.
void RegisterWindowClass(const wchar_t* className, WNDPROC wndProc, HBRUSH background = nullptr,
                         int windowExtra = 0);

// The object a window was made for: the last argument of CreateWindowEx,
// kept in the window's GWLP_USERDATA from WM_NCCREATE on. Null for the
// messages before WM_NCCREATE and once the object let go of the window by
// setting GWLP_USERDATA to 0.
void* WindowObject(::HWND hwnd, UINT msg, LPARAM lParam);

// The window procedure of a window made for a T: at WM_NCCREATE the window
// goes into object->*Window; from then on every message goes to
// (object->*Handle)(msg, wParam, lParam). Messages without an object go to
// DefWindowProc.
template <class T, ::HWND T::*Window, LRESULT (T::*Handle)(UINT, WPARAM, LPARAM)>
LRESULT CALLBACK ObjectWndProc(::HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  T* object = static_cast<T*>(WindowObject(hwnd, msg, lParam));
  if (!object) return DefWindowProcW(hwnd, msg, wParam, lParam);
  if (msg == WM_NCCREATE) object->*Window = hwnd;
  return (object->*Handle)(msg, wParam, lParam);
}

}  // namespace show
