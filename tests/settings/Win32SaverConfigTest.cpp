// The settings dialog's Windows form in-process: its controls where the form
// puts them (labels as wide as their text in the dialog font), what it shows
// of the settings file, what OK and Cancel do with it, the message boxes, and
// its owner window. Needs a display: the Linux build runs it under Wine on a
// private X server (tests/wine).
#include "showsaver/settings/Win32SaverConfigs.h"

#include <gtest/gtest.h>

#include <commctrl.h>

#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/SysUtils.h"
#include "showsaver/host/SaverModes.h"
#include "showsaver/settings/SaverConfigLayout.h"
#include "tests/settings/RecordedBoxes.h"
#include "tests/settings/TabStops.h"
#include "tests/support/TestSupport.h"

namespace show {
namespace {

namespace fs = std::filesystem;

using test::TRecordedBoxes;

class Win32SaverConfigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetExeName(dir.File("Show.scr").c_str());
    SettingsParent = 0;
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
  void TearDown() override { SettingsParent = 0; }

  std::string Epc() const { return dir.File("Show.epc"); }
  TSaverSettings Saved() const {
    TSaverSettings s = ZeroSettings();
    LoadSettingsFile(Epc(), s);
    return s;
  }
  static void Click(::HWND control) { SendMessageW(control, BM_CLICK, 0, 0); }
  static bool IsChecked(::HWND control) { return SendMessageW(control, BM_GETCHECK, 0, 0) == BST_CHECKED; }
  static std::wstring Text(::HWND control) {
    wchar_t buffer[512] = {};
    GetWindowTextW(control, buffer, 512);
    return buffer;
  }
  static void SetText(::HWND control, const wchar_t* text) { SetWindowTextW(control, text); }

