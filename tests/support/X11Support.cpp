// The Linux side of the test helpers: a private X server, PNG files.
#include <cairo.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

#include "tests/support/TestSupport.h"

namespace show::test {

Xvfb::Xvfb(int width, int height) {
  if (const char* d = std::getenv("DISPLAY")) {
    hadDisplay_ = true;
    oldDisplay_ = d;
  }
  // The server picks a free display number itself and writes it to the pipe
  // once it accepts connections (-displayfd), so no two servers share a
  // number and no test talks to a server that is still starting or going.
  int fds[2];
  if (::pipe(fds) != 0) throw std::runtime_error("cannot start Xvfb: pipe");
  const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
  const std::string fd = std::to_string(fds[1]);
  const pid_t parent = ::getpid();
  pid_ = ::fork();
  if (pid_ == 0) {
    ::close(fds[0]);
    // A test that dies (a sanitizer's abort) takes its server along: left
    // running, the server would hold the test's output open and keep the
    // test runner waiting for it.
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (::getppid() != parent) ::_exit(127);
    ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
             "-noreset", "-ac", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(fds[1]);
  std::string number;
  char c;
  while (::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  ::close(fds[0]);
  if (pid_ < 0 || number.empty()) {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
    pid_ = -1;
    throw std::runtime_error("cannot start Xvfb");
  }
  display_ = ":" + number;
  ::setenv("DISPLAY", display_.c_str(), 1);
}

Xvfb::~Xvfb() {
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
  }
  if (hadDisplay_)
    ::setenv("DISPLAY", oldDisplay_.c_str(), 1);
  else
    ::unsetenv("DISPLAY");
}

void WritePng(const TBitmap& bitmap, const std::string& path) {
  const TPixelView v = bitmap.View();
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, v.Width, v.Height);
  cairo_surface_flush(s);
  auto* dst = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(s));
  const int stride = cairo_image_surface_get_stride(s) / 4;
  for (int y = 0; y < v.Height; ++y)
    for (int x = 0; x < v.Width; ++x) dst[y * stride + x] = v.At(x, y);
  cairo_surface_mark_dirty(s);
  cairo_surface_write_to_png(s, path.c_str());
  cairo_surface_destroy(s);
}

uint32_t PngPixel(const std::string& path, int x, int y) {
  cairo_surface_t* s = cairo_image_surface_create_from_png(path.c_str());
  EXPECT_EQ(cairo_surface_status(s), CAIRO_STATUS_SUCCESS) << path;
  uint32_t p = 0;
  if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS) {
    const auto* d = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(s));
    p = d[y * (cairo_image_surface_get_stride(s) / 4) + x] & 0xFFFFFF;
  }
  cairo_surface_destroy(s);
  return p;
}

}  // namespace show::test
