// The settings dialog on Windows: the form of the dialog with the system's
// standard controls and comctl32's up-down, following the rules of
// SaverConfigRules as the FLTK form does.
#pragma once

#include <windows.h>

#include <array>
#include <map>
#include <string>

#include "platform/Desktop.h"
#include "platform/win32/Win32Dialog.h"
#include "showsaver/settings/ErrorReport.h"
#include "showsaver/settings/SaverConfigForm.h"
#include "showsaver/settings/SaverConfigRules.h"

namespace show {

class TWin32SaverConfig : private TConfigView {
 public:
  // Message boxes, the error reports included, go to boxes.
  explicit TWin32SaverConfig(TMessageBoxes& boxes = ScreenMessageBoxes());
  ~TWin32SaverConfig();
  TWin32SaverConfig(const TWin32SaverConfig&) = delete;
  TWin32SaverConfig& operator=(const TWin32SaverConfig&) = delete;

  // Makes the window with its controls, owned by owner (disabled until the
  // dialog closes; 0: none), and runs FormCreate; nothing is shown yet.
  // With skipTaskbar and no owner, a hidden tool window owns the dialog, so
  // that it has no task-bar button. mainWindow: closing the dialog ends the
  // message loop.
  ::HWND Create(TWindowId owner, bool skipTaskbar, bool mainWindow);
  // Shows the dialog with the focus on its first control.
  void Show();

  ::HWND Handle() const { return FForm; }
  // The control of that name ("btnOK", "CheckBox7", "Panel3"), or null.
  ::HWND FindComponent(const std::string& name) const;
  bool Closed() const { return FController.Closed(); }
  const std::string& FileName() const { return FController.File().FileName(); }
  const TSaverSettings& Settings() const { return FController.File().Settings(); }

  // The up-down's position, after taking the box's text when it is valid.
  int IntervalPosition();

  void FormCreate();
  void FormClose() override;
  void btnOKClick() { FController.btnOKClick(); }
  void btnCancelClick() { Close(); }
  // Runs FormClose once and destroys the window.
  void Close() { FController.Close(); }

 private:
  static LRESULT CALLBACK WndProc(::HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  LRESULT Handle(UINT msg, WPARAM wParam, LPARAM lParam);
  // The controls of the form's table, in its order.
  void BuildControls();
  ::HWND MakeControl(const TControlDesign& design, ::HWND parent, int id, HFONT font);
  void SetIntervalPosition(int value);
  bool Checked(const std::string& name) const;
  void SetChecked(const std::string& name, bool checked);
  // Runs a handler; an exception gets the standard error report.
  template <class F>
  void Guarded(F f);

  // TConfigView
  void ShowChoices(const TConfigChoices& choices) override;
  std::array<bool, kEffectCount> CheckedEffects() const override;
  TConfigChoices ReadChoices() override;
  void EndForm() override;

  TMessageBoxes& FBoxes;
  // The file's name, the dialog's copy of the record, and the handlers of
  // OK and Cancel.
  TConfigController FController;
  std::array<::HWND, kEffectCount> FEffectBoxes{};
  std::map<std::string, ::HWND> FComponents;
  TControlColors FColors;
  ::HWND FForm = nullptr;
  ::HWND FOwner = nullptr;       // the owner as a window, or null
  ::HWND FHiddenOwner = nullptr;  // the tool window that keeps it off the task bar
  ::HWND FFocus = nullptr;        // the focused control while the dialog is inactive
  int FPosition = 5;
  bool FMainWindow = false;
};

}  // namespace show
