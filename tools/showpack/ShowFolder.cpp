/*
 * Lists the pictures that a folder or a file-name pattern names, orders them and makes their
 * captions. ListPictures collects the paths: for a pattern, every file it matches; for a folder,
 * its non-hidden regular files with a picture extension. It sorts them with NaturalLess and, for
 * each picture, builds a caption that passes through CaptionText. EXIF is read only when sorting
 * by time or taking captions from descriptions, and then only from the head of each JPEG. When
 * `notes` is given, it receives one line for left-out files and one for changed captions.
 */
#include "tools/showpack/ShowFolder.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>

#include "platform/Cp1252.h"
#include "platform/Files.h"
#include "platform/SysUtils.h"
#include "tools/showpack/ShowDescription.h"
#include "tools/showpack/ShowExif.h"
#include "tools/showpack/ShowImages.h"
#include "tools/showpack/ShowLetters.h"
#include "tools/showpack/ShowSystem.h"

namespace show::pack {

namespace fs = std::filesystem;

// Any of these characters anywhere in the path makes it a pattern, so a plain file name that holds
// "[" is treated as one too.
bool IsPattern(const std::string& path) { return path.find_first_of("*?[") != std::string::npos; }

// Walks both names in step, comparing a digit run in one against a digit run in the other as
// numbers. For example, in "IMG_2" against "IMG_10" the letters match through "IMG_", then the
// runs "2" and "10" have lengths 1 and 2, so the result is true. The zero-skipping loops keep at
// least one digit, so "000" compares as "0".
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
      // A run with more significant digits is the larger number; runs of equal length compare
      // digit by digit as text.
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
  // Reached when one name is used up: the name with less left over sorts first ("img" before
  // "img2").
  if ((a.size() - i) != (b.size() - j)) return a.size() - i < b.size() - j;
  // For example, "Beach" against "beach" compares equal in the loop; the byte compare then puts
  // "Beach" first, since 'B' < 'b'.
  return a < b;  // equal but for case or leading zeros: bytes decide
}

// The text stops at its first NUL. PlainLetters first rewrites the characters Windows-1252 lacks,
// so the conversion has a byte for each character. Windows-1252 uses one byte per character, so
// cutting at `max` bytes never splits a character. The UTF-8 result can be longer than `max`
// bytes.
std::string CaptionText(const std::string& text, size_t max, bool* changed) {
  std::string bytes;
  Utf8ToCp1252(PlainLetters(text.substr(0, text.find('\0')), changed), bytes);  // holds every letter
  if (bytes.size() > max) bytes.resize(max);
  return Cp1252ToUtf8(bytes);
}

namespace {

// The case of the extension is ignored ("IMG.JPG" matches). This check applies only to folder
// listings; a pattern's matches are taken whatever their extension.
bool IsPictureName(const std::string& path) {
  static const char* const kExts[] = {".jpg", ".jpeg", ".jpe", ".png",  ".bmp",  ".gif",
                                      ".tif", ".tiff", ".webp", ".heic", ".heif", ".hif"};
  const std::string ext = LowerCase(ExtractFileExt(path));
  for (const char* e : kExts)
    if (ext == e) return true;
  return false;
}

// "a, b and c", the first few names of a list and how many more there are.
std::string FirstFew(const std::vector<std::string>& names) {
  // Example: two names give "a and b", three give "a, b and c", and five give "a, b, c and 2
  // more".
  constexpr size_t kNamed = 3;
  std::string out;
  const size_t shown = std::min(names.size(), kNamed);
  for (size_t i = 0; i < shown; ++i)
    out += (i == 0 ? "" : i + 1 == shown && names.size() == shown ? " and " : ", ") + names[i];
  if (names.size() > shown) out += " and " + std::to_string(names.size() - shown) + " more";
  return out;
}

// The first bytes of a file: enough for the EXIF block, which comes first.
Bytes ReadHead(const std::string& path) {
  Bytes head;
  TReadLimits limits;
  // 128 KiB with Truncate set, so the read stops at that many bytes for a large file.
  limits.MaxBytes = 128 * 1024;
  limits.Truncate = true;
  show::ReadWholeFile(path, head, limits);
  return head;
}

// The file's modification time in local time, written as EXIF writes times.
std::string ModifiedTime(const std::string& path) {
  // Returns empty on any filesystem or clock error. The format matches EXIF's, so both kinds of
  // time sort correctly as text.
  std::error_code ec;
  const fs::file_time_type when = fs::last_write_time(PathOf(path), ec);
  if (ec) return {};
  const std::time_t seconds =
      std::chrono::system_clock::to_time_t(std::chrono::file_clock::to_sys(when));
  const std::tm* t = std::localtime(&seconds);
  if (!t) return {};
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y:%m:%d %H:%M:%S", t);
  return buf;
}

// The EXIF block of a JPEG; empty for other pictures.
TExifInfo PictureExif(const std::string& path) {
  // Only a JPEG's head is parsed; any other kind gives an empty description and an empty date.
  const Bytes head = ReadHead(path);
  return DetectImageKind(head) == TImageKind::Jpeg ? ReadExif(head) : TExifInfo{};
}

std::string Taken(const TExifInfo& exif, const std::string& path) {
  // The fallback can itself be empty, and an empty time sorts before every real one.
  return exif.DateTaken.empty() ? ModifiedTime(path) : exif.DateTaken;
}

}  // namespace

