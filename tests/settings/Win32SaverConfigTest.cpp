// The settings dialog's Windows form in-process: the cases both forms share,
// driven through the controls' own messages (which the panels pass on), the
// buttons as the dialog manager knows them, Tab and Shift+Tab, and its owner
// window. Needs a display: the Linux build runs it under Wine on a private X
// server (tests/wine).
#include "showsaver/settings/Win32SaverConfigs.h"

#include <gtest/gtest.h>

#include <commctrl.h>

#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/SysUtils.h"
#include "showsaver/settings/SaverConfigForm.h"
#include "tests/settings/RecordedBoxes.h"
#include "tests/settings/SaverConfigFormCases.h"
#include "tests/settings/TabStops.h"
#include "tests/support/TestSupport.h"

namespace show {
namespace {

namespace fs = std::filesystem;

using test::TPlace;
using test::TRecordedBoxes;

std::wstring WindowText(::HWND control) {
  wchar_t buffer[512] = {};
  GetWindowTextW(control, buffer, 512);
  return buffer;
}

std::string Utf8(const std::wstring& text) {
  const int size = static_cast<int>(text.size());
  const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), size, out.data(), n, nullptr, nullptr);
  return out;
}

// The Windows form for the shared cases.
class TWin32Form {
 public:
  explicit TWin32Form(TMessageBoxes& boxes) : form_(boxes) {
    if (!form_.Create(0, false, false)) throw std::runtime_error("the dialog's window was not made");
  }

  static void Prepare() {}
  static void SetReadOnly(const std::string& path, bool readOnly) {
    ASSERT_TRUE(SetFileAttributesA(path.c_str(), readOnly ? FILE_ATTRIBUTE_READONLY : FILE_ATTRIBUTE_NORMAL));
  }
  static constexpr const char* kMissingFileReason = nullptr;  // the system's words

  bool Closed() const { return form_.Closed(); }
  std::string FileName() const { return form_.FileName(); }
  int ImageSize() const { return static_cast<int>(SendMessageW(Find("cboImageSize"), CB_GETCURSEL, 0, 0)); }
  void SelectImageSize(int index) { SendMessageW(Find("cboImageSize"), CB_SETCURSEL, index, 0); }
  std::string IntervalText() const { return Utf8(WindowText(Find("edtInterval"))); }
  void TypeInterval(const std::string& text) {
    SetWindowTextW(Find("edtInterval"), std::wstring(text.begin(), text.end()).c_str());
  }
  // The up-down takes the arrow keys in its buddy (UDS_ARROWKEYS).
  void Arrow(int delta) { SendMessageW(Find("edtInterval"), WM_KEYDOWN, delta > 0 ? VK_UP : VK_DOWN, 0); }
  int Position() { return form_.IntervalPosition(); }
  bool Checked(const std::string& name) const { return SendMessageW(Find(name), BM_GETCHECK, 0, 0) == BST_CHECKED; }
  // A click on the control, as the mouse gives it.
  void SetChecked(const std::string& name, bool on) {
    if (Checked(name) != on) SendMessageW(Find(name), BM_CLICK, 0, 0);
  }
  bool TakesInput(const std::string& name) const { return IsWindowEnabled(Find(name)); }
  // Its own visibility: the dialog itself is not shown.
  bool Visible(const std::string& name) const { return GetWindowLongW(Find(name), GWL_STYLE) & WS_VISIBLE; }
  bool ReadOnly(const std::string& name) const { return GetWindowLongW(Find(name), GWL_STYLE) & ES_READONLY; }
  std::string Text(const std::string& name) const { return Utf8(WindowText(Find(name))); }
  void OK() { SendMessageW(Find("btnOK"), BM_CLICK, 0, 0); }
  void Cancel() { SendMessageW(Find("btnCancel"), BM_CLICK, 0, 0); }
  void CloseBox() { SendMessageW(form_.Handle(), WM_CLOSE, 0, 0); }
  bool WindowGone() const { return !IsWindow(form_.Handle()); }