  test::TempDir dir;
  TSaverSettings settings;
  TRecordedBoxes boxes;
};

TEST_F(Win32SaverConfigTest, ControlsSitAtTheirPlacesInTheirParents) {
  TWin32SaverConfig form(boxes);
  ASSERT_TRUE(form.Create(false, false));
  RECT client;
  GetClientRect(form.Handle(), &client);
  EXPECT_EQ(client.right, 636);
  EXPECT_EQ(client.bottom, 374);
  const struct {
    const char* name;
    const char* parent;  // nullptr: the form
    int x, y, w, h;
    bool label;
  } places[] = {
      {"Panel3", nullptr, 8, 16, 621, 45, false},       {"Label4", "Panel3", 336, 16, 49, 15, true},
      {"Label10", "Panel3", 48, 16, 61, 15, true},      {"Label11", "Panel3", 440, 16, 50, 15, true},
      {"udInterval", "Panel3", 421, 12, 15, 23, false}, {"edtInterval", "Panel3", 392, 12, 29, 23, false},
      {"Panel11", nullptr, 20, 8, 161, 17, false},      {"Panel4", nullptr, 8, 76, 301, 45, false},
      {"rdoSeqNor", "Panel4", 48, 16, 113, 17, false},  {"rdoSeqRnd", "Panel4", 168, 16, 113, 17, false},
      {"Panel12", nullptr, 20, 68, 277, 17, false},     {"Panel2", nullptr, 8, 128, 621, 105, false},
      {"pnlSound", nullptr, 312, 76, 317, 45, false},   {"rdoSoundOn", "pnlSound", 52, 16, 65, 17, false},
      {"rdoSoundOff", "pnlSound", 168, 16, 73, 17, false}, {"Panel6", nullptr, 324, 68, 293, 17, false},
      {"Panel1", nullptr, 8, 240, 621, 97, false},      {"Label2", "Panel1", 80, 12, 23, 15, true},
      {"Label3", "Panel1", 16, 40, 88, 15, true},       {"Label5", "Panel1", 52, 68, 54, 15, true},
      {"edtA", "Panel1", 112, 8, 501, 23, false},       {"edtB", "Panel1", 112, 36, 501, 23, false},
      {"edtC", "Panel1", 112, 64, 501, 23, false},      {"btnOK", nullptr, 472, 344, 75, 25, false},
      {"btnCancel", nullptr, 552, 344, 75, 25, false},  {"CheckBox1", "Panel2", 8, 8, 97, 17, false},
      {"CheckBox6", "Panel2", 132, 32, 109, 17, false},  {"CheckBox8", "Panel2", 132, 80, 117, 17, false},
      {"CheckBox15", "Panel2", 380, 56, 105, 17, false}, {"CheckBox16", "Panel2", 380, 80, 105, 17, false},
      {"CheckBox20", "Panel2", 508, 80, 97, 17, false},
  };
  HDC dc = GetDC(form.Handle());
  HGDIOBJ old = SelectObject(dc, ArialFont(12, true));
  for (const auto& p : places) {
    ::HWND w = form.FindComponent(p.name);
    ASSERT_TRUE(w) << p.name;
    ::HWND parent = p.parent ? form.FindComponent(p.parent) : form.Handle();
    EXPECT_EQ(GetParent(w), parent) << p.name;
    RECT r;
    GetWindowRect(w, &r);
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    EXPECT_EQ(r.left, p.x) << p.name;
    EXPECT_EQ(r.top, p.y) << p.name;
    int w0 = p.w, h0 = p.h;
    if (p.label) {
      // A label is as large as its text in the dialog font, at least.
      const std::wstring text = Text(w);
      SIZE size{};
      GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
      w0 = std::max<int>(w0, size.cx);
      h0 = std::max<int>(h0, size.cy);
    }
    EXPECT_EQ(r.right - r.left, w0) << p.name;
    EXPECT_EQ(r.bottom - r.top, h0) << p.name;
  }
  SelectObject(dc, old);
  ReleaseDC(form.Handle(), dc);
  // Captions: the doubled ampersand and the effect names.
  EXPECT_EQ(Text(form.FindComponent("Panel11")), L"Size && Intervals");
  EXPECT_EQ(Text(form.FindComponent("CheckBox1")), L"Slide Left");
  EXPECT_EQ(Text(form.FindComponent("CheckBox20")), L"Blind Verti");
  EXPECT_EQ(GetDlgCtrlID(form.FindComponent("btnOK")), IDOK);
  EXPECT_EQ(GetDlgCtrlID(form.FindComponent("btnCancel")), IDCANCEL);
  EXPECT_TRUE(GetWindowLongW(form.FindComponent("btnOK"), GWL_STYLE) & BS_DEFPUSHBUTTON);
}

TEST_F(Win32SaverConfigTest, ShowsTheRecordAndOkStoresTheChangedControlsNormalised) {
  TWin32SaverConfig form(boxes);
  ASSERT_TRUE(form.Create(false, false));
  EXPECT_TRUE(boxes.boxes.empty());
  EXPECT_EQ(SendMessageW(form.FindComponent("cboImageSize"), CB_GETCURSEL, 0, 0), 1);
  EXPECT_EQ(Text(form.FindComponent("edtInterval")), L"7");
  EXPECT_TRUE(IsChecked(form.FindComponent("rdoSeqRnd")));
  EXPECT_FALSE(IsChecked(form.FindComponent("rdoSeqNor")));
  EXPECT_TRUE(IsChecked(form.FindComponent("rdoSoundOn")));
  EXPECT_TRUE(IsWindowEnabled(form.FindComponent("pnlSound")));
  for (int k = 1; k <= kEffectCount; ++k)
    EXPECT_EQ(IsChecked(form.FindComponent("CheckBox" + std::to_string(k))), k == 2 || k == 18) << k;
  EXPECT_EQ(Text(form.FindComponent("edtA")), L"http://example.org/caf\u00E9");
  EXPECT_EQ(Text(form.FindComponent("edtB")), L"Company");

  // Through the controls' own messages, which the panels pass on.
  Click(form.FindComponent("CheckBox2"));
  Click(form.FindComponent("CheckBox3"));
  Click(form.FindComponent("rdoSeqNor"));
  Click(form.FindComponent("rdoSoundOff"));
  SendMessageW(form.FindComponent("cboImageSize"), CB_SETCURSEL, 0, 0);
  SetText(form.FindComponent("edtInterval"), L" 12 ");
  Click(form.FindComponent("btnOK"));
  EXPECT_TRUE(form.Closed());
  EXPECT_TRUE(boxes.boxes.empty());
  TSaverSettings expected = settings;
  expected.FitToScreen = 0;
  expected.Interval = 12;
  expected.Sequential = 1;
  expected.SoundOn = 0;
  expected.Effects[1] = 0;
  expected.Effects[2] = 1;
  expected.Effects[17] = 1;
  const TSaverSettings saved = Saved();
  EXPECT_EQ(std::memcmp(&saved, &expected, sizeof saved), 0);
}

TEST_F(Win32SaverConfigTest, IntervalKeepsTheLastValidPositionAndArrowsStopAtTheEnds) {
  const struct {
    const wchar_t* typed;
    int arrows;  // + up, - down
    int stored;
  } cases[] = {{L"0", 0, 7}, {L"61", 0, 7}, {L"word", 0, 7}, {L"", 0, 7}, {L"60", 3, 60},
               {L"2", -5, 1}, {L"abc", 1, 8}, {L"30", -1, 29}};
  for (const auto& c : cases) {
    SaveSettingsFile(Epc(), settings);
    TWin32SaverConfig form(boxes);
    ASSERT_TRUE(form.Create(false, false));
    ::HWND box = form.FindComponent("edtInterval");
    SetText(box, c.typed);
    for (int i = 0; i < std::abs(c.arrows); ++i)
      SendMessageW(box, WM_KEYDOWN, c.arrows > 0 ? VK_UP : VK_DOWN, 0);
    form.btnOKClick();
    EXPECT_EQ(int32_t(Saved().Interval), c.stored) << c.typed << " " << c.arrows;
  }
}

TEST_F(Win32SaverConfigTest, WithoutSoundThePanelTakesNoInputAndOkKeepsSoundOn) {
  settings.HasSound = 0;
  settings.SoundOn = 1;
  SaveSettingsFile(Epc(), settings);
  TWin32SaverConfig form(boxes);
  ASSERT_TRUE(form.Create(false, false));
  for (const char* name : {"pnlSound", "rdoSoundOn", "rdoSoundOff"})
    EXPECT_FALSE(IsWindowEnabled(form.FindComponent(name))) << name;
  EXPECT_TRUE(IsChecked(form.FindComponent("rdoSoundOn")));
  form.btnOKClick();
  EXPECT_EQ(Saved().SoundOn, 1);
}

TEST_F(Win32SaverConfigTest, NoEffectCheckedShowsTheBoxAndKeepsTheFile) {
  TWin32SaverConfig form(boxes);
  ASSERT_TRUE(form.Create(false, false));
  Click(form.FindComponent("CheckBox2"));
  Click(form.FindComponent("CheckBox18"));
  const auto before = test::ReadFile(Epc());
  Click(form.FindComponent("btnOK"));
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].text, "You didn't check any transition effect!");
  EXPECT_EQ(boxes.boxes[0].caption, "Oops!");
  EXPECT_EQ(boxes.boxes[0].icon, TMessageIcon::miNone);
  EXPECT_FALSE(form.Closed());
  EXPECT_EQ(test::ReadFile(Epc()), before);
  Click(form.FindComponent("CheckBox17"));
  Click(form.FindComponent("btnOK"));
  EXPECT_TRUE(form.Closed());
  EXPECT_EQ(Saved().Effects[16], 1);
}