std::string TimeTaken(const std::string& path) { return Taken(PictureExif(path), path); }

std::vector<TFolderPicture> ListPictures(const std::string& from, TSortBy sort, TCaptionFrom captions,
                                         const std::string& field, std::vector<std::string>* notes) {
  std::vector<std::string> paths;
  std::vector<std::string> others;  // files of the folder that are no pictures
  if (IsPattern(from)) {
    paths = MatchingFiles(from);
    if (paths.empty()) {
      // A quoted pattern keeps its "~", which only the shell reads as the
      // home folder.
      const bool tilde = from.rfind("~/", 0) == 0;
      throw EShowPack(field + ": no file matches \"" + from + "\"" +
                      (tilde ? "; the shell reads \"~\" as your home folder only outside quotes: ~/'" +
                                   from.substr(2) + "'"
                             : ""));
    }
  } else {
    std::error_code ec;
    // An error while checking counts as "not a folder".
    if (!fs::is_directory(PathOf(from), ec)) throw EShowPack(field + ": \"" + from + "\" is not a folder");
    fs::directory_iterator it(PathOf(from), ec);
    if (ec) throw EShowPack(field + ": cannot read the folder \"" + from + "\": " + ec.message());
    for (const auto& e : it) {
      const std::string name = Utf8Of(e.path().filename());
      std::error_code ec2;
      // Names starting with '.' are skipped as hidden. An error while checking the file type
      // counts as not a regular file.
      if (name.empty() || name[0] == '.' || !e.is_regular_file(ec2)) continue;
      if (IsPictureName(name)) paths.push_back(Utf8Of(e.path()));
      else others.push_back(name);
    }
    if (paths.empty())
      throw EShowPack(field + ": the folder \"" + from + "\" holds no picture (" + PictureKinds + ")");
  }
  std::sort(paths.begin(), paths.end(), NaturalLess);
  // `others` is filled only for a folder, so a pattern never adds this note.
  if (notes && !others.empty()) {
    std::sort(others.begin(), others.end(), NaturalLess);
    notes->push_back(from + ": left out " + std::to_string(others.size()) +
                     (others.size() == 1 ? " file that is not a picture (" : " files that are not pictures (") +
                     PictureKinds + "): " + FirstFew(others));
  }
  size_t changedCaptions = 0;

  std::vector<TFolderPicture> out;
  std::vector<std::string> taken;
  // Sorting by name with no captions, or with file-name captions, opens no picture file here.
  const bool needExif = sort == TSortBy::Time || captions == TCaptionFrom::Description;
  for (const std::string& p : paths) {
    const TExifInfo exif = needExif ? PictureExif(p) : TExifInfo{};
    TFolderPicture pic{p, {}};
    if (captions == TCaptionFrom::FileName) {
      const std::string name = ExtractFileName(p);
      // The extension is cut off: "IMG_1.jpg" gives "IMG_1". With NoCaptions, the caption stays
      // empty.
      pic.Caption = name.substr(0, name.size() - ExtractFileExt(name).size());
    } else if (captions == TCaptionFrom::Description) {
      pic.Caption = exif.Description;
    }
    bool changed = false;
    pic.Caption = CaptionText(pic.Caption, 255, &changed);
    if (changed) ++changedCaptions;
    out.push_back(std::move(pic));
    if (sort == TSortBy::Time) taken.push_back(Taken(exif, p));
  }
  if (notes && changedCaptions)
    notes->push_back(from + ": " + std::to_string(changedCaptions) + (changedCaptions == 1 ? " caption" : " captions") +
                     " made from " + (captions == TCaptionFrom::FileName ? "file names" : "picture descriptions") +
                     " had letters the show's code page (Windows-1252) cannot hold, written in Latin letters"
                     " (\"?\" where none fits)");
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
