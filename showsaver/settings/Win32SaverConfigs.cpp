#include "showsaver/settings/Win32SaverConfigs.h"

#include <commctrl.h>

#include <algorithm>

#include "platform/SysUtils.h"
#include "showsaver/host/SaverModes.h"
#include "showsaver/settings/SaverConfigLayout.h"
#include "showsaver/settings/Win32SettingsDialog.h"
#include "showsaver/showfiles/EffectNames.h"

namespace show {

namespace {

// Control identifiers; the buttons are IDOK and IDCANCEL, so that Enter and
// Esc press them.
enum : int {
  idInterval = 100,
  idUpDown,
  idImageSize,
  idSeqNor,
  idSeqRnd,
  idSoundOn,
  idSoundOff,
  idEditA,
  idEditB,
  idEditC,
  idCheckBox0 = 200,  // + k for CheckBox k
};

std::string WindowText1252(::HWND control) {
  const int n = GetWindowTextLengthW(control);
  std::wstring wide(static_cast<size_t>(n) + 1, L'\0');
  GetWindowTextW(control, wide.data(), n + 1);
  wide.resize(static_cast<size_t>(n));
  return Narrow1252(wide);
}

}  // namespace

TWin32SaverConfig::TWin32SaverConfig(TMessageBoxes& boxes) : FBoxes(boxes) {}

TWin32SaverConfig::~TWin32SaverConfig() {
  if (FForm && IsWindow(FForm)) {
    SetWindowLongPtrW(FForm, GWLP_USERDATA, 0);
    DestroyWindow(FForm);
  }
  if (FOwner && !FClosed) EnableWindow(FOwner, TRUE);
  if (FHiddenOwner) DestroyWindow(FHiddenOwner);
}

template <class F>
void TWin32SaverConfig::Guarded(F f) {
  try {
    f();
  } catch (const std::exception& e) {
    ShowException(FBoxes, e);
  }
}

::HWND TWin32SaverConfig::Create(bool skipTaskbar, bool mainWindow) {
  INITCOMMONCONTROLSEX icc{sizeof icc, ICC_UPDOWN_CLASS | ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&icc);
  FMainWindow = mainWindow;
  // CreateParams: SettingsParent owns the dialog and takes no input until
  // it closes.
  if (SettingsParent != 0) {
    FOwner = reinterpret_cast<::HWND>(static_cast<uintptr_t>(SettingsParent));
    EnableWindow(FOwner, FALSE);
  } else if (skipTaskbar) {
    FHiddenOwner = CreateWindowExW(WS_EX_TOOLWINDOW, L"STATIC", L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                   GetModuleHandleW(nullptr), nullptr);
  }
  FForm = CreateDialogFrame(L"ShowSaverConfig", WndProc, "Screen Saver Settings", kClientWidth, kClientHeight,
                            FOwner ? FOwner : FHiddenOwner, this);
  if (!FForm) return nullptr;
  BuildControls();
  FormCreate();
  return FForm;
}

void TWin32SaverConfig::Show() {
  ShowWindow(FForm, SW_SHOWNORMAL);
  UpdateWindow(FForm);
  SetForegroundWindow(FForm);
  if (::HWND first = GetNextDlgTabItem(FForm, nullptr, FALSE)) SetFocus(first);
}

// The controls in creation order. Within a panel that is also the tab order;
// the panels follow each other as created, and each small title panel is
// put on top of the group panel whose edge it covers.
void TWin32SaverConfig::BuildControls() {
  HFONT font = ArialFont(12, true);
  SendMessageW(FForm, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  auto add = [&](const char* name, ::HWND control) {
    FComponents[name] = control;
    return control;
  };
  auto panel = [&](const char* name, int x, int y, int w, int h, const char* caption = "") {
    return add(name, CreatePanel(FForm, x, y, w, h, caption, kPanelColor, font));
  };
  auto titlePanel = [&](const char* name, int x, int y, int w, int h, const char* caption) {
    ::HWND p = panel(name, x, y, w, h, caption);
    SetWindowPos(p, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    return p;
  };
  auto label = [&](const char* name, ::HWND parent, int x, int y, int w, int h, const char* caption) {
    return add(name, CreateLabel(parent, caption, x, y, w, h, font));
  };
  auto radio = [&](const char* name, ::HWND parent, int x, int y, int w, int h, const char* caption, int id,
                   bool first) {
    const DWORD style = BS_AUTORADIOBUTTON | (first ? WS_GROUP | WS_TABSTOP : 0);
    return add(name, CreateControl(parent, L"BUTTON", caption, style, x, y, w, h, id, font));
  };
  auto edit = [&](const char* name, ::HWND parent, int x, int y, int w, int h, int id) {
    ::HWND e = add(name, CreateControl(parent, L"EDIT", "", ES_AUTOHSCROLL | ES_READONLY | WS_TABSTOP, x, y, w, h,
                                       id, font, WS_EX_CLIENTEDGE));
    FColors.SetBackground(e, kEditColor);
    return e;
  };

  ::HWND p3 = panel("Panel3", 8, 16, 621, 45);
  label("Label4", p3, 336, 16, 49, 15, "Intervals");
  label("Label10", p3, 48, 16, 61, 15, "Image size");
  label("Label11", p3, 440, 16, 50, 15, "Seconds");
  ::HWND ud = add("udInterval", CreateControl(p3, UPDOWN_CLASSW, "", UDS_ARROWKEYS | UDS_NOTHOUSANDS, 421, 12, 15,
                                              23, idUpDown, font));
  ::HWND box = add("edtInterval", CreateControl(p3, L"EDIT", "5", ES_AUTOHSCROLL | WS_TABSTOP | WS_GROUP, 392, 12,
                                                29, 23, idInterval, font, WS_EX_CLIENTEDGE));
  // The up-down only steps: the dialog keeps the position and the box's text
  // (UDN_DELTAPOS below), so that typed text counts as it does elsewhere.
  SendMessageW(ud, UDM_SETBUDDY, reinterpret_cast<WPARAM>(box), 0);
  // Some up-downs widen themselves when they take a buddy: back to the
  // form's size.
  SetWindowPos(ud, nullptr, 421, 12, 15, 23, SWP_NOZORDER | SWP_NOACTIVATE);
  SendMessageW(ud, UDM_SETRANGE32, kIntervalMin, kIntervalMax);
  SetIntervalPosition(5);
  // A drop-down list with room below it for its two items.
  ::HWND cbo = add("cboImageSize", CreateControl(p3, L"COMBOBOX", "", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP,
                                                 120, 13, 149, 23 + 4 * 15, idImageSize, font));
  SendMessageW(cbo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"Original"));
  SendMessageW(cbo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"Fit to screen"));
  SendMessageW(cbo, CB_SETITEMHEIGHT, 0, 15);
  SendMessageW(cbo, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);  // nothing selected until the settings are shown

  titlePanel("Panel11", 20, 8, 161, 17, "Size && Intervals");

  ::HWND p4 = panel("Panel4", 8, 76, 301, 45);
  radio("rdoSeqNor", p4, 48, 16, 113, 17, "Normalize", idSeqNor, true);
  radio("rdoSeqRnd", p4, 168, 16, 113, 17, "Randomize", idSeqRnd, false);
  SetChecked("rdoSeqNor", true);

  titlePanel("Panel12", 20, 68, 277, 17, "Sequence (Check order to your screen saver.)");

  ::HWND p2 = panel("Panel2", 8, 128, 621, 105);
  for (int k = 1; k <= kEffectCount; ++k) {
    const std::string name = "CheckBox" + std::to_string(k);
    FComponents[name] = CreateControl(p2, L"BUTTON", EffectNames[k - 1], BS_AUTOCHECKBOX | WS_TABSTOP,
                                      kEffectColumns[(k - 1) / 4], kEffectRows[(k - 1) % 4], EffectBoxWidth(k), 17,
                                      idCheckBox0 + k, font);
  }

  ::HWND ps = panel("pnlSound", 312, 76, 317, 45);
  radio("rdoSoundOn", ps, 52, 16, 65, 17, "On", idSoundOn, true);
  radio("rdoSoundOff", ps, 168, 16, 73, 17, "Off", idSoundOff, false);
  SetChecked("rdoSoundOn", true);

  titlePanel("Panel6", 324, 68, 293, 17, "Sound (Check sound on/off to your screen saver.)");

  ::HWND p1 = panel("Panel1", 8, 240, 621, 97);
  label("Label2", p1, 80, 12, 23, 15, "URL");
  label("Label3", p1, 16, 40, 88, 15, "Company name");
  label("Label5", p1, 52, 68, 54, 15, "Copyright");
  edit("edtA", p1, 112, 8, 501, 23, idEditA);
  edit("edtB", p1, 112, 36, 501, 23, idEditB);
  edit("edtC", p1, 112, 64, 501, 23, idEditC);

  add("btnOK", CreateControl(FForm, L"BUTTON", "&OK", BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, 472, 344, 75, 25,
                             IDOK, font));
  add("btnCancel",
      CreateControl(FForm, L"BUTTON", "&Cancel", BS_PUSHBUTTON | WS_TABSTOP, 552, 344, 75, 25, IDCANCEL, font));
}

::HWND TWin32SaverConfig::FindComponent(const std::string& name) const {
  const auto it = FComponents.find(name);
  return it == FComponents.end() ? nullptr : it->second;
}

bool TWin32SaverConfig::Checked(const std::string& name) const {
  return SendMessageW(FindComponent(name), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void TWin32SaverConfig::SetChecked(const std::string& name, bool checked) {
  SendMessageW(FindComponent(name), BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

int TWin32SaverConfig::IntervalPosition() {
  FPosition = TypedInterval(WindowText1252(FindComponent("edtInterval")), FPosition);
  return FPosition;
}

void TWin32SaverConfig::SetIntervalPosition(int value) {
  FPosition = std::clamp(value, kIntervalMin, kIntervalMax);
  ::HWND box = FindComponent("edtInterval");
  const std::string text = std::to_string(FPosition);
  if (WindowText1252(box) != text) SetWindowTextW(box, Wide1252(text).c_str());
  SendMessageW(FindComponent("udInterval"), UDM_SETPOS32, 0, FPosition);
}

std::array<bool, kEffectCount> TWin32SaverConfig::CheckedEffects() const {
  std::array<bool, kEffectCount> effects{};
  for (int k = 0; k < kEffectCount; ++k) effects[k] = SendMessageW(FEffectBoxes[k], BM_GETCHECK, 0, 0) == BST_CHECKED;
  return effects;
}

void TWin32SaverConfig::FormCreate() {
  for (int k = 1; k <= kEffectCount; ++k) FEffectBoxes[k - 1] = FindComponent("CheckBox" + std::to_string(k));
  // FFile names the program's display path with ".epc".
  try {
    FFile.Load();
    const TConfigChoices c = ChoicesOf(FFile.Settings());
    SendMessageW(FindComponent("cboImageSize"), CB_SETCURSEL, static_cast<WPARAM>(c.ImageSize), 0);
    SetIntervalPosition(c.Interval);
    SetChecked("rdoSeqNor", c.Sequential);
    SetChecked("rdoSeqRnd", !c.Sequential);
    // A disabled panel keeps its buttons in sight, greyed, and takes no input.
    for (const char* name : {"pnlSound", "rdoSoundOn", "rdoSoundOff"})
      EnableWindow(FindComponent(name), c.SoundEnabled);
    SetChecked("rdoSoundOn", c.SoundOn);
    SetChecked("rdoSoundOff", !c.SoundOn);
    for (int k = 0; k < kEffectCount; ++k)
      SendMessageW(FEffectBoxes[k], BM_SETCHECK, c.Effects[k] ? BST_CHECKED : BST_UNCHECKED, 0);
    SetWindowTextW(FindComponent("edtA"), Wide1252(c.Url).c_str());
    SetWindowTextW(FindComponent("edtB"), Wide1252(c.Company).c_str());
    SetWindowTextW(FindComponent("edtC"), Wide1252(c.Copyright).c_str());
  } catch (const std::exception& e) {
    // The dialog still opens, with its design values.
    ShowException(FBoxes, e);
  }
}

void TWin32SaverConfig::btnOKClick() {
  if (NoEffectChecked(CheckedEffects())) {
    FBoxes.MessageBox(NoEffectMessage, NoEffectCaption, TMessageIcon::miNone);
    return;
  }
  TConfigChoices c;
  c.ImageSize = static_cast<int>(SendMessageW(FindComponent("cboImageSize"), CB_GETCURSEL, 0, 0));
  c.Interval = IntervalPosition();
  c.Sequential = Checked("rdoSeqNor");
  c.SoundOn = Checked("rdoSoundOn");
  c.Effects = CheckedEffects();
  StoreChoices(c, FFile.Settings());
  try {
    FFile.Save();
  } catch (const std::exception& e) {
    // The dialog stays open with the user's choices; the file is as it was.
    ShowException(FBoxes, e);
    return;
  }
  Close();
}

void TWin32SaverConfig::btnCancelClick() { Close(); }

void TWin32SaverConfig::Close() {
  if (FClosed) return;
  FormClose();
  FClosed = true;
  DestroyWindow(FForm);
}

// The owner takes input again and comes to the front, before the dialog
// goes, so that the system does not activate another window meanwhile.
void TWin32SaverConfig::FormClose() {
  if (!FOwner) return;
  EnableWindow(FOwner, TRUE);
  SetForegroundWindow(FOwner);
}

LRESULT CALLBACK TWin32SaverConfig::WndProc(::HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NCCREATE) {
    auto* self = static_cast<TWin32SaverConfig*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    self->FForm = hwnd;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<TWin32SaverConfig*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  return self ? self->Handle(msg, wParam, lParam) : DefWindowProcW(hwnd, msg, wParam, lParam);
}

LRESULT TWin32SaverConfig::Handle(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_COMMAND:
      if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == IDOK) {
        Guarded([this] { btnOKClick(); });
        return 0;
      }
      if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == IDCANCEL) {
        Guarded([this] { btnCancelClick(); });
        return 0;
      }
      break;
    case WM_NOTIFY: {
      const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
      if (hdr->code == UDN_DELTAPOS && hdr->idFrom == idUpDown) {
        const auto* ud = reinterpret_cast<const NMUPDOWN*>(lParam);
        const int delta = ud->iDelta > 0 ? 1 : ud->iDelta < 0 ? -1 : 0;
        Guarded([&] {
          SetIntervalPosition(IntervalPosition() + delta);
          SendMessageW(FindComponent("edtInterval"), EM_SETSEL, 0, -1);
        });
        return TRUE;  // the dialog has moved the position itself
      }
      break;
    }
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLOREDIT: {
      LRESULT brush;
      if (FColors.Answer(reinterpret_cast<::HWND>(lParam), reinterpret_cast<HDC>(wParam), &brush)) return brush;
      break;
    }
    case DM_GETDEFID:
      return DefaultButtonId(FForm);
    case WM_ACTIVATE:
      // The focused control comes back when the dialog is active again.
      if (LOWORD(wParam) == WA_INACTIVE) {
        FFocus = GetFocus();
      } else if (FFocus && IsWindow(FFocus)) {
        SetFocus(FFocus);
        return 0;
      }
      break;
    case WM_CLOSE:  // the close box, Alt+F4
      Guarded([this] { Close(); });
      return 0;
    case WM_DESTROY:
      if (FMainWindow) PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcW(FForm, msg, wParam, lParam);
}

void RunWin32SettingsDialog(bool skipTaskbar) {
  TWin32SaverConfig form;
  if (!form.Create(skipTaskbar, true)) return;
  form.Show();
  RunDialogLoop(form.Handle());
}

}  // namespace show
