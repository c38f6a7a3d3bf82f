#include "showsaver/settings/Win32SaverConfigs.h"

#include <commctrl.h>

#include <algorithm>

#include "platform/SysUtils.h"
#include "showsaver/settings/SaverConfigForm.h"
#include "showsaver/settings/Win32SettingsDialog.h"

namespace show {

namespace {

std::string WindowText1252(::HWND control) {
  const int n = GetWindowTextLengthW(control);
  std::wstring wide(static_cast<size_t>(n) + 1, L'\0');
  GetWindowTextW(control, wide.data(), n + 1);
  wide.resize(static_cast<size_t>(n));
  return Narrow1252(wide);
}

// Control identifiers: the buttons are IDOK and IDCANCEL, so that Enter and
// Esc press them; the others count from here in the table's order.
constexpr int kFirstControlId = 100;

}  // namespace

TWin32SaverConfig::TWin32SaverConfig(TMessageBoxes& boxes) : FBoxes(boxes), FController(*this, boxes) {}

TWin32SaverConfig::~TWin32SaverConfig() {
  if (FForm && IsWindow(FForm)) {
    SetWindowLongPtrW(FForm, GWLP_USERDATA, 0);
    DestroyWindow(FForm);
  }
  if (FOwner && !Closed()) EnableWindow(FOwner, TRUE);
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

::HWND TWin32SaverConfig::Create(TWindowId owner, bool skipTaskbar, bool mainWindow) {
  INITCOMMONCONTROLSEX icc{sizeof icc, ICC_UPDOWN_CLASS | ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&icc);
  FMainWindow = mainWindow;
  // CreateParams: the owner owns the dialog and takes no input until it
  // closes.
  if (owner != 0) {
    FOwner = reinterpret_cast<::HWND>(static_cast<uintptr_t>(owner));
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

void TWin32SaverConfig::Show() { ShowDialog(FForm, nullptr); }

// The standard control of the design in parent, with the font. A group
// begins at the first control of a panel that takes the focus; Tab stops
// once in a group of radio buttons, at the checked one.
::HWND TWin32SaverConfig::MakeControl(const TControlDesign& d, ::HWND parent, int id, HFONT font) {
  const int x = d.Left, y = d.Top, w = d.Width, h = d.Height;
  const DWORD group = StartsGroup(d) ? WS_GROUP : 0;
  const DWORD tabStop = d.TakesFocus() && (d.Kind != TControlKind::ckRadioButton || group) ? WS_TABSTOP : 0;
  const DWORD keys = tabStop | group;
  switch (d.Kind) {
    case TControlKind::ckPanel: return CreatePanel(parent, x, y, w, h, d.Caption, kPanelColor, font);
    case TControlKind::ckLabel: return CreateLabel(parent, d.Caption, x, y, w, h, font);
    case TControlKind::ckUpDown:
      return CreateControl(parent, UPDOWN_CLASSW, "", UDS_ARROWKEYS | UDS_NOTHOUSANDS, x, y, w, h, id, font);
    case TControlKind::ckEdit: {
      const DWORD readOnly = d.Options & coReadOnly ? ES_READONLY : 0;
      ::HWND e = CreateControl(parent, L"EDIT", d.Caption, ES_AUTOHSCROLL | readOnly | keys, x, y, w, h, id, font,
                               WS_EX_CLIENTEDGE);
      if (readOnly) FColors.SetBackground(e, kEditColor);
      return e;
    }
    case TControlKind::ckDropDownList: {
      // With room below it for its items.
      ::HWND c = CreateControl(parent, L"COMBOBOX", "", CBS_DROPDOWNLIST | WS_VSCROLL | keys, x, y, w, h + 4 * 15,
                               id, font);
      for (const char* item : kImageSizeItems)
        SendMessageW(c, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Wide1252(item).c_str()));
      SendMessageW(c, CB_SETITEMHEIGHT, 0, DialogScaled(15));
      return c;
    }
    case TControlKind::ckRadioButton:
      return CreateControl(parent, L"BUTTON", d.Caption, BS_AUTORADIOBUTTON | keys, x, y, w, h, id, font);
    case TControlKind::ckCheckBox:
      return CreateControl(parent, L"BUTTON", d.Caption, BS_AUTOCHECKBOX | keys, x, y, w, h, id, font);
    case TControlKind::ckPushButton: {
      const bool isDefault = d.Options & coDefault;
      const int buttonId = isDefault ? IDOK : d.Options & coCancel ? IDCANCEL : id;
      return CreateControl(parent, L"BUTTON", d.Caption, (isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON) | keys, x, y,
                           w, h, buttonId, font);
    }
  }
  return nullptr;
}

// The dialog's tab order is its controls' order among their siblings, which
// is the table's creation order. A new window goes below its earlier
// siblings, so a control that lies over an earlier one is brought on top.
void TWin32SaverConfig::BuildControls() {
  HFONT font = ArialFont(12, true);
  SendMessageW(FForm, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  int id = kFirstControlId;
  for (const TControlDesign& d : ConfigControls()) {
    ::HWND c = MakeControl(d, d.Parent ? FindComponent(d.Parent) : FForm, id++, font);
    if (LiesOverAnEarlierControl(d)) SetWindowPos(c, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    FComponents[d.Name] = c;
  }
  for (const TControlDesign& d : ConfigControls()) {
    if (!d.Buddy) continue;
    ::HWND ud = FindComponent(d.Name);
    // The up-down only steps: the dialog keeps the position and the box's
    // text (UDN_DELTAPOS below), so that typed text counts as it does
    // elsewhere.
    SendMessageW(ud, UDM_SETBUDDY, reinterpret_cast<WPARAM>(FindComponent(d.Buddy)), 0);
    // Some up-downs widen themselves when they take a buddy: back to the
    // form's size.
    SetWindowPos(ud, nullptr, DialogScaled(d.Left), DialogScaled(d.Top), DialogScaled(d.Width), DialogScaled(d.Height),
                 SWP_NOZORDER | SWP_NOACTIVATE);
    SendMessageW(ud, UDM_SETRANGE32, kIntervalMin, kIntervalMax);
  }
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
  ShowChoices(TConfigChoices{});  // the design values, kept when the file cannot be read
  // The controller's file names the program's display path with ".epc".
  FController.LoadAndShow();
}

void TWin32SaverConfig::ShowChoices(const TConfigChoices& c) {
  SendMessageW(FindComponent("cboImageSize"), CB_SETCURSEL, static_cast<WPARAM>(c.ImageSize), 0);
  SetIntervalPosition(c.Interval);
  SetChecked("rdoSeqNor", c.Sequential);
  SetChecked("rdoSeqRnd", !c.Sequential);
  // A disabled panel keeps its buttons in sight, greyed, and takes no input.
  for (const char* name : {"pnlSound", "rdoSoundOn", "rdoSoundOff"}) EnableWindow(FindComponent(name), c.SoundEnabled);
  SetChecked("rdoSoundOn", c.SoundOn);
  SetChecked("rdoSoundOff", !c.SoundOn);
  for (int k = 0; k < kEffectCount; ++k)
    SendMessageW(FEffectBoxes[k], BM_SETCHECK, c.Effects[k] ? BST_CHECKED : BST_UNCHECKED, 0);
  SetWindowTextW(FindComponent("edtA"), Wide1252(c.Url).c_str());
  SetWindowTextW(FindComponent("edtB"), Wide1252(c.Company).c_str());
  SetWindowTextW(FindComponent("edtC"), Wide1252(c.Copyright).c_str());
}

TConfigChoices TWin32SaverConfig::ReadChoices() {
  TConfigChoices c;
  c.ImageSize = static_cast<int>(SendMessageW(FindComponent("cboImageSize"), CB_GETCURSEL, 0, 0));
  c.Interval = IntervalPosition();
  c.Sequential = Checked("rdoSeqNor");
  c.SoundOn = Checked("rdoSoundOn");
  c.Effects = CheckedEffects();
  return c;
}

// The owner takes input again and comes to the front, before the dialog
// goes, so that the system does not activate another window meanwhile.
void TWin32SaverConfig::FormClose() {
  if (!FOwner) return;
  EnableWindow(FOwner, TRUE);
  SetForegroundWindow(FOwner);
}

void TWin32SaverConfig::EndForm() { DestroyWindow(FForm); }

LRESULT CALLBACK TWin32SaverConfig::WndProc(::HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return ObjectWndProc<TWin32SaverConfig, &TWin32SaverConfig::FForm, &TWin32SaverConfig::Handle>(hwnd, msg, wParam,
                                                                                                 lParam);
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
      if (hdr->code == UDN_DELTAPOS && hdr->hwndFrom == FindComponent("udInterval")) {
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

void RunWin32SettingsDialog(TWindowId owner, bool skipTaskbar) {
  TWin32SaverConfig form;
  if (!form.Create(owner, skipTaskbar, true)) return;
  form.Show();
  RunDialogLoop(form.Handle());
}

}  // namespace show
