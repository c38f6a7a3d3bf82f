// What the tests of the real program share: the four-quadrant show built by
// showpack, the program started as a daemon or the system starts it, and
// checks of what the server shows. Include after gtest and Xlib.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/Graphics.h"
#include "tests/support/Process.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WindowManager.h"
#include "tests/support/X11Requests.h"

namespace show::test::kit {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

inline const std::string kLsanOptions = "suppressions=" SHOW_SOURCE_DIR "/tests/window/lsan.supp";

// The slide: four quadrants of 160 x 120, so that the picture fills a 4:3
// screen or window whatever the scaling; colours far apart.
constexpr uint32_t kQuadrant[4] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00};  // TL, TR, BL, BR
constexpr uint32_t kBackground = 0x000080;

inline void WriteSlide(const std::string& path) {
  TBitmap b;
  b.SetSize(320, 240);
  for (int q = 0; q < 4; ++q) {
    b.Canvas().Brush.Color = static_cast<TColor>(((kQuadrant[q] & 0xFF) << 16) | (kQuadrant[q] & 0xFF00) |
                                                 (kQuadrant[q] >> 16));
    b.Canvas().FillRect(Bounds((q % 2) * 160, (q / 2) * 120, 160, 120));
  }
  WritePng(b, path);
}

// A 16-bit mono WAV of a sine tone.
inline void WriteWave(const std::string& path) {
  const int rate = 22050, samples = rate;  // one second, looped by the player
  std::vector<unsigned char> f;
  auto u32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) f.push_back(static_cast<unsigned char>(v >> (8 * i)));
  };
  auto u16 = [&](uint16_t v) {
    f.push_back(static_cast<unsigned char>(v));
    f.push_back(static_cast<unsigned char>(v >> 8));
  };
  const std::string riff = "RIFF", wave = "WAVEfmt ", data = "data";
  f.insert(f.end(), riff.begin(), riff.end());
  u32(36 + samples * 2);
  f.insert(f.end(), wave.begin(), wave.end());
  u32(16);
  u16(1);  // PCM
  u16(1);  // mono
  u32(rate);
  u32(rate * 2);
  u16(2);
  u16(16);
  f.insert(f.end(), data.begin(), data.end());
  u32(samples * 2);
  for (int i = 0; i < samples; ++i) u16(static_cast<uint16_t>(static_cast<int16_t>(8000 * std::sin(i * 0.1))));
  WriteFile(path, f);
}

inline int Shell(const std::string& cmd) { return std::system(cmd.c_str()); }

// Index entries of an image container's bytes (the index and its length at
// the end of the file, 13 bytes an entry, the offset first).
inline size_t IndexEntry(const std::vector<unsigned char>& epi, int slide) {
  auto u32 = [&](size_t at) {
    return epi[at] | (epi[at + 1] << 8) | (epi[at + 2] << 16) | (static_cast<uint32_t>(epi[at + 3]) << 24);
  };
  return epi.size() - 4 - u32(epi.size() - 4) + 1 + 13 * static_cast<size_t>(slide - 1);
}
// Where slide n's picture starts.
inline uint32_t PictureOffset(const std::vector<unsigned char>& epi, int slide) {
  const size_t e = IndexEntry(epi, slide);
  return epi[e] | (epi[e + 1] << 8) | (epi[e + 2] << 16) | (static_cast<uint32_t>(epi[e + 3]) << 24);
}
// Points slide n's entry 1000 bytes past the end of the file.
inline void PointPastTheEnd(std::vector<unsigned char>& epi, int slide) {
  const size_t e = IndexEntry(epi, slide);
  const uint32_t past = static_cast<uint32_t>(epi.size()) + 1000;
  for (int i = 0; i < 4; ++i) epi[e + i] = static_cast<unsigned char>(past >> (8 * i));
}

// The error box's face, where the full-screen show draws an error (a pixel).
constexpr uint32_t kErrorBoxFace = 0xD4D0C8;
// Whether the row through the middle of the area (0, 0, width, height) of
// window w shows the error box's face.
inline bool ShowsErrorBox(Display* d, unsigned long w, int width, int height) {
  for (int x = width / 4; x < width * 3 / 4; ++x)
    if (WindowPixel(w, x, height / 2 + 4, d) == kErrorBoxFace) return true;
  return false;
}

struct ShowOptions {
  bool sound = false;
  bool fit = true;  // false: pictures at their own size, centred
  std::string saver = SHOWSAVER_EXE;
};

// Builds the show NAME in dir/out with showpack; returns the path of NAME.scr.
inline std::string BuildShow(const TempDir& dir, const std::string& name, const ShowOptions& o = {}) {
  WriteSlide(dir.File("quad.png"));
  std::string json = R"({"name": ")" + name + R"(", "file": ")" + name + R"(", "background": "#000080", "fit": ")" +
                     (o.fit ? "screen" : "original") + R"(", "interval": 60, "order": "sequential",
      "effects": ["Wipe Down"], "title_screen": false, "lossless": true,
      "slides": [{"image": "quad.png"}, {"image": "quad.png"}])";
  if (o.sound) {
    WriteWave(dir.File("tone.wav"));
    json += R"(, "sound": "tone.wav", "sound_on": true)";
  }
  json += "}";
  WriteFile(dir.File(name + ".json"), json);
  const std::string out = dir.File("out");
  EXPECT_EQ(Shell("'" SHOWPACK_EXE "' build '" + dir.File(name + ".json") + "' -o '" + out + "' --saver '" + o.saver +
                  "' --uninstaller '" SHOWUNINST_EXE "' >/dev/null"),
            0);
  return out + "/" + name + ".scr";
}

