// The show as a program edits it: the settings record a description becomes
// and the files it names, read from and written as showpack's JSON
// description, so that `showpack build` makes the same show of a saved one.
#pragma once

#include <string>
#include <vector>

#include "tools/showpack/ShowDescription.h"
#include "tools/showpack/ShowFolder.h"

namespace show::pack {

// The most slides a show holds.
constexpr size_t kMaxSlides = 255;

struct TShowProject {
  std::string FileName;  // base name of the show's files; empty: the show's name
  // Name, texts, look and effects; ImageCount and Captions follow Slides
  // through the functions below.
  TSaverSettings Settings = DefaultSettings();
  std::vector<TSlideSource> Slides;  // pictures by their full paths
  std::string SoundFile;             // empty: none
};

// A show of no slides with the description's defaults and the name given.
TShowProject NewProject(const std::string& name);

// The project of a description file, checked as showpack checks it (a
// folder of pictures becomes its list). Raises EShowPack.
TShowProject LoadProject(const std::string& path);

// The description of the project, its paths relative to `folder` (ending
// with a separator) where they lie beneath it, else full.
Json ProjectDescription(const TShowProject& project, const std::string& folder);

// The build plan of the project: its description read back as showpack
// reads it, with every check. Raises EShowPack naming the field.
TShowPlan ProjectPlan(const TShowProject& project, const std::string& folder);

// Writes the description to `path` when showpack takes it; the file is
// replaced whole or not at all. Raises EShowPack.
void SaveProject(const TShowProject& project, const std::string& path);

// The show's name (the record's Name) as UTF-8.
std::string ProjectName(const TShowProject& project);

// Slide edits; a caption goes with its picture. AddSlide refuses the 256th
// slide (EShowPack).
void AddSlide(TShowProject& project, const std::string& image);
void RemoveSlide(TShowProject& project, size_t index);
void MoveSlide(TShowProject& project, size_t from, size_t to);
// Sorts the slides as a folder's pictures are sorted (ListPictures), by
// their file names, or by the time taken with equal times by name.
void SortSlides(TShowProject& project, TSortBy by);

// The caption text of a slide (UTF-8): a slide without a caption gets the
// default caption with this text; an empty text clears the text and keeps
// the look for the next one.
// Raises EShowPack when the show's code page cannot hold it.
void SetCaptionText(TShowProject& project, size_t index, const std::string& utf8);
std::string CaptionText(const TShowProject& project, size_t index);

// The look of a slide's caption (font, size, style, colour, placement): its
// own, or the defaults while the slide has none. Its text is left out.
TSlideCaption CaptionLook(const TShowProject& project, size_t index);
// Gives a slide's caption the look of `look` and keeps its text.
void SetCaptionLook(TShowProject& project, size_t index, const TSlideCaption& look);
// Gives every slide the look of `look`, each keeping its text.
void SetEveryCaptionLook(TShowProject& project, const TSlideCaption& look);
// The face name of a look (UTF-8). Raises EShowPack when it is longer than
// 20 characters or the show's code page cannot hold it.
void SetCaptionFont(TSlideCaption& look, const std::string& utf8);

// The show's music: the file (empty: none) played during the show when
// `on`. Raises EShowPack, leaving the project as it was, for a kind the
// saver does not play.
void SetSound(TShowProject& project, const std::string& path, bool on);

}  // namespace show::pack
