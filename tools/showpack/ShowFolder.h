// A show's slides taken from a folder of pictures or a file-name pattern:
// which files, in what order, and the captions they bring.
#pragma once

#include <string>
#include <vector>

namespace show::pack {

enum class TSortBy { Name, Time };
enum class TCaptionFrom { NoCaptions, FileName, Description };

struct TFolderPicture {
  std::string Path;
  std::string Caption;  // UTF-8; empty: no caption
};

// The pictures `from` names: every JPEG, PNG, BMP, GIF, TIFF, WebP and
// HEIC file (by extension, any case; hidden files left out) directly in a
// folder, or every regular file matching a pattern with *, ? or [...].
// Sorted by name (numbers in names compared by value, "IMG_2" before
// "IMG_10"; letters without regard to case), or by the time taken: the
// EXIF time of a JPEG, else the file's modification time, ties by name.
// Raises EShowPack naming `field` when nothing is found. `notes` (when
// given) receives one line for the folder's other files, which are left
// out, and one for captions whose letters had to be changed.
std::vector<TFolderPicture> ListPictures(const std::string& from, TSortBy sort, TCaptionFrom captions,
                                         const std::string& field, std::vector<std::string>* notes = nullptr);

// When a picture was taken, as "YYYY:MM:DD HH:MM:SS" (which sorts as
// text): the EXIF time of a JPEG, else the file's modification time; what
// ListPictures sorts by.
std::string TimeTaken(const std::string& path);

// Whether a path is a pattern rather than a file or folder name.
bool IsPattern(const std::string& path);

// Names compared as people sort them: runs of digits by their value,
// letters without regard to case.
bool NaturalLess(const std::string& a, const std::string& b);

// A UTF-8 text as a caption can hold it: Windows-1252, characters it cannot
// hold written in Latin letters where they have a plain form and as '?'
// otherwise (PlainLetters), bytes that are not UTF-8 taken as
// Windows-1252, at most `max` bytes. Returned as UTF-8 again. `changed`
// (when given) tells whether a character was replaced.
std::string CaptionText(const std::string& text, size_t max, bool* changed = nullptr);

}  // namespace show::pack
