/*
 * Checks the engine against show files placed beside the program: a settings file and a picture
 * container whose paths come from the program path with the extension swapped for .epc or .epi.
 * Each test builds a ShowFolder, writes the files it needs and creates the engine through
 * MakeScreenSaver on an EngineHarness window. It then calls Start and Tick and checks the recorded
 * drawing operations, pixels, halt messages or the exception thrown while the engine is built. The
 * engine is released with reset while its folder and observer still exist.
 */
#include "showsaver/engine/CaScreenSaverMain.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cstring>
#include <string>
#include <vector>

#include "samples/ContainerBuilder.h"
#include "samples/Pictures.h"
#include "showsaver/engine/DisplayName.h"
#include "tests/effects/RecordingObserver.h"
#include "tests/engine/EngineHarness.h"
#include "tests/support/Skips.h"
#include "tests/support/TestSupport.h"

namespace show {
namespace {

using test::EngineHarness;
using test::TDrawOp;
using test::TRecordingObserver;

// Inherits the engine's constructors and makes FrameBitmap, GetImage and GetSoundFileName callable
// from the tests.
class Binding : public TCaScreenSaverMain {
 public:
  using TCaScreenSaverMain::TCaScreenSaverMain;
  using TCaScreenSaverMain::FrameBitmap;
  using TCaScreenSaverMain::GetImage;
  using TCaScreenSaverMain::GetSoundFileName;
};

// dir is declared before exe, so the temporary folder exists when exe is built from it; SetExeName
// then points the engine at this folder.
struct ShowFolder {
  test::TempDir dir;
  std::string exe;
  explicit ShowFolder(const std::string& name = "Show.scr") : exe(dir.File(name)) { SetExeName(exe.c_str()); }
  void WriteSettings(const TSaverSettings& s) { SaveSettingsFile(ChangeFileExt(exe, ".epc"), s); }
  void WriteContainer(const test::Bytes& b) { test::WriteFile(ChangeFileExt(exe, ".epi"), b); }
};

// A show of one sequential slide with effect 1, a one-unit interval and a black background; fit
// chooses between drawing the picture at its own size and stretching it.
TSaverSettings OneSlide(bool fit) {
  TSaverSettings s = ZeroSettings();
  s.ImageCount = 1;
  s.Sequential = 1;
  s.FitToScreen = fit;
  s.Interval = 1;
  s.Effects[0] = 1;
  s.BackColor = 0x000000;
  return s;
}

TEST(Binding, ReadsTheShowFilesBesideTheProgram) {
  ShowFolder show;
  show.WriteSettings(OneSlide(false));
  show.WriteContainer(test::MakeContainer({{test::MakeBmp24(40, 30, 0xFF0000), ".bmp"}}));
  EngineHarness h(200, 100, 200, 100);
  auto e = MakeScreenSaver<Binding>(h.window.Canvas(), h.WindowRect(), false, false, h.Context());
  TRecordingObserver rec;
  e->FrameBitmap().Canvas().SetObserver(&rec);
  e->Start();
  ASSERT_TRUE(h.Tick());
  // The 40 x 30 picture at its own size, centred.
  ASSERT_GE(rec.Ops.size(), 2u);
  // Centred in 200 x 100: left (200 - 40) / 2 = 80, top (100 - 30) / 2 = 35.
  EXPECT_EQ(rec.Ops[1], (TDrawOp{TDrawKind::Copy, Bounds(80, 35, 40, 30)}));
  EXPECT_EQ(e->FrameBitmap().Pixel(100, 50), 0xFF0000u);
  // Detaches rec before the engine is released.
  e->FrameBitmap().Canvas().SetObserver(nullptr);
  e.reset();
}

TEST(Binding, PreviewFitsPicturesWhateverTheFileSays) {
  ShowFolder show;
  show.WriteSettings(OneSlide(false));
  show.WriteContainer(test::MakeContainer({{test::MakeBmp24(40, 30, 0xFF0000), ".bmp"}}));
  const auto before = test::ReadFile(ChangeFileExt(show.exe, ".epc"));
  EngineHarness h(200, 100, 50, 25);
  auto e = MakeScreenSaver<Binding>(h.window.Canvas(), h.WindowRect(), true, false, h.Context());
  TRecordingObserver rec;
  e->FrameBitmap().Canvas().SetObserver(&rec);
  e->Start();
  ASSERT_TRUE(h.Tick());
  ASSERT_GE(rec.Ops.size(), 2u);
  // Fitted to the height of 100, 40 x 30 becomes 133 wide (133.33 truncated), and (200 - 133) / 2
  // = 33.5 gives the left edge 33.
  EXPECT_EQ(rec.Ops[1], (TDrawOp{TDrawKind::Stretch, Bounds(33, 0, 133, 100)}));
  e->FrameBitmap().Canvas().SetObserver(nullptr);
  e.reset();
  // The forced fit in preview must not be written back to the settings file.
  EXPECT_EQ(test::ReadFile(ChangeFileExt(show.exe, ".epc")), before);
}

TEST(Binding, WithoutContainerSlidesShowTheirBackground) {
  ShowFolder show;
  TSaverSettings s = OneSlide(true);
  s.BackColor = 0x0000FF;
  s.ShowTitle = 1;
  show.WriteSettings(s);
  EngineHarness h(64, 48, 64, 48);
  auto e = MakeScreenSaver<Binding>(h.window.Canvas(), h.WindowRect(), false, false, h.Context());
  // With no container, no slide has an image, yet the slide still runs on its background.
  EXPECT_EQ(e->GetImage(0), nullptr);
  e->Start();
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(h.Tick());
  EXPECT_TRUE(e->HaltMessage().empty());
  // The settings' 0x0000FF reads back as 0xFF0000 in the window's pixels, because the two store
  // colour bytes in opposite order.
  EXPECT_EQ(h.window.Pixel(10, 10), 0xFF0000u);
  e.reset();
}

// With no settings file at all, three ticks must pass without a halt.
TEST(Binding, WithoutSettingsTheShowRunsOnAnAllZeroRecord) {
  ShowFolder show;
  EngineHarness h(64, 48, 64, 48);
  auto e = MakeScreenSaver<Binding>(h.window.Canvas(), h.WindowRect(), false, false, h.Context());
  e->Start();
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(h.Tick());
  EXPECT_TRUE(e->HaltMessage().empty());
  e.reset();
}

TEST(Binding, AnEmptyContainerEntryHaltsTheFittedShowOnly) {
  // A container with no entry answers every slide with its empty bitmap.
  for (bool fit : {true, false}) {
    ShowFolder show;
    show.WriteSettings(OneSlide(fit));
    show.WriteContainer(test::MakeContainer({}));
    EngineHarness h(64, 48, 64, 48);
    auto e = MakeScreenSaver<Binding>(h.window.Canvas(), h.WindowRect(), false, false, h.Context());
    e->Start();
    h.Tick();
    // Only the fitted show halts on the empty bitmap; the unfitted one runs on without a message.
    EXPECT_EQ(e->HaltMessage().empty(), !fit) << "fit " << fit;
    e.reset();
  }
}

// Windows has no permission bits that keep a file's owner out.
#ifndef _WIN32
// Starts a show whose settings file nobody may read, as whoever calls it:
// empty when the start failed with the open error, else what happened.
std::string StartOnUnreadableSettings() {
  ShowFolder show;
  show.WriteSettings(OneSlide(true));
  // Mode 0 removes every permission; if chmod fails, the returned text names the reason and the
  // test fails.
  if (::chmod(ChangeFileExt(show.exe, ".epc").c_str(), 0) != 0) return "cannot take the read permission away";
  EngineHarness h(64, 48, 64, 48);
  try {
    // Building the engine is what opens the settings file, so the open error must come from here.
    MakeScreenSaver<Binding>(h.window.Canvas(), h.WindowRect(), false, false, h.Context());
  } catch (const EFOpenError&) {
    return "";
  } catch (const std::exception& e) {
    return std::string("another error: ") + e.what();
  }
  return "the show started";
}

// Root reads files without read permission: as root, the show is started
// in a child that has become the user nobody.
TEST(Binding, UnreadableShowFilesFailTheStartWithTheOpenError) {
  // A user other than root cannot read the file, so the check runs directly in this process.
  if (::geteuid() != 0) {
    EXPECT_EQ(StartOnUnreadableSettings(), "");
    return;
  }
  const passwd* pw = ::getpwnam("nobody");
  if (!pw) SHOW_SKIP_OR_FAIL("running as root without a user nobody to drop to");
  const uid_t uid = pw->pw_uid;
  const gid_t gid = pw->pw_gid;
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::close(fds[0]);
    std::string why;
    // Groups and gid are dropped before uid, since a process that is no longer root cannot change
    // them; the geteuid check confirms root is really gone.
    if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0 || ::geteuid() == 0)
      why = "cannot become the user nobody";
    else
      why = StartOnUnreadableSettings();
    // The child reports a non-empty reason through the pipe and its exit status.
    if (!why.empty() && ::write(fds[1], why.data(), why.size()) < 0) why.clear();
    ::_exit(why.empty() ? 0 : 1);
  }
  ::close(fds[1]);
  std::string why;
  char buffer[256];
  // read returns 0 only when every write end is closed, that is, once the child has exited.
  for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) why.append(buffer, static_cast<size_t>(n));
  ::close(fds[0]);
  int status = 0;
  // Reaps the child so that its exit status can be checked.
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  EXPECT_EQ(why, "");
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
}
#endif

