// showsetup on Windows: the installer of a show, the stub that a show's
// NAME-setup.exe begins with (tools/showsetup/SetupPayload.h). It reads the
// show from its own file and installs it for the user (the default: no
// administrator rights, no question from the system) or for everyone.
//
// Usage (kUsage; /? shows it):
//   NAME-setup.exe                  the dialog "Install <display name>"
//   NAME-setup.exe /S [/allusers] [/select] [/replace] [/both]
//     /S         silent: no window; the exit code says how it went
//                (TSetupExitCode) and a failure is one line on stderr
//     /allusers  for everyone: into the Windows folder, the entry under
//                HKEY_LOCAL_MACHINE (needs administrator rights)
//     /select    makes the show the user's screen saver
//     /replace   replaces a show of the same name; without it a show of
//                the name is left as it is and the setup ends with code 3
//     /both      installs also while the show is installed the other way
//                (for the user beside a copy for everyone, or the other
//                way round); without it the setup ends with code 7. The
//                two entries' DisplayNames then end in " (just for me)"
//                and " (for everyone)".
// The dialog runs the program again with administrator rights for an
// installation for everyone, with the option /elevated: the installation
// only, its errors in a box, the screen saver chosen afterwards by the
// dialog's own process, so that the choice is the user's who ran the setup.
// The registry layer before the system's header, which makes the root key
// names macros.
#include "platform/Registry.h"
#include "tools/showsetup/SetupInstall.h"

#include <windows.h>
#include <shlobj.h>
// The registry layer's roots are meant below, not the system's handles.
#undef HKEY_CURRENT_USER
#undef HKEY_LOCAL_MACHINE

#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "platform/Files.h"
#include "platform/SysUtils.h"
#include "platform/win32/Utf16.h"
#include "platform/win32/Win32Dialog.h"
#include "platform/win32/Win32Rights.h"
#include "tools/showsetup/SetupPayload.h"

