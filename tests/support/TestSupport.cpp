/*
 * Implements the portable test helpers: a temporary folder made under a random name and removed
 * with its whole tree on destruction, whole-file writing and reading in binary mode, and the
 * output folder for pictures. Path and File are only meaningful once the constructor has returned,
 * since path_ is set only after a folder was actually created.
 */
#include "tests/support/TestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>

namespace show::test {

namespace fs = std::filesystem;

TempDir::TempDir() {
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device seed;
  std::mt19937 pick(seed());
  // Up to 100 names of 8 characters from 36 are tried; create_directory returns false for a name
  // that already exists, so a clash only costs another try, and running out of tries throws.
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = "showtest.";
    for (int i = 0; i < 8; ++i) name += kLetters[pick() % (sizeof kLetters - 1)];
    const fs::path path = fs::temp_directory_path() / name;
    std::error_code ec;
    if (fs::create_directory(path, ec)) {
      path_ = path.string();
      return;
    }
  }
  throw std::runtime_error("cannot make a temporary folder");
}

TempDir::~TempDir() {
  std::error_code ec;
  // Restore write access where a test took it away, then remove.
  for (auto it = fs::recursive_directory_iterator(path_, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    // Folders reached through a symlink are skipped, so permissions are only changed inside the
    // tree itself.
    if (it->is_directory(ec) && !it->is_symlink(ec))
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
  }
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(path_, ec);
}

void WriteFile(const std::string& path, const std::vector<unsigned char>& bytes) {
  std::ofstream f(path, std::ios::binary);
  f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // The stream is checked after the write, so a file that could not be opened or written throws
  // with its path.
  if (!f) throw std::runtime_error("cannot write " + path);
}

void WriteFile(const std::string& path, const std::string& bytes) {
  WriteFile(path, std::vector<unsigned char>(bytes.begin(), bytes.end()));
}

std::vector<unsigned char> ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  // A file that cannot be opened gives an empty vector, not an error.
  return std::vector<unsigned char>(std::istreambuf_iterator<char>(f), {});
}

std::string OutputDir() {
  const char* env = std::getenv("SHOW_TEST_OUTPUT");
  std::string dir = env && *env ? env : "test-output";
  fs::create_directories(dir);
  return dir;
}

}  // namespace show::test