TEST(Binding, AContainerWhoseIndexLengthWrapsFailsTheStart) {
  ShowFolder show;
  show.WriteSettings(OneSlide(true));
  test::Bytes b = test::MakeContainer({});
  // Setting the top byte of the last four bytes makes the index length far exceed the file.
  b[b.size() - 4] = 0xFF;  // L far larger than the file
  show.WriteContainer(b);
  EngineHarness h(64, 48, 64, 48);
  try {
    MakeScreenSaver<Binding>(h.window.Canvas(), h.WindowRect(), false, false, h.Context());
    FAIL();
  } catch (const ERangeError& e) {
    // The message stays the platform's; where it happened travels beside it.
    EXPECT_STREQ(e.what(), "Range check error");
    EXPECT_EQ(e.Where(), ChangeFileExt(show.exe, ".epi"));
    // ErrorLine joins the place and the platform message with ": ".
    EXPECT_EQ(ErrorLine(e), ChangeFileExt(show.exe, ".epi") + ": Range check error");
  }
}

TEST(Binding, AHaltNamesTheContainerAndTheSlide) {
  // Slide 1 is stored as a JPEG, but its bytes are none.
  ShowFolder show;
  show.WriteSettings(OneSlide(true));
  // Sixty-four bytes of 0x11 do not decode as a JPEG, so showing slide 1 halts.
  show.WriteContainer(test::MakeContainer({{test::Bytes(64, 0x11), ".jpg"}}));
  EngineHarness h(64, 48, 64, 48);
  auto e = MakeScreenSaver<Binding>(h.window.Canvas(), h.WindowRect(), false, false, h.Context());
  std::vector<std::string> lines;
  e->OnHalt = [&](const std::string& line) { lines.push_back(line); };
  e->Start();
  h.Tick();
  ASSERT_FALSE(e->HaltMessage().empty());
  // OnHalt receives exactly one line: the container path, the 1-based slide number, then the halt
  // message.
  EXPECT_EQ(lines, std::vector<std::string>{ChangeFileExt(show.exe, ".epi") + ", slide 1: " + e->HaltMessage()});
  e.reset();
}