// The program, started as the system or a daemon starts a screen saver,
// with SDL's disk audio driver writing the sound to audioFile.
class Saver : public Process {
 public:
  Saver(const std::string& exe, const std::vector<std::string>& args, const std::string& audioFile = "",
        std::vector<std::pair<std::string, std::string>> env = {}, const std::string& errFile = "")
      : Process(exe, args, WithSaverEnv(audioFile, std::move(env)), errFile) {}

 private:
  // Sound through SDL's disk driver (into audioFile when given), and the
  // leak report without what the libraries keep until the end.
  static std::vector<std::pair<std::string, std::string>> WithSaverEnv(
      const std::string& audioFile, std::vector<std::pair<std::string, std::string>> env) {
    env.insert(env.begin(), {{"LSAN_OPTIONS", kLsanOptions}, {"SDL_AUDIODRIVER", "disk"}});
    if (!audioFile.empty()) env.insert(env.begin() + 2, {"SDL_DISKAUDIOFILE", audioFile});
    return env;
  }
};

// Waits until cond holds, up to timeout. The default is generous: a test
// only waits that long when it is failing, and a busy machine is slow.
template <class F>
bool WaitFor(F cond, std::chrono::milliseconds timeout = 20000ms) {
  const auto end = Clock::now() + timeout;
  while (!cond()) {
    if (Clock::now() > end) return false;
    std::this_thread::sleep_for(20ms);
  }
  return true;
}

inline off_t FileSize(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? st.st_size : -1;
}

// Whether the sound written to audioFile goes on growing.
inline bool SoundFlows(const std::string& audioFile) {
  if (!WaitFor([&] { return FileSize(audioFile) > 0; })) return false;
  const off_t a = FileSize(audioFile);
  return WaitFor([&] { return FileSize(audioFile) > a; });
}

inline bool Near(uint32_t a, uint32_t b) {
  for (int s = 0; s < 24; s += 8)
    if (std::abs(static_cast<int>((a >> s) & 0xFF) - static_cast<int>((b >> s) & 0xFF)) > 24) return false;
  return true;
}

// Whether the area (x0, y0, width, height) of window w shows the slide
// scaled over all of it: each quadrant's colour near its corners and its
// middle, away from the edges between quadrants where scaling blends.
inline bool ShowsSlide(Display* d, unsigned long w, int x0, int y0, int width, int height) {
  for (int q = 0; q < 4; ++q) {
    const int qx = x0 + (q % 2) * width / 2, qy = y0 + (q / 2) * height / 2;
    const int qw = width / 2, qh = height / 2;
    for (const auto& [fx, fy] : {std::pair{0.05, 0.05}, {0.5, 0.5}, {0.95, 0.95}, {0.05, 0.95}, {0.95, 0.05}}) {
      const int x = qx + static_cast<int>(fx * (qw - 1)), y = qy + static_cast<int>(fy * (qh - 1));
      if (!Near(WindowPixel(w, x, y, d), kQuadrant[q])) return false;
    }
  }
  return true;
}

// A private X server for a whole suite, held open by a connection of its
// own so that it does not reset between tests.
class SuiteServer {
 public:
  SuiteServer(int width, int height) : xvfb_(width, height), keeper_(XOpenDisplay(nullptr)) {}
  ~SuiteServer() {
    if (keeper_) XCloseDisplay(keeper_);
  }
  SuiteServer(const SuiteServer&) = delete;
  SuiteServer& operator=(const SuiteServer&) = delete;

 private:
  Xvfb xvfb_;
  Display* keeper_;
};

// One test's desktop on that server: a connection of its own, the pointer
// at rest mid-screen, and openbox running when managed.
class TestDesktop {
 public:
  TestDesktop() = default;
  ~TestDesktop() { Close(); }
  TestDesktop(const TestDesktop&) = delete;
  TestDesktop& operator=(const TestDesktop&) = delete;

  // From SetUp, under ASSERT_NO_FATAL_FAILURE.
  void Open(bool managed) {
    display_ = XOpenDisplay(nullptr);
    ASSERT_NE(display_, nullptr);
    Shell("xdotool mousemove 320 240");
    if (!managed) return;
    wm_ = std::make_unique<WindowManager>();
    ASSERT_TRUE(wm_->Ready()) << wm_->Why();
  }
  void Close() {
    wm_.reset();
    if (display_) XCloseDisplay(display_);
    display_ = nullptr;
  }
  Display* display() const { return display_; }

 private:
  Display* display_ = nullptr;
  std::unique_ptr<WindowManager> wm_;
};

}  // namespace show::test::kit
