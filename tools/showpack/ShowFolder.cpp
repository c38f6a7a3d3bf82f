#include "tools/showpack/ShowFolder.h"

#include <glob.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>

#include "platform/Cp1252.h"
#include "platform/Files.h"
#include "platform/SysUtils.h"
#include "tools/showpack/ShowDescription.h"
#include "tools/showpack/ShowExif.h"
#include "tools/showpack/ShowImages.h"

namespace show::pack {

namespace fs = std::filesystem;

bool IsPattern(const std::string& path) { return path.find_first_of("*?[") != std::string::npos; }

bool NaturalLess(const std::string& a, const std::string& b) {
  size_t i = 0, j = 0;
  auto digit = [](char c) { return c >= '0' && c <= '9'; };
  while (i < a.size() && j < b.size()) {
    if (digit(a[i]) && digit(b[j])) {
      size_t ie = i, je = j;
      while (ie < a.size() && digit(a[ie])) ++ie;
      while (je < b.size() && digit(b[je])) ++je;
      // Compare by value: leading zeros off, then length, then digits.
      size_t ia = i, jb = j;
      while (ia + 1 < ie && a[ia] == '0') ++ia;
      while (jb + 1 < je && b[jb] == '0') ++jb;
      if (ie - ia != je - jb) return ie - ia < je - jb;
      const int c = a.compare(ia, ie - ia, b, jb, je - jb);
      if (c != 0) return c < 0;
      i = ie;
      j = je;
      continue;
    }
    // Letters without regard to case ("beach" beside "Beach"); bytes decide ties.
    const auto ca = static_cast<unsigned char>(a[i] >= 'A' && a[i] <= 'Z' ? a[i] + 32 : a[i]);
    const auto cb = static_cast<unsigned char>(b[j] >= 'A' && b[j] <= 'Z' ? b[j] + 32 : b[j]);
    if (ca != cb) return ca < cb;
    ++i;
    ++j;
  }
  if ((a.size() - i) != (b.size() - j)) return a.size() - i < b.size() - j;
  return a < b;  // equal but for case or leading zeros: bytes decide
}

std::string CaptionText(const std::string& text, size_t max) {
  std::string out;
  size_t i = 0;
  while (i < text.size()) {
    const auto b = static_cast<uint8_t>(text[i]);
    size_t n = 1;
    if (b >= 0xF0) n = 4;
    else if (b >= 0xE0) n = 3;
    else if (b >= 0xC0) n = 2;
    if (b == 0) break;
    bool utf8 = b >= 0xC0 && i + n <= text.size();
    for (size_t k = 1; utf8 && k < n; ++k) utf8 = (static_cast<uint8_t>(text[i + k]) & 0xC0) == 0x80;
    std::string one;
    if (b < 0x80) {
      one = text.substr(i, 1);
    } else if (utf8) {
      if (!Utf8ToCp1252(text.substr(i, n), one)) one = "?";  // a character Windows-1252 lacks
    } else {
      one = text.substr(i, 1);  // not UTF-8: taken as a Windows-1252 byte
      n = 1;
    }
    if (out.size() + one.size() > max) break;
    out += one;
    i += n;
  }
  return Cp1252ToUtf8(out);
}

namespace {

bool IsPictureName(const std::string& path) {
  const std::string ext = LowerCase(ExtractFileExt(path));
  return ext == ".jpg" || ext == ".jpeg" || ext == ".jpe" || ext == ".png" || ext == ".bmp";
}

// The first bytes of a file: enough for the EXIF block, which comes first.
Bytes ReadHead(const std::string& path) {
  Bytes head;
  TReadLimits limits;
  limits.MaxBytes = 128 * 1024;
  limits.Truncate = true;
  show::ReadWholeFile(path, head, limits);
  return head;
}

std::string ModifiedTime(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return {};
  struct tm t {};
  localtime_r(&st.st_mtime, &t);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y:%m:%d %H:%M:%S", &t);
  return buf;
}

}  // namespace

std::vector<TFolderPicture> ListPictures(const std::string& from, TSortBy sort, TCaptionFrom captions,
                                         const std::string& field) {
  std::vector<std::string> paths;
  if (IsPattern(from)) {
    glob_t g{};
    const int rc = ::glob(from.c_str(), GLOB_NOSORT, nullptr, &g);
    if (rc == 0)
      for (size_t i = 0; i < g.gl_pathc; ++i) {
        std::error_code ec;
        if (fs::is_regular_file(g.gl_pathv[i], ec)) paths.emplace_back(g.gl_pathv[i]);
      }
    ::globfree(&g);
    if (paths.empty()) throw EShowPack(field + ": no file matches \"" + from + "\"");
  } else {
    std::error_code ec;
    if (!fs::is_directory(from, ec)) throw EShowPack(field + ": \"" + from + "\" is not a folder");
    fs::directory_iterator it(from, ec);
    if (ec) throw EShowPack(field + ": cannot read the folder \"" + from + "\": " + ec.message());
    for (const auto& e : it) {
      const std::string name = e.path().filename().string();
      std::error_code ec2;
      if (name.empty() || name[0] == '.' || !e.is_regular_file(ec2) || !IsPictureName(name)) continue;
      paths.push_back(e.path().string());
    }
    if (paths.empty()) throw EShowPack(field + ": the folder \"" + from + "\" holds no JPEG, PNG or BMP picture");
  }
  std::sort(paths.begin(), paths.end(), NaturalLess);

  std::vector<TFolderPicture> out;
  std::vector<std::string> taken;
  const bool needExif = sort == TSortBy::Time || captions == TCaptionFrom::Description;
  for (const std::string& p : paths) {
    TExifInfo exif;
    if (needExif) {
      const Bytes head = ReadHead(p);
      if (DetectImageKind(head) == TImageKind::Jpeg) exif = ReadExif(head);
    }
    TFolderPicture pic{p, {}};
    if (captions == TCaptionFrom::FileName) {
      const std::string name = ExtractFileName(p);
      pic.Caption = name.substr(0, name.size() - ExtractFileExt(name).size());
    } else if (captions == TCaptionFrom::Description) {
      pic.Caption = exif.Description;
    }
    pic.Caption = CaptionText(pic.Caption, 255);
    out.push_back(std::move(pic));
    if (sort == TSortBy::Time) taken.push_back(exif.DateTaken.empty() ? ModifiedTime(p) : exif.DateTaken);
  }
  if (sort == TSortBy::Time) {
    std::vector<size_t> order(out.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return taken[a] < taken[b]; });
    std::vector<TFolderPicture> sorted;
    for (size_t i : order) sorted.push_back(std::move(out[i]));
    out = std::move(sorted);
  }
  return out;
}

}  // namespace show::pack