namespace show::setup {

namespace {

// The folder below the user's local application data that holds the shows
// installed for that user.
constexpr char kUserFolder[] = "\\Programs\\Screen Savers\\";

// What /? shows: short lines, so that a message box on a small screen
// breaks none of them (it would break "/both" after its '/').
constexpr char kUsage[] =
    "NAME-setup.exe [/S] [/allusers]\n"
    "    [/select] [/replace] [/both]\n"
    "\n"
    "Without options, a window asks how\n"
    "to install the show.\n"
    "\n"
    "/S  no window; the exit code says\n"
    "    how it went: 0 installed,\n"
    "    1 failed, 2 damaged, 3 a show of\n"
    "    the name is there, 4 an unknown\n"
    "    option, 5 no administrator rights,\n"
    "    7 installed the other way already\n"
    "/allusers  for everyone on this\n"
    "    computer (administrator rights)\n"
    "/select  makes it your screen saver\n"
    "/replace  replaces a show of the name\n"
    "/both  installs beside a copy for\n"
    "    everyone (or just for you)\n";

struct TOptions {
  bool Silent = false;
  bool AllUsers = false;
  bool Select = false;
  bool Replace = false;
  bool Both = false;
  bool Help = false;
  bool Elevated = false;  // the installation for everyone, for the dialog
};

// How a step went: the exit code and, unless it is seInstalled, what to tell.
struct TOutcome {
  int Code = seInstalled;
  std::string Message;
};

// Where a show goes: for the user %LOCALAPPDATA%\Programs\Screen Savers\,
// for everyone %WINDIR%\, whose screen savers the system lists for every
// user. Empty folder when the system names none.
TInstallPlace PlaceFor(bool allUsers) {
  wchar_t path[MAX_PATH];
  if (allUsers) {
    const UINT n = GetWindowsDirectoryW(path, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return {};
    return {Utf8(std::wstring(path, n)) + "\\", HKEY_LOCAL_MACHINE};
  }
  if (SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, path) != S_OK) return {};
  return {Utf8(path) + kUserFolder, HKEY_CURRENT_USER};
}

// The path the system starts the screen saver by: the short form, without
// blanks, where the drive keeps short names, since the saver's path is put
// into a command line as it is; else the path itself.
std::string ScreenSaverPath(const std::string& scr) {
  const std::wstring wide = Wide(scr);
  const DWORD n = GetShortPathNameW(wide.c_str(), nullptr, 0);
  if (n == 0) return scr;
  std::wstring shortPath(n, L'\0');
  const DWORD used = GetShortPathNameW(wide.c_str(), shortPath.data(), n);
  if (used == 0 || used >= n) return scr;
  shortPath.resize(used);
  return Utf8(shortPath);
}

// Makes the installed show the user's screen saver, as the system's
// settings page does.
TOutcome SelectScreenSaver(const std::string& scr) {
  TRegistry reg;
  reg.SetRootKey(HKEY_CURRENT_USER);
  const std::string key = "Control Panel/Desktop";
  if (!reg.OpenKey(key, true))
    return {seFailed, "The show is installed, but it is not the screen saver: " +
                          KeyLocation(HKEY_CURRENT_USER, key) + " cannot be opened."};
  try {
    reg.WriteString("SCRNSAVE.EXE", ScreenSaverPath(scr));
    reg.WriteString("ScreenSaveActive", "1");
  } catch (const Exception& e) {
    return {seFailed, "The show is installed, but it is not the screen saver: " + KeyLocation(HKEY_CURRENT_USER, key) +
                          ": " + e.what()};
  }
  SystemParametersInfoW(SPI_SETSCREENSAVEACTIVE, TRUE, nullptr, SPIF_SENDCHANGE);
  return {};
}

// The system's screen-saver settings, by a fixed command line.
void OpenScreenSaverSettings() {
  wchar_t system[MAX_PATH];
  const UINT n = GetSystemDirectoryW(system, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return;
  const std::wstring exe = std::wstring(system, n) + L"\\control.exe";
  std::wstring line = L"\"" + exe + L"\" desk.cpl,,@screensaver";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (CreateProcessW(exe.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
}

std::string DisplayName(const TSetupInfo& info) { return info.DisplayName.empty() ? info.Name : info.DisplayName; }

// Whether the show is installed the other way: for the user when this
// installation is for everyone, or for everyone when it is for the user.
// Both copies can live side by side, but the list of installed programs
// would show two entries of the same name.
bool OtherCopyInstalled(const TSetupPayload& setup, bool allUsers) {
  const TInstallPlace other = PlaceFor(!allUsers);
  return !other.Folder.empty() && ShowInstalled(setup.Info.Name, other);
}

// The sentence that says where the other copy is.
std::string OtherCopyText(const TSetupPayload& setup, bool allUsers) {
  const TInstallPlace other = PlaceFor(!allUsers);
  return "A show named \"" + setup.Info.Name + "\" is installed " + (allUsers ? "for you alone" : "for everyone") +
         " already, in " + other.Folder.substr(0, other.Folder.size() - 1) + ".";
}

// How the two entries are told apart in the list of installed programs.
std::string BothNames(const TSetupPayload& setup) {
  const std::string name = DisplayName(setup.Info);
  return "\"" + name + kJustForMeSuffix + "\" and \"" + name + kForEveryoneSuffix + "\"";
}

// The installation itself, in this process; ends with the path of NAME.scr
// in scr. Beside a copy installed the other way (otherCopy), both entries'
// DisplayNames say whom they are for: this one's always, the other's where
// this process may write it.
TOutcome Install(const TSetupPayload& setup, const TInstallPlace& place, bool replace, std::string* scr,
                 bool otherCopy) {
  if (place.Folder.empty()) return {seFailed, "The system names no folder to install the show into."};
  const bool allUsers = place.Root == HKEY_LOCAL_MACHINE;
  try {
    *scr = InstallShow(setup, place, replace,
                       otherCopy ? (allUsers ? kForEveryoneSuffix : kJustForMeSuffix) : std::string());
    if (otherCopy)
      MarkDisplayName(allUsers ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE, setup.Info.Name,
                      allUsers ? kJustForMeSuffix : kForEveryoneSuffix);
    return {};
  } catch (const EShowExists& e) {
    return {seShowExists, e.what()};
  } catch (const std::exception& e) {
    return {seFailed, e.what()};
  }
}

// The silent installation (and the one for the dialog with /elevated).
TOutcome InstallSilently(const TSetupPayload& setup, const TOptions& o) {
  const TInstallPlace place = PlaceFor(o.AllUsers);
  if (o.AllUsers && !place.Folder.empty() && !MayInstall(place))
    return {seNeedsAdministrator, "Installing for everyone (/allusers) needs administrator rights: run the setup "
                                  "from a prompt with them, or install without /allusers for you alone."};
  const bool otherCopy = OtherCopyInstalled(setup, o.AllUsers);
  if (otherCopy && !o.Both)
    return {seOtherCopy, OtherCopyText(setup, o.AllUsers) + " Add /both to install it " +
                             (o.AllUsers ? "for everyone" : "for you alone") + " as well (the list of programs " +
                             "then shows " + BothNames(setup) + "), or remove that copy first."};
  std::string scr;
  TOutcome outcome = Install(setup, place, o.Replace, &scr, otherCopy);
  if (outcome.Code == seShowExists) outcome.Message += " Add /replace to replace it.";
  if (outcome.Code == seInstalled && o.Select) outcome = SelectScreenSaver(scr);
  return outcome;
}

// The dialog TfrmSetup: what is installed, for whom, whether it becomes the
// screen saver, and Install and Cancel.
class TfrmSetup : public TOkCancelDialog {
 public:
  explicit TfrmSetup(const TSetupPayload& setup) : setup_(setup) {}
  HWND Create();
  // Shows the dialog with the focus on Install.
  void Show();
  int ExitCode() const { return exitCode_; }

 private:
  void OkClick() override { btnInstallClick(); }
  void CancelClick() override { btnCancelClick(); }
  void btnInstallClick();
  void btnCancelClick();
  void Tell(const std::string& text, UINT icon);
  void Close(int exitCode);

  const TSetupPayload& setup_;
  HWND rbAllUsers_ = nullptr;
  HWND cbSelect_ = nullptr;
  HWND btnInstall_ = nullptr;
  bool done_ = false;
  int exitCode_ = seCancelled;
};

HWND TfrmSetup::Create() {
  HWND form = CreateFrame(L"ShowSetupForm", "", 400, 178);
  if (!form) return nullptr;
  // The show's texts are UTF-8: set through the wide functions.
  const std::string title = "Install " + DisplayName(setup_.Info);
  SetWindowTextW(form, Wide(title).c_str());
  HFONT font = ArialFont(12, false);
  HFONT bold = ArialFont(13, true);
  SendMessageW(form, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  HWND heading = CreateControl(form, L"STATIC", "", SS_LEFT | SS_NOPREFIX | SS_ENDELLIPSIS, 12, 12, 376, 18, 0, bold);
  SetWindowTextW(heading, Wide(title).c_str());
  if (!setup_.Info.Publisher.empty()) {
    HWND by = CreateControl(form, L"STATIC", "", SS_LEFT | SS_NOPREFIX | SS_ENDELLIPSIS, 12, 32, 376, 16, 0, font);
    SetWindowTextW(by, Wide("by " + setup_.Info.Publisher).c_str());
  }
  HWND justMe = CreateControl(form, L"BUTTON", "&Just for me", BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 12, 58,
                              376, 18, 0, font);
  rbAllUsers_ = CreateControl(form, L"BUTTON", "For &everyone on this computer (needs administrator rights)",
                              BS_AUTORADIOBUTTON, 12, 78, 376, 18, 0, font);
  SendMessageW(justMe, BM_SETCHECK, BST_CHECKED, 0);
  cbSelect_ = CreateControl(form, L"BUTTON", "&Use it as my screen saver", BS_AUTOCHECKBOX | WS_GROUP | WS_TABSTOP,
                            12, 106, 376, 18, 0, font);
  SendMessageW(cbSelect_, BM_SETCHECK, BST_CHECKED, 0);
  // Enter presses Install (IDOK), Esc presses Cancel (IDCANCEL).
  btnInstall_ = CreateControl(form, L"BUTTON", "&Install", BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, 230, 142, 75,
                              25, IDOK, font);
  CreateControl(form, L"BUTTON", "Cancel", BS_PUSHBUTTON | WS_TABSTOP, 313, 142, 75, 25, IDCANCEL, font);
  return form;
}

void TfrmSetup::Show() { ShowDialog(Form(), btnInstall_); }

void TfrmSetup::Tell(const std::string& text, UINT icon) {
  MessageBoxW(Form(), Wide(text).c_str(), Wide("Install " + DisplayName(setup_.Info)).c_str(), MB_OK | icon);
}

void TfrmSetup::Close(int exitCode) {
  done_ = true;
  exitCode_ = exitCode;
  DestroyWindow(Form());
}

void TfrmSetup::btnInstallClick() {
  if (done_ || Busy()) return;
  const bool allUsers = SendMessageW(rbAllUsers_, BM_GETCHECK, 0, 0) == BST_CHECKED;
  const bool select = SendMessageW(cbSelect_, BM_GETCHECK, 0, 0) == BST_CHECKED;
  const std::string& name = setup_.Info.Name;
  const TInstallPlace place = PlaceFor(allUsers);
  bool replace = false;
  const std::wstring caption = Wide("Install " + DisplayName(setup_.Info));
  if (!place.Folder.empty() && ShowInstalled(name, place)) {
    const std::string folder = place.Folder.substr(0, place.Folder.size() - 1);  // without its last '\\'
    std::string question =
        "A show named \"" + name + "\" is installed in " + folder + " already.\nReplace it with this one?";
    // The settings dialog writes NAME.epc: the user's own choices go too.
    if (SettingsChanged(setup_, place))
      question += "\nThe settings you changed in its Settings dialog are replaced by this show's.";
    if (MessageBoxW(Form(), Wide(question).c_str(), caption.c_str(), MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) !=
        IDYES)
      return;  // back to the dialog
    replace = true;
  }
  const bool otherCopy = OtherCopyInstalled(setup_, allUsers);
  if (otherCopy) {
    const std::string question = OtherCopyText(setup_, allUsers) + "\nInstall it " +
                                 (allUsers ? "for everyone" : "for you alone") +
                                 " as well? The list of installed programs then shows both, as " +
                                 BothNames(setup_) + ".";
    if (MessageBoxW(Form(), Wide(question).c_str(), caption.c_str(), MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) !=
        IDYES)
      return;  // back to the dialog
  }
  SetBusy(true);
  TOutcome outcome;
  std::string scr;
  if (allUsers && !place.Folder.empty() && !MayInstall(place) && !IsElevated()) {
    // Only the installation runs with the rights; it tells its own errors.
    ShowWindow(Form(), SW_HIDE);
    bool declined = false;
    std::wstring options = L"/elevated /allusers";
    if (replace) options += L" /replace";
    if (otherCopy) options += L" /both";
    const int code = RunElevated(options, &declined);
    if (code < 0) {
      ShowWindow(Form(), SW_SHOW);
      SetBusy(false);
      Tell(declined ? "Nothing is installed: installing for everyone needs administrator rights. You can install "
                      "the show for you alone."
                    : "Nothing is installed: the setup could not be started with administrator rights.",
           MB_ICONWARNING);
      return;
    }
    if (code != seInstalled) return Close(code);
    scr = place.Folder + name + ".scr";
  } else {
    outcome = Install(setup_, place, replace, &scr, otherCopy);
    if (outcome.Code != seInstalled) {
      ShowWindow(Form(), SW_HIDE);
      Tell(outcome.Message, MB_ICONERROR);
      return Close(outcome.Code);
    }
  }
  ShowWindow(Form(), SW_HIDE);
  if (select) outcome = SelectScreenSaver(scr);
  if (outcome.Code != seInstalled) {
    Tell(outcome.Message, MB_ICONWARNING);
  } else {
    std::string done = "\"" + DisplayName(setup_.Info) + "\" is installed";
    if (select)
      done += " and is your screen saver now.\nThe screen saver settings open next: try it there.";
    else if (allUsers)
      done += ".\nThe screen saver settings open next: choose it there.";
    else  // the settings list a user's own saver only once it is chosen
      done += " in " + place.Folder.substr(0, place.Folder.size() - 1) + ".\nTo use it, right-click " + name +
              ".scr there and choose Install.";
    Tell(done, MB_ICONINFORMATION);
  }
  OpenScreenSaverSettings();
  Close(outcome.Code);
}

void TfrmSetup::btnCancelClick() {
  if (done_ || Busy()) return;
  Close(seCancelled);
}

bool ParseOptions(const std::vector<std::string>& args, TOptions& o, std::string& wrong) {
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string a = LowerCase(args[i]);
    if (a == "/s") o.Silent = true;
    else if (a == "/allusers") o.AllUsers = true;
    else if (a == "/select") o.Select = true;
    else if (a == "/replace") o.Replace = true;
    else if (a == "/both") o.Both = true;
    else if (a == "/?") o.Help = true;
    else if (a == "/elevated") o.Elevated = o.AllUsers = true;
    else if (wrong.empty()) wrong = args[i];
  }
  return wrong.empty();
}

// A failure said as the mode asks: one line on stderr when silent, a box
// otherwise.
int Fail(const TOptions& o, int code, const std::string& text) {
  if (o.Silent) {
    std::fprintf(stderr, "showsetup: %s\n", text.c_str());
    std::fflush(stderr);
  } else {
    MessageBoxW(nullptr, Wide(text).c_str(), L"Install Screen Saver", MB_OK | MB_ICONERROR);
  }
  return code;
}

int Run() {
  SetExeName(nullptr);  // the system's path of the program
  const std::vector<std::string> args = Utf8Arguments();
  TOptions o;
  std::string wrong;
  if (!ParseOptions(args, o, wrong)) {
    if (!o.Silent)  // the box shows the options one a line
      return Fail(o, seWrongArguments,
                  "Nothing installed: \"" + wrong + "\" is no option of the setup.\n\n" + kUsage);
    return Fail(o, seWrongArguments,
                "Nothing installed: \"" + wrong + "\" is no option of the setup; it takes /S, /allusers, /select, "
                "/replace and /both.");
  }
  if (o.Help) {
    if (o.Silent) {
      std::fputs(kUsage, stdout);
      std::fflush(stdout);
    } else {
      MessageBoxW(nullptr, Wide(kUsage).c_str(), L"Install Screen Saver", MB_OK | MB_ICONINFORMATION);
    }
    return seInstalled;
  }
  // The setup reads its own file, the stub with the show after it.
  std::vector<uint8_t> program;
  if (const int err = ReadWholeFile(ExeName(), program))
    return Fail(o, seFailed, ExeName() + ": cannot read the setup program: " + SysErrorMessage(err));
  TSetupPayload setup;
  try {
    setup = ReadSetupPayload(program);
  } catch (const ESetupDamaged& e) {
    return Fail(o, seDamaged, ExeName() + ": " + e.what());
  }
  if (o.Silent || o.Elevated) {
    const TOutcome outcome = InstallSilently(setup, o);
    return outcome.Code == seInstalled ? seInstalled : Fail(o, outcome.Code, outcome.Message);
  }
  TfrmSetup frmSetup(setup);
  HWND form = frmSetup.Create();
  if (!form) return seFailed;
  frmSetup.Show();
  RunDialogLoop(form);
  return frmSetup.ExitCode();
}

}  // namespace

}  // namespace show::setup

int main() {
  try {
    return show::setup::Run();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "showsetup: %s\n", e.what());
    return show::setup::seFailed;
  }
}
