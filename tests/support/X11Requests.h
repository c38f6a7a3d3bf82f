// Requests that a window manager would send, for tests that drive real
// windows. Kept apart from Xlib's header, whose macros clash with gtest.
#pragma once

#include <cstdint>

typedef struct _XDisplay Display;

namespace show::test {

// Sends WM_DELETE_WINDOW (the close box, Alt+F4) to the window on $DISPLAY.
bool SendCloseRequest(unsigned long window);

// What the server shows at (x, y) of the window, as 0x00RRGGBB, after all
// requests so far have been handled; 0xDEADBEEF when it cannot be read. With
// no display given, a connection to $DISPLAY is opened for the call.
uint32_t WindowPixel(unsigned long window, int x, int y, Display* display = nullptr);

}  // namespace show::test