TEST_F(Win32SaverConfigTest, CancelAndTheCloseBoxLeaveTheFile) {
  const auto before = test::ReadFile(Epc());
  for (int way = 0; way < 2; ++way) {
    TWin32SaverConfig form(boxes);
    ASSERT_TRUE(form.Create(false, false));
    Click(form.FindComponent("CheckBox5"));
    if (way == 0)
      Click(form.FindComponent("btnCancel"));
    else
      SendMessageW(form.Handle(), WM_CLOSE, 0, 0);
    EXPECT_TRUE(form.Closed()) << way;
    EXPECT_FALSE(IsWindow(form.Handle())) << way;
    EXPECT_EQ(test::ReadFile(Epc()), before) << way;
  }
}

TEST_F(Win32SaverConfigTest, AMissingFileIsReportedTheDesignValuesShowAndOkWritesANewFile) {
  fs::remove(Epc());
  SetExeName(dir.File("Other.scr").c_str());
  TWin32SaverConfig form(boxes);
  ASSERT_TRUE(form.Create(false, false));
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].caption, "Other");
  EXPECT_EQ(boxes.boxes[0].icon, TMessageIcon::miError);
  EXPECT_EQ(boxes.boxes[0].text.rfind("Cannot open file \"" + form.FileName() + "\". ", 0), 0u) << boxes.boxes[0].text;
  EXPECT_EQ(SendMessageW(form.FindComponent("cboImageSize"), CB_GETCURSEL, 0, 0), CB_ERR);
  EXPECT_EQ(Text(form.FindComponent("edtInterval")), L"5");
  EXPECT_TRUE(IsChecked(form.FindComponent("rdoSeqNor")));
  EXPECT_TRUE(IsChecked(form.FindComponent("rdoSoundOn")));
  Click(form.FindComponent("CheckBox4"));
  Click(form.FindComponent("btnOK"));
  EXPECT_TRUE(form.Closed());
  TSaverSettings expected = ZeroSettings();
  expected.Interval = 5;
  expected.Sequential = 1;
  expected.SoundOn = 1;
  expected.Effects[3] = 1;
  TSaverSettings saved = ZeroSettings();
  LoadSettingsFile(dir.File("Other.epc"), saved);
  EXPECT_EQ(std::memcmp(&saved, &expected, sizeof saved), 0);
}