  int ClientWidth() const { return Client().right; }
  int ClientHeight() const { return Client().bottom; }
  bool Exists(const std::string& name) const { return form_.FindComponent(name) != nullptr; }
  std::string Parent(const std::string& name) const {
    ::HWND parent = GetParent(Find(name));
    if (parent == form_.Handle()) return "";
    for (const TControlDesign& d : ConfigControls())
      if (form_.FindComponent(d.Name) == parent) return d.Name;
    return "(another window)";
  }
  TPlace Place(const std::string& name) const {
    RECT r;
    GetWindowRect(Find(name), &r);
    MapWindowPoints(nullptr, GetParent(Find(name)), reinterpret_cast<POINT*>(&r), 2);
    return {r.left, r.top, r.right - r.left, r.bottom - r.top};
  }
  // A label is as large as its text in the dialog font, at least.
  TPlace TextSize(const std::string& name) const {
    if (FindControlDesign(name)->Kind != TControlKind::ckLabel) return {0, 0, 0, 0};
    HDC dc = GetDC(form_.Handle());
    HGDIOBJ old = SelectObject(dc, ArialFont(12, true));
    const std::wstring text = WindowText(Find(name));
    SIZE size{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    SelectObject(dc, old);
    ReleaseDC(form_.Handle(), dc);
    return {0, 0, static_cast<int>(size.cx), static_cast<int>(size.cy)};
  }
  // The system gives a drop-down list the height of its font.
  bool SystemSetsHeight(const std::string& name) const {
    return FindControlDesign(name)->Kind == TControlKind::ckDropDownList;
  }
  std::string Caption(const std::string& name) const { return Utf8(WindowText(Find(name))); }
  // The dialog manager moves the focus in the order of the siblings.
  int ChildIndex(const std::string& name) const {
    int i = 0;
    for (::HWND w = GetWindow(GetParent(Find(name)), GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT), ++i)
      if (w == Find(name)) return i;
    return -1;
  }

 private:
  ::HWND Find(const std::string& name) const {
    ::HWND w = form_.FindComponent(name);
    if (!w) throw std::runtime_error("no control " + name);
    return w;
  }
  RECT Client() const {
    RECT client;
    GetClientRect(form_.Handle(), &client);
    return client;
  }
  mutable TWin32SaverConfig form_;
};

}  // namespace

namespace test {
INSTANTIATE_TYPED_TEST_SUITE_P(Win32, SaverConfigFormTest, ::testing::Types<TWin32Form>);
}  // namespace test

namespace {

class Win32SaverConfigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetExeName(dir.File("Show.scr").c_str());
    TSaverSettings s = ZeroSettings();
    std::memcpy(s.Name, "Show", 4);
    s.FitToScreen = 1;
    s.Interval = 7;
    s.Sequential = 0;
    s.Effects[1] = 1;
    s.Effects[17] = 4;
    s.HasSound = 1;
    s.SoundOn = 1;
    std::memcpy(s.Url, "http://example.org/caf\xE9", 23);
    std::memcpy(s.Company, "Company", 7);
    settings = s;
    SaveSettingsFile(Epc(), s);
  }

  std::string Epc() const { return dir.File("Show.epc"); }
  static void Click(::HWND control) { SendMessageW(control, BM_CLICK, 0, 0); }

  test::TempDir dir;
  TSaverSettings settings;
  TRecordedBoxes boxes;
};

// The buttons as the dialog manager knows them: Enter presses IDOK, Esc
// IDCANCEL.
TEST_F(Win32SaverConfigTest, OkAndCancelAreTheDialogsDefaultAndCancelButtons) {
  TWin32SaverConfig form(boxes);
  ASSERT_TRUE(form.Create(0, false, false));
  EXPECT_EQ(GetDlgCtrlID(form.FindComponent("btnOK")), IDOK);
  EXPECT_EQ(GetDlgCtrlID(form.FindComponent("btnCancel")), IDCANCEL);
  EXPECT_TRUE(GetWindowLongW(form.FindComponent("btnOK"), GWL_STYLE) & BS_DEFPUSHBUTTON);
}

