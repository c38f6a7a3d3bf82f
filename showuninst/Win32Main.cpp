// showuninst on Windows: the confirmation dialog and the program's entry.
// Usage: showuninst.exe <show name>
// The entry's key names before the system's header, which makes them macros.
#include "showuninst/BaInstall.h"

#include <windows.h>
// The registry layer's roots are meant below, not the system's handles.
#undef HKEY_CURRENT_USER
#undef HKEY_LOCAL_MACHINE

#include <cstdio>
#include <exception>
#include <optional>
#include <string>

#include "platform/Files.h"
#include "platform/Graphics.h"
#include "platform/SysUtils.h"
#include "platform/win32/Utf16.h"
#include "platform/win32/Win32Dialog.h"
#include "platform/win32/Win32Rights.h"
#include "showsaver/showfiles/UninstallEntry.h"
#include "showuninst/ConfirmForm.h"
#include "showuninst/RemoveShow.h"
#include "showuninst/Win32SaverChoice.h"

namespace show {

namespace {

// The title of the program, and the caption of its error messages.
constexpr char kAppTitle[] = "Uninstall Screen Saver";

// A running program's file cannot be deleted: the uninstaller's own file
// moves out of the show's folder instead.
int DeleteShowFileOrSelf(const std::string& path) {
  return SameFileName(path, ExeName()) ? RemoveOwnProgram(path) : DeleteShowFile(path);
}

// The user's choice of screen saver when it names the show's program file
// (NAME.scr beside the program), looked at while the file is there.
std::optional<std::string> ChoiceOfThisShow() {
  if (ParamCount() != 1 || !IsSafeShowName(ParamStr(1))) return std::nullopt;
  const std::string scr = ExtractFilePath(ExeName()) + ParamStr(1) + ".scr";
  const std::optional<std::string> chosen = ChosenSaver();
  if (!chosen || !FileExists(scr) || !NamesProgram(*chosen, scr)) return std::nullopt;
  return chosen;
}

// Once the show's program file is gone, a choice that named it names
// nothing: the user has no screen saver, as after choosing "(None)".
void ForgetChoiceOfRemovedShow(const std::optional<std::string>& chosen) {
  if (chosen && !FileExists(ExtractFilePath(ExeName()) + ParamStr(1) + ".scr")) ForgetChosenSaver(*chosen);
}

// An entry under HKEY_LOCAL_MACHINE that this process may not remove, with
// the files beside it: the program runs again with administrator rights and
// the same arguments (the system asks the user), and ends with its code.
// False when no such run was needed or it did not start (declined: the
// user's answer was no); this process then goes on and reports what stays.
bool RanWithMoreRights(int* exitCode, bool* declined) {
  *declined = false;
  if (ParamCount() != 1 || !IsSafeShowName(ParamStr(1)) || IsElevated() ||
      !RemovalNeedsMoreRights(ParamStr(1), ExtractFilePath(ExeName())))
    return false;
  *exitCode = RunElevated(OwnArguments(), declined);
  return *exitCode >= 0;
}

// Which copy of the show this dialog removes, when it is installed both for
// the user and for everyone: the list of installed programs then holds two
// entries of the name (told apart by their DisplayNames), and both lead to
// this dialog. Empty otherwise.
std::string WhichCopy() {
  if (ParamCount() != 1 || !IsSafeShowName(ParamStr(1)) || !UninstallEntryExists(ParamStr(1))) return {};
  const std::string key = std::string(UninstallKey) + ParamStr(1);
  TRegistry user, machine;
  user.SetRootKey(HKEY_CURRENT_USER);
  machine.SetRootKey(HKEY_LOCAL_MACHINE);
  if (!user.KeyExists(key) || !machine.KeyExists(key)) return {};
  return UninstallEntryRoot(ParamStr(1)) == HKEY_LOCAL_MACHINE ? "This is the copy for everyone."
                                                               : "This is the copy just for you.";
}

// The dialog TfrmMain: a panel with the program's name, the question, and
// OK and Cancel; for a show installed both for the user and for everyone,
// a line under the question says which copy goes.
class TfrmMain : public TOkCancelDialog {
 public:
  HWND Create();
  // Shows the dialog with the focus on OK, the first control that takes it.
  void Show();
  // The program's exit code once the dialog is closed: 0 after Cancel or a
  // complete removal, else TRemovalReport::ExitCode (1 when the removal
  // failed with an error).
  int ExitCode() const { return exitCode_; }

 private:
  void OkClick() override { btnOKClick(); }
  void CancelClick() override { btnCancelClick(); }
  void btnOKClick();
  void btnCancelClick();

