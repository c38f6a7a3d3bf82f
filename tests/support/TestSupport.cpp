#include "tests/support/TestSupport.h"

#include <cairo.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>

namespace show::test {

namespace fs = std::filesystem;

TempDir::TempDir() {
  std::string templ = (fs::temp_directory_path() / "showtest.XXXXXX").string();
  if (!::mkdtemp(templ.data())) throw std::runtime_error("mkdtemp failed");
  path_ = templ;
}

TempDir::~TempDir() {
  std::error_code ec;
  // Restore write access where a test took it away, then remove.
  for (auto it = fs::recursive_directory_iterator(path_, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    if (it->is_directory(ec) && !it->is_symlink(ec))
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
  }
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(path_, ec);
}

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
  pid_ = ::fork();
  if (pid_ == 0) {
    ::close(fds[0]);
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

void WriteFile(const std::string& path, const std::vector<unsigned char>& bytes) {
  std::ofstream f(path, std::ios::binary);
  f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!f) throw std::runtime_error("cannot write " + path);
}

void WriteFile(const std::string& path, const std::string& bytes) {
  WriteFile(path, std::vector<unsigned char>(bytes.begin(), bytes.end()));
}

std::vector<unsigned char> ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::vector<unsigned char>(std::istreambuf_iterator<char>(f), {});
}

std::string OutputDir() {
  const char* env = std::getenv("SHOW_TEST_OUTPUT");
  std::string dir = env && *env ? env : "test-output";
  fs::create_directories(dir);
  return dir;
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
