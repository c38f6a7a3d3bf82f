// The show description: the JSON text from which showpack builds a show, and
// which `showpack inspect --json` writes back from a built one. docs/showpack.md
// describes every field.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/SysUtils.h"
#include "showsaver/showfiles/SaverSettings.h"

namespace show::pack {

// Every refusal of the tool: the text names the field or the file at fault.
class EShowPack : public Exception {
  using Exception::Exception;
};

using Json = nlohmann::ordered_json;

// The placement names of caption positions 0 to 5.
extern const char* const PlacementNames[6];

// The names of font style bits 0 to 3.
extern const char* const StyleNames[4];

// A fixed text field of the settings record (Windows-1252, NUL-padded) as
// UTF-8.
std::string RecordText(const char* field, size_t max);
template <size_t N>
std::string RecordText(const char (&field)[N]) {
  return RecordText(field, N);
}

struct TSlideSource {
  std::string Image;      // path of the picture file
  bool Lossless = false;  // a PNG becomes a 24-bit BMP, not a JPEG
};

// Everything a build needs, checked: the complete settings record and the
// files that go with it.
struct TShowPlan {
  std::string FileName;      // base name of the show's files (NAME.epc ...)
  std::string DisplayName;   // the show's name as UTF-8, for the uninstall entry
  TSaverSettings Settings = ZeroSettings();
  std::vector<TSlideSource> Slides;
  std::string SoundFile;     // empty: no sound
  // What the user should know that is no reason to refuse the show (files
  // of a folder left out, captions whose letters were changed): one line
  // each, naming the folder.
  std::vector<std::string> Notes;
};

// Reads and checks the description file; relative paths in it are taken
// from the file's folder. Raises EShowPack.
TShowPlan ReadDescription(const std::string& path);

// Where the pictures of "slides": {"from": ...} were named: in a
// description, or on the command line in place of one (showpack build
// PICTURES). Given on the command line, a folder's refusals name the folder
// alone (no field of a description), and a folder of more than 255
// pictures gives its first 255 in order with a note saying how many were
// left out, where a description's is refused.
enum class TPicturesGiven { InDescription, OnCommandLine };

// The same for a parsed description; baseDir ends with '/' or is empty.
TShowPlan ParseDescription(const Json& doc, const std::string& baseDir,
                           TPicturesGiven given = TPicturesGiven::InDescription);

// The files a description written by inspect refers to.
struct TDescribedFiles {
  std::string FileName;             // base name of the show's files
  std::vector<std::string> Images;  // one per slide
  std::string Sound;                // empty: none
};

// A description that ParseDescription turns back into the same record (for a
// record whose unused bytes are zero and whose booleans are 0 or 1).
Json DescribeShow(const TSaverSettings& settings, const TDescribedFiles& files);

// "#RRGGBB" of an RGB colour, or the number for a system colour.
Json ColorToJson(TColor color);

// The record a description starts from: what ParseDescription stores for
// every field the description leaves out, with every effect on and no
// slides.
TSaverSettings DefaultSettings();

// The caption an empty caption object gives (its font, size, colour and
// place), without text.
TSlideCaption DefaultCaption();

// A UTF-8 text into a fixed text field of the record as Windows-1252,
// NUL-padded, checked as the description's texts are: a letter the code
// page lacks or a text longer than `size` is refused naming `field`.
// Raises EShowPack.
void PutRecordText(char* dest, size_t size, const std::string& utf8, const std::string& field);

// A show's name as a description's "name" is checked when it also names the
// show's files: at most 100 Windows-1252 characters, a plain file name.
// Raises EShowPack naming `field`.
void CheckShowName(const std::string& name, const std::string& field);

}  // namespace show::pack
