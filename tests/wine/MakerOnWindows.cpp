// showmaker's window in-process as a Windows program, run under Wine by
// test_wine_showmaker (ShowmakerWineTest.cpp), which prepares the case and
// compares what is built here with what showpack.exe and the Linux showpack
// build from the same description. SHOW_MAKER_CASE names the case's folder:
// it holds Été.json (its pictures in Фото\), and the show is built into
// "Готово Ελλάδα" beside it. Paths outside the ANSI code page go through
// every step: the description, its pictures and the folder built into.
// When the folder holds "built", the window stays up until "seen" appears
// there too (the Linux side takes its screenshot in between).
#include <FL/Fl.H>
#include <FL/Fl_Tabs.H>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/Files.h"
#include "platform/SysUtils.h"
#include "platform/win32/Utf16.h"
#include "tools/showmaker/MakerWindow.h"
#include "tools/showpack/ShowSystem.h"

namespace show {
namespace {

namespace fs = std::filesystem;
using maker::TMakerWindow;

std::string Env(const wchar_t* name) {
  const wchar_t* value = _wgetenv(name);
  return value ? Utf8(value) : "";
}

template <class F>
bool Pump(F done, int seconds) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (!done() && std::chrono::steady_clock::now() < until) Fl::wait(0.02);
  Fl::wait(0.05);
  return done();
}

bool Exists(const std::string& path) {
  std::error_code ec;
  return fs::exists(pack::PathOf(path), ec);
}

TEST(MakerOnWindows, OpensADescriptionAndBuildsItsShowIntoAFolderOfAnyName) {
  const std::string dir = Env(L"SHOW_MAKER_CASE");
  if (dir.empty()) GTEST_SKIP() << "run by test_wine_showmaker, which prepares the case";
  Fl::scheme("gtk+");
  TMakerWindow win;
  // No system dialog may open: the test answers every question.
  win.Choose = [](const maker::TChooserRequest&) { return std::vector<std::string>{}; };
  win.AskSave = [](const std::string&) { return maker::TSaveAnswer::Discard; };
  win.AskYesNo = [](const std::string&) { return false; };
  std::vector<pack::TSaverUse> uses;
  win.ShowUses = [&](const maker::TShowUses& u) { uses = u.Uses; };
  win.show();
  ASSERT_TRUE(Pump([&] { return win.shown() && win.visible(); }, 30));

  // The description and the pictures it names, in folders of other scripts.
  ASSERT_TRUE(win.OpenFile(dir + "\\Été.json")) << win.Message();
  EXPECT_FALSE(win.MessageIsError()) << win.Message();
  EXPECT_STREQ(win.ShowPage->NameInput->value(), "Été à la mer");
  ASSERT_EQ(win.Project().Slides.size(), 3u);
  EXPECT_EQ(ExtractFileName(win.Project().Slides[1].Image), "башня.jpg");
  win.Select(1);
  EXPECT_STREQ(win.CaptionPage->CaptionInput->value(), "La tour");
  EXPECT_FALSE(win.Modified());

  // The preview runs the show on Windows too. It settles first: starting
  // its engine points the process's own path at its show for a moment,
  // while the build below looks beside the program for the setup's stub.
  using TState = maker::TShowPreview::TState;
  EXPECT_TRUE(Pump([&] { return win.Preview->State() != TState::Building && !win.Preview->Pending(); }, 60));
  EXPECT_EQ(win.Preview->State(), TState::Running) << win.Preview->Message();

  // Built with the saver and the uninstaller beside this program, as
  // showmaker.exe takes those beside itself.
  const std::string out = dir + "\\Готово Ελλάδα";
  ASSERT_TRUE(win.StartBuild(out)) << win.Message();
  ASSERT_TRUE(Pump([&] { return !win.Building(); }, 120)) << "the build did not end";
  EXPECT_FALSE(win.MessageIsError()) << win.Message();
  EXPECT_NE(win.Message().find("Été.scr"), std::string::npos) << win.Message();
  // How to use the show names it by its whole path.
  ASSERT_FALSE(uses.empty());
  EXPECT_NE(uses[0].Line.find(out + "\\Été.scr"), std::string::npos) << uses[0].Line;

  // The window with the tower's caption, for the screenshot.
  win.Select(1);
  win.Pages->value(win.CaptionPage);
  win.redraw();
  Pump([] { return false; }, 1);
  if (FILE* f = _wfopen(Wide(dir + "\\built").c_str(), L"w")) std::fclose(f);
  Pump([&] { return Exists(dir + "\\seen"); }, 30);
}

}  // namespace
}  // namespace show