// Tab and Shift+Tab as the dialog's message loop hands them to
// IsDialogMessage: a full round forwards from the first control and one
// backwards, control by control, in the form's tab order.
TEST_F(Win32SaverConfigTest, TabAndShiftTabGoRoundEveryControlInTabOrder) {
  auto pressTab = [](::HWND dialog, bool shift) {
    BYTE keys[256];
    GetKeyboardState(keys);
    keys[VK_SHIFT] = shift ? 0x80 : 0;
    SetKeyboardState(keys);
    MSG msg{GetFocus(), WM_KEYDOWN, VK_TAB, 0, 0, {}};
    EXPECT_TRUE(IsDialogMessageW(dialog, &msg));
    keys[VK_SHIFT] = 0;
    SetKeyboardState(keys);
  };
  for (const test::TTabCase& c : test::kTabCases) {
    SCOPED_TRACE(c.what);
    settings.HasSound = c.hasSound;
    settings.Sequential = c.sequential;
    settings.SoundOn = c.soundOn;
    SaveSettingsFile(Epc(), settings);
    TWin32SaverConfig form(boxes);
    ASSERT_TRUE(form.Create(0, false, false));
    form.Show();
    auto focused = [&] {
      for (const std::string& name : TabOrder())
        if (form.FindComponent(name) == GetFocus()) return name;
      return std::string(GetFocus() ? "(another window)" : "(none)");
    };
    const std::vector<std::string> stops = test::TabStops(c);
    const size_t n = stops.size();
    ASSERT_EQ(focused(), stops[0]);
    for (size_t i = 1; i <= n; ++i) {
      pressTab(form.Handle(), false);
      ASSERT_EQ(focused(), stops[i % n]) << "Tab number " << i;
    }
    for (size_t i = 1; i <= n; ++i) {
      pressTab(form.Handle(), true);
      ASSERT_EQ(focused(), stops[(n - i) % n]) << "Shift+Tab number " << i;
    }
  }
}

// A top-level window that stands in for the display settings' page.
::HWND MakeOwner() {
  return CreateWindowExW(0, L"STATIC", L"owner", WS_POPUP | WS_VISIBLE, 10, 10, 100, 100, nullptr, nullptr,
                         GetModuleHandleW(nullptr), nullptr);
}

TEST_F(Win32SaverConfigTest, TheOwnerIsDisabledWhileTheDialogIsOpenAndActivatedAfter) {
  ::HWND owner = MakeOwner();
  ASSERT_TRUE(owner);
  {
    TWin32SaverConfig form(boxes);
    ASSERT_TRUE(form.Create(static_cast<TWindowId>(reinterpret_cast<uintptr_t>(owner)), true, false));
    form.Show();
    EXPECT_EQ(GetWindow(form.Handle(), GW_OWNER), owner);
    EXPECT_FALSE(IsWindowEnabled(owner));
    Click(form.FindComponent("btnCancel"));
    EXPECT_TRUE(IsWindowEnabled(owner));
    EXPECT_EQ(GetForegroundWindow(), owner);
  }
  DestroyWindow(owner);

  // Without an owner, a program hidden from the task bar gives the dialog a
  // hidden tool window as its owner.
  TWin32SaverConfig form(boxes);
  ASSERT_TRUE(form.Create(0, true, false));
  ::HWND hidden = GetWindow(form.Handle(), GW_OWNER);
  ASSERT_TRUE(hidden);
  EXPECT_FALSE(IsWindowVisible(hidden));
  EXPECT_TRUE(GetWindowLongW(hidden, GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
  TWin32SaverConfig plain(boxes);
  ASSERT_TRUE(plain.Create(0, false, false));
  EXPECT_EQ(GetWindow(plain.Handle(), GW_OWNER), nullptr);
}

}  // namespace
}  // namespace show
