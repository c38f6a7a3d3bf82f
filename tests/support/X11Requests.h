// Requests that a window manager would send, for tests that drive real
// windows. Kept apart from Xlib's header, whose macros clash with gtest.
#pragma once

namespace show::test {

// Sends WM_DELETE_WINDOW (the close box, Alt+F4) to the window on $DISPLAY.
bool SendCloseRequest(unsigned long window);

}  // namespace show::test
