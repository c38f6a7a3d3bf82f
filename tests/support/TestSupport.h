// Helpers shared by the tests.
#pragma once

#include <string>
#include <vector>

#include "platform/Graphics.h"

namespace show::test {

// A fresh folder under the system's temporary folder, removed with
// everything in it when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& Path() const { return path_; }  // ends without a separator
  // A path in the folder, joined with the system's own separator.
  std::string File(const std::string& name) const {
#ifdef _WIN32
    return path_ + "\\" + name;
#else
    return path_ + "/" + name;
#endif
  }

 private:
  std::string path_;
};

// A private X server (Xvfb) on a free display number, started for the
// lifetime of the object; DISPLAY points at it meanwhile.
class Xvfb {
 public:
  explicit Xvfb(int width = 1024, int height = 768);
  ~Xvfb();
  Xvfb(const Xvfb&) = delete;
  Xvfb& operator=(const Xvfb&) = delete;
  const std::string& Display() const { return display_; }

 private:
  int pid_ = -1;
  std::string display_;
  std::string oldDisplay_;
  bool hadDisplay_ = false;
};

void WriteFile(const std::string& path, const std::vector<unsigned char>& bytes);
void WriteFile(const std::string& path, const std::string& bytes);
std::vector<unsigned char> ReadFile(const std::string& path);

// Where tests keep pictures for people to look at ($SHOW_TEST_OUTPUT, or
// test-output in the working folder); created on demand.
std::string OutputDir();
// Writes the bitmap as a PNG file.
void WritePng(const TBitmap& bitmap, const std::string& path);
// The pixel at (x, y) of a PNG file as 0x00RRGGBB (0 and a test failure when
// the file cannot be read).
uint32_t PngPixel(const std::string& path, int x, int y);

}  // namespace show::test