  HWND btnOK_ = nullptr;
  bool done_ = false;
  int exitCode_ = 0;
};

// The controls of ConfirmControls, the panel's labels in the panel. Enter
// presses OK (IDOK), Esc presses Cancel (IDCANCEL).
HWND TfrmMain::Create() {
  const std::string which = WhichCopy();
  const bool whichCopy = !which.empty();
  HWND form = CreateFrame(L"ShowUninstForm", kConfirmCaption, kConfirmWidth,
                          kConfirmHeight + (whichCopy ? kWhichCopyHeight : 0));
  if (!form) return nullptr;
  HFONT font = ArialFont(12, true);
  SendMessageW(form, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  HWND panel = nullptr;
  for (const TConfirmControl& c : ConfirmControls()) {
    HWND parent = c.InPanel ? panel : form;
    const int x = c.Left, y = ConfirmTop(c, whichCopy), w = c.Width, h = c.Height;
    switch (c.Kind) {
      case TConfirmKind::ckPanel:
        panel = CreatePanel(parent, x, y, w, h, c.Caption, kPanelColor, font);
        break;
      case TConfirmKind::ckWhichCopy:
      case TConfirmKind::ckLabel: {
        if (c.Kind == TConfirmKind::ckWhichCopy && !whichCopy) break;
        const std::string text = c.Caption ? c.Caption : which;
        Colors().SetText(CreateLabel(parent, text, x, y, w, h, ArialFont(c.FontSize, true)), c.Color);
        break;
      }
      case TConfirmKind::ckOKButton:
        btnOK_ = CreateControl(parent, L"BUTTON", c.Caption, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, x, y, w, h,
                               IDOK, font);
        break;
      case TConfirmKind::ckCancelButton:
        CreateControl(parent, L"BUTTON", c.Caption, BS_PUSHBUTTON | WS_TABSTOP, x, y, w, h, IDCANCEL, font);
        break;
    }
  }
  return form;
}

void TfrmMain::Show() { ShowDialog(Form(), btnOK_); }

void TfrmMain::btnOKClick() {
  if (done_) return;
  done_ = true;
  // Neither button can be pressed again; the hourglass stays until the end.
  SetBusy(true);
  const std::optional<std::string> chosen = ChoiceOfThisShow();
  const TRemovalAnswer answer = RemoveShowAndAnswer(DeleteShowFileOrSelf);
  ForgetChoiceOfRemovedShow(chosen);
  exitCode_ = answer.ExitCode;
  // The last show's folder goes with it when nothing else lies there.
  if (exitCode_ == 0) RemoveFolderWhenEmpty(ExtractFilePath(ExeName()));
  const std::string& text = answer.Text;
  // What could not be removed is said before the dialog goes: its going ends
  // the message loop, and with it any box still open.
  if (!text.empty()) {
    std::fprintf(stderr, "showuninst: %s\n", text.c_str());
    std::fflush(stderr);
    ShowWindow(Form(), SW_HIDE);
    MessageBoxW(nullptr, Wide(text).c_str(), Wide(kAppTitle).c_str(), MB_OK | MB_ICONWARNING);
  }
  DestroyWindow(Form());
}

void TfrmMain::btnCancelClick() {
  if (done_) return;
  done_ = true;
  DestroyWindow(Form());
}

}  // namespace

}  // namespace show

// The arguments from the system's wide command line, in UTF-8: the C
// runtime's argv would lose a show name outside the ANSI code page.
int main() {
  show::SetExeName(nullptr);  // the system's path of the program
  show::SetCommandLine(show::Utf8Arguments());
  // Arguments that name no show (a name with a blank not quoted) are said
  // at once: the user is not asked to confirm a removal that cannot be.
  const show::TRemovalReport arguments = show::CheckShowArguments();
  if (arguments.Outcome != show::TRemovalReport::roRemoved) {
    std::fprintf(stderr, "showuninst: %s\n", arguments.Text().c_str());
    std::fflush(stderr);
    MessageBoxW(nullptr, show::Wide(arguments.Text()).c_str(), L"Uninstall Screen Saver", MB_OK | MB_ICONWARNING);
    return arguments.ExitCode();
  }
  int elevatedCode = 0;
  bool declined = false;
  // The run with more rights may be another account's, with its own
  // choice: this user's is seen to here.
  const std::optional<std::string> chosen = show::ChoiceOfThisShow();
  if (show::RanWithMoreRights(&elevatedCode, &declined)) {
    show::ForgetChoiceOfRemovedShow(chosen);
    return elevatedCode;
  }
  if (declined) {
    // Nothing was removed, as for a name with no show.
    MessageBoxW(nullptr,
                L"Nothing removed: the show is installed for everyone, and removing it needs administrator rights.",
                L"Uninstall Screen Saver", MB_OK | MB_ICONWARNING);
    return 2;
  }
  show::TfrmMain frmMain;
  HWND form = frmMain.Create();
  if (!form) return 1;
  frmMain.Show();
  show::RunDialogLoop(form);
  return frmMain.ExitCode();
}
