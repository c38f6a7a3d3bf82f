// A show's slides taken from a folder of pictures or a file-name pattern:
// which files, in what order, and the captions they bring.
#pragma once

#include <string>
#include <vector>

namespace show::pack {

enum class TSortBy { Name, Time };
enum class TCaptionFrom { None, FileName, Description };

struct TFolderPicture {
  std::string Path;
  std::string Caption;  // UTF-8; empty: no caption
};

// The pictures `from` names: every JPEG, PNG and BMP file (by extension,
// any case; hidden files left out) directly in a folder, or every regular
// file matching a pattern with *, ? or [...]. Sorted by name (numbers in
// names compared by value, "IMG_2" before "IMG_10";
// letters without regard to case), or by the time taken:
// the EXIF time of a JPEG, else the file's modification time, ties by name.
// Raises EShowPack naming `field` when nothing is found.
std::vector<TFolderPicture> ListPictures(const std::string& from, TSortBy sort, TCaptionFrom captions,
                                         const std::string& field);

// Whether a path is a pattern rather than a file or folder name.
bool IsPattern(const std::string& path);

// Names compared as people sort them: runs of digits by their value,
// letters without regard to case.
bool NaturalLess(const std::string& a, const std::string& b);

// A UTF-8 text as a caption can hold it: Windows-1252, characters it cannot
// hold as '?', bytes that are not UTF-8 taken as Windows-1252, at most
// `max` bytes. Returned as UTF-8 again.
std::string CaptionText(const std::string& text, size_t max);

}  // namespace show::pack
