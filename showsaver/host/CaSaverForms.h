// TCaSaverForm: the window the show is drawn on, in full-screen and preview
// mode. It owns the engine's lifetime: it creates the engine bound to the
// show files once, hands it the window's canvas, bounds and the preview flag,
// starts it, and stops it. In full-screen mode it hides the cursor and ends
// the show on the first key press or the fourth mouse-move event; in preview
// mode it ignores input. The window itself draws nothing but its black
// background.
//
// The form knows its window only through TSaverFormWindow, so that its rules
// run without a window system; the X11 window is attached in X11SaverForm.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <string>

#include "platform/Graphics.h"
#include "platform/Screen.h"
#include "showsaver/engine/CbScreenSaver.h"
#include "showsaver/host/SaverModes.h"

namespace show {

// What the form asks of the window it runs on.
class TSaverFormWindow {
 public:
  virtual ~TSaverFormWindow() = default;
  virtual void SetColor(TColor color) = 0;
  virtual void SetBounds(int32_t left, int32_t top, int32_t width, int32_t height) = 0;
  // Left, top, left + width, top + height.
  virtual TRect BoundsRect() const = 0;
  virtual TCanvas& Canvas() = 0;
  // Hides the window; it is the program's main window, so the loop ends.
  virtual void Close() = 0;
  // Shows or hides the mouse cursor over the window.
  virtual void ShowCursor(bool show) = 0;
};

// Makes the engine: TCaScreenSaverMain in the program, a fake in tests.
using TScreenSaverFactory = std::function<TScreenSaverPtr<>(TCanvas& ACanvas, const TRect& ABounds, bool APreview)>;
// A TCaScreenSaverMain(ACanvas, ABounds, APreview), paced as SaverPacing()
// (TransitionPacing.h) says.
TScreenSaverPtr<> NewScreenSaverMain(TCanvas& ACanvas, const TRect& ABounds, bool APreview);

// Where a program writes one line about an error, for the user's log.
using TErrorLog = std::function<void(const std::string& line)>;

// What the form takes from the program; unless given, the program-wide ones
// when the form is made (SaverMode must be settled before).
struct TSaverFormContext {
  TSaverMode Mode = SaverMode;
  // The screen's size: a full-screen form covers it.
  TScreen ScreenSize = Screen();
  // Told the engine's halts and the first error ReportError shows, each in
  // one line naming the show's file; unset, nothing is logged.
  TErrorLog ErrorLog;
};

// The two window messages the form's window procedure acts on.
constexpr uint32_t WM_DESTROY = 2;
constexpr uint32_t WM_CLOSE = 16;

class TCaSaverForm {
 public:
  // Creating the form runs FormCreate.
  TCaSaverForm(TSaverFormWindow& window, TScreenSaverFactory factory = NewScreenSaverMain,
               const TSaverFormContext& context = TSaverFormContext());
  // Runs FormDestroy. An engine that is still running then (the window was
  // closed by a close or destroy message) is stopped with the program.
  ~TCaSaverForm();
  TCaSaverForm(const TCaSaverForm&) = delete;
  TCaSaverForm& operator=(const TCaSaverForm&) = delete;

  // Event handlers.
  void FormCreate();
  void FormActivate();
  void FormKeyDown(uint16_t key, uint32_t shift);
  void FormMouseMove(uint32_t shift, int32_t x, int32_t y);
  void FormDestroy();
  // The window was given another size from outside (a window manager or a
  // compositor fitting it to a smaller output): a running show starts again,
  // laid out for the new size, so that none of it is cut off.
  void FormResize(int32_t width, int32_t height);
  // Every message of the window that the form handles itself: close and
  // destroy close the window. The others are the platform's.
  void WndProc(uint32_t message);

  // Creates and starts the engine, once while it is held.
  void StartSaver();
  // Stops and releases the engine.
  void StopSaver();
  // Ends the show and closes the window, once.
  void Dismiss();

  // The full-screen mode's report of an error that escaped a handler (most
  // often the show's files could not be read when it started): the error
  // box drawn over the window (ErrorBox.h), and the first such error logged.
  // The input rules stay as they are, so the next key or the fourth mouse
  // move ends the show; a later activation still tries to start it.
  void ReportError(const std::exception& e);

  // For tests.
  const TCbScreenSaver* ScreenSaver() const { return FScreenSaver.get(); }
  bool Dismissed() const { return FDismissed; }
  bool ErrorShown() const { return FErrorShown; }
  int32_t MouseMoves() const { return FMouseMoves; }

 private:
  TSaverFormWindow& FWindow;
  TScreenSaverFactory FFactory;
  TSaverFormContext FContext;
  TScreenSaverPtr<> FScreenSaver;
  bool FDismissed = false;
  int32_t FMouseMoves = 0;
  bool FErrorShown = false;
};

}  // namespace show