TEST(Binding, SoundPathComesFromTheDisplayPathAndTheSoundExtension) {
  struct Case { const char* exe; const char* ext; const char* want; };
  // The sound path is the program path with only its last extension replaced by SoundExt. An empty
  // SoundExt removes the extension, and a path without an extension simply gains SoundExt.
  for (const Case& c : {Case{"Sunset.scr", ".mp3", "Sunset.mp3"}, Case{"Sea.Sunset.scr", ".mp3", "Sea.Sunset.mp3"},
                        Case{"Sunset.scr", "", "Sunset"}, Case{"Sunset", ".mid", "Sunset.mid"},
                        Case{"Sunset.scr", ".midi", "Sunset.midi"}}) {
    ShowFolder show(c.exe);
    TSaverSettings s = OneSlide(true);
    std::memcpy(s.SoundExt, c.ext, std::strlen(c.ext));
    show.WriteSettings(s);
    EngineHarness h(64, 48, 64, 48);
    auto e = MakeScreenSaver<Binding>(h.window.Canvas(), h.WindowRect(), false, false, h.Context());
    std::string name;
    e->GetSoundFileName(name);
    EXPECT_EQ(name, show.dir.File(c.want)) << c.exe << " " << c.ext;
    e.reset();
  }
}

// GetDisplayName keeps only the part after the last separator; GetDisplayPath returns both of
// these paths unchanged.
TEST(DisplayName, IsTheFileNamePart) {
  EXPECT_EQ(GetDisplayName("/shows/Sea.Sunset.scr"), "Sea.Sunset.scr");
  EXPECT_EQ(GetDisplayPath("/shows/Sea.Sunset.scr"), "/shows/Sea.Sunset.scr");
  EXPECT_EQ(GetDisplayPath("Show.scr"), "Show.scr");
}

}  // namespace
}  // namespace show