TEST_F(Win32SaverConfigTest, AnUnreadableFileIsNotReplacedAndAFailedSaveKeepsTheDialogOpen) {
  {
    fs::remove(Epc());
    fs::create_directory(Epc());
    TWin32SaverConfig form(boxes);
    ASSERT_TRUE(form.Create(false, false));
    Click(form.FindComponent("CheckBox1"));
    Click(form.FindComponent("btnOK"));
    ASSERT_EQ(boxes.boxes.size(), 2u);
    EXPECT_NE(boxes.boxes[1].text.find("could not be read"), std::string::npos) << boxes.boxes[1].text;
    EXPECT_FALSE(form.Closed());
    EXPECT_TRUE(fs::is_directory(Epc()));
    fs::remove(Epc());
  }
  boxes.boxes.clear();
  SaveSettingsFile(Epc(), settings);
  SetFileAttributesA(Epc().c_str(), FILE_ATTRIBUTE_READONLY);
  TWin32SaverConfig form(boxes);
  ASSERT_TRUE(form.Create(false, false));
  Click(form.FindComponent("CheckBox1"));
  Click(form.FindComponent("btnOK"));
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].text.rfind("Cannot create file \"", 0), 0u) << boxes.boxes[0].text;
  EXPECT_FALSE(form.Closed());
  SetFileAttributesA(Epc().c_str(), FILE_ATTRIBUTE_NORMAL);
  Click(form.FindComponent("btnOK"));
  EXPECT_TRUE(form.Closed());
  EXPECT_EQ(Saved().Effects[0], 1);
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
    ASSERT_TRUE(form.Create(false, false));
    form.Show();
    auto focused = [&] {
      for (const char* name : kTabOrder)
        if (form.FindComponent(name) == GetFocus()) return std::string(name);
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
  SettingsParent = static_cast<HWND>(reinterpret_cast<uintptr_t>(owner));
  {
    TWin32SaverConfig form(boxes);
    ASSERT_TRUE(form.Create(true, false));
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
  SettingsParent = 0;
  TWin32SaverConfig form(boxes);
  ASSERT_TRUE(form.Create(true, false));
  ::HWND hidden = GetWindow(form.Handle(), GW_OWNER);
  ASSERT_TRUE(hidden);
  EXPECT_FALSE(IsWindowVisible(hidden));
  EXPECT_TRUE(GetWindowLongW(hidden, GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
  TWin32SaverConfig plain(boxes);
  ASSERT_TRUE(plain.Create(false, false));
  EXPECT_EQ(GetWindow(plain.Handle(), GW_OWNER), nullptr);
}

}  // namespace
}  // namespace show
