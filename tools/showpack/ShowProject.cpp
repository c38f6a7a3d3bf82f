/*
 * Holds an editable show and keeps two parallel stores in step: Slides, and the fixed
 * Settings.Captions array where entry i belongs to slide i, with ImageCount following the slide
 * count. Every slide edit moves the captions the same way. Loading reads a description and makes
 * all paths absolute. Saving writes paths relative to the target folder and first runs the full
 * showpack check (ProjectPlan) on the same description, then replaces the file atomically. Caption
 * and sound setters build the new value in a copy, so a refused text leaves the project unchanged.
 */
#include "tools/showpack/ShowProject.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "platform/Files.h"
#include "tools/showpack/ShowBuild.h"
#include "tools/showpack/ShowSystem.h"

namespace show::pack {

namespace fs = std::filesystem;

namespace {

// Compares every byte of the record. An all-zero caption is what this file treats as "no caption
// yet" (see SetCaptionText and CaptionLook).
bool IsZero(const TSlideCaption& cap) {
  const auto* b = reinterpret_cast<const uint8_t*>(&cap);
  return std::all_of(b, b + sizeof cap, [](uint8_t v) { return v == 0; });
}

// The path as the description gives it: relative to the description's
// folder when the picture lies beneath it, so that the folder can move.
std::string DescribedPath(const std::string& path, const std::string& folder) {
  if (path.empty() || folder.empty()) return path;
  const fs::path rel = PathOf(path).lexically_normal().lexically_relative(PathOf(folder).lexically_normal());
  // Example: with folder /shows/, /shows/pics/a.jpg becomes "pics/a.jpg". /other/a.jpg gives
  // "../other/a.jpg" and so stays full.
  if (rel.empty() || *rel.begin() == "..") return path;
  return Utf8Of(rel);
}

std::string FullPath(const std::string& path) { return Utf8Of(fs::absolute(PathOf(path)).lexically_normal()); }

// Fits the uint8_t because AddSlide refuses more than 255 slides.
void SyncCount(TShowProject& p) { p.Settings.ImageCount = static_cast<uint8_t>(p.Slides.size()); }

}  // namespace

TShowProject NewProject(const std::string& name) {
  TShowProject p;
  PutRecordText(p.Settings.Name, 100, name, "name");
  return p;
}

TShowProject LoadProject(const std::string& path) {
  TShowPlan plan = ReadDescription(path);
  TShowProject p;
  p.Settings = plan.Settings;
  // A file name equal to the show's name is stored empty, so it keeps following the name after a
  // rename.
  p.FileName = plan.FileName == plan.DisplayName ? "" : plan.FileName;
  p.Slides = std::move(plan.Slides);
  p.SoundFile = plan.SoundFile;
  // A description opened by a relative path names its files relative to
  // the working folder; the project holds them in full, so that it can be
  // saved elsewhere.
  for (TSlideSource& s : p.Slides) s.Image = FullPath(s.Image);
  if (!p.SoundFile.empty()) p.SoundFile = FullPath(p.SoundFile);
  return p;
}

Json ProjectDescription(const TShowProject& p, const std::string& folder) {
  TDescribedFiles files;
  files.FileName = p.FileName.empty() ? ProjectName(p) : p.FileName;
  for (const TSlideSource& s : p.Slides) files.Images.push_back(DescribedPath(s.Image, folder));
  files.Sound = DescribedPath(p.SoundFile, folder);
  TSaverSettings s = p.Settings;
  s.ImageCount = static_cast<uint8_t>(std::min(p.Slides.size(), kMaxSlides));
  Json doc = DescribeShow(s, files);
  // A file name equal to the show's name is left to follow it.
  if (p.FileName.empty()) doc.erase("file");
  // Bounded by both counts, since the description holds at most kMaxSlides entries; only true
  // lossless flags are written.
  for (size_t i = 0; i < p.Slides.size() && i < doc["slides"].size(); ++i)
    if (p.Slides[i].Lossless) doc["slides"][i]["lossless"] = true;
  return doc;
}

TShowPlan ProjectPlan(const TShowProject& p, const std::string& folder) {
  if (p.Slides.size() > kMaxSlides)
    throw EShowPack("slides: " + std::to_string(p.Slides.size()) + " slides; a show holds at most 255");
  return ParseDescription(ProjectDescription(p, folder), folder);
}

void SaveProject(const TShowProject& p, const std::string& path) {
  // The folder of the file being written, so relative paths point from where the description will
  // lie.
  const std::string folder = ExtractFilePath(ExpandFileName(path));
  // What showpack would refuse is not written.
  try {
    // The plan itself is discarded; only its checks matter, and their message is prefixed with the
    // target path.
    ProjectPlan(p, folder);
  } catch (const EShowPack& e) {
    throw EShowPack(path + ": " + e.what());
  }
  const std::string text = ProjectDescription(p, folder).dump(2) + "\n";
  if (const int err = WriteFileAtomic(path, text.data(), text.size()))
    throw EShowPack(path + ": cannot write: " + SysErrorMessage(err));
}

std::string ProjectName(const TShowProject& p) { return RecordText(p.Settings.Name, 100); }

void AddSlide(TShowProject& p, const std::string& image) {
  if (p.Slides.size() >= kMaxSlides)
    throw EShowPack(image + ": a show holds at most 255 slides; remove one to add this picture");
  // The new slide's entry is zeroed before the push, so it starts with no caption even if that
  // slot held old data.
  p.Settings.Captions[p.Slides.size()] = TSlideCaption{};
  p.Slides.push_back({image, false});
  SyncCount(p);
}

void RemoveSlide(TShowProject& p, size_t index) {
  if (index >= p.Slides.size()) return;
  p.Slides.erase(p.Slides.begin() + static_cast<ptrdiff_t>(index));
  TSlideCaption* caps = p.Settings.Captions;
  // Shifts every caption after index down one slot, through entry kMaxSlides, then zeroes that
  // last entry so nothing is duplicated.
  std::memmove(&caps[index], &caps[index + 1], sizeof caps[0] * (kMaxSlides - index));
  caps[kMaxSlides] = TSlideCaption{};
  SyncCount(p);
}

void MoveSlide(TShowProject& p, size_t from, size_t to) {
  if (from >= p.Slides.size() || to >= p.Slides.size() || from == to) return;
  const TSlideSource slide = p.Slides[from];
  const TSlideCaption cap = p.Settings.Captions[from];
  // After removal, inserting at `to` puts the slide at final index `to`. Example: A B C D with 0→2
  // gives B C D, then B C A D; the captions go through the same remove and insert.
  RemoveSlide(p, from);
  p.Slides.insert(p.Slides.begin() + static_cast<ptrdiff_t>(to), slide);
  TSlideCaption* caps = p.Settings.Captions;
  std::memmove(&caps[to + 1], &caps[to], sizeof caps[0] * (kMaxSlides - to));
  caps[to] = cap;
  SyncCount(p);
}

void SortSlides(TShowProject& p, TSortBy by) {
  const size_t n = p.Slides.size();
  std::vector<size_t> order(n);
  std::vector<std::string> names(n), taken(n);
  for (size_t i = 0; i < n; ++i) {
    order[i] = i;
    names[i] = ExtractFileName(p.Slides[i].Image);
    // Capture times are read once per slide before sorting, not in every comparison.
    if (by == TSortBy::Time) taken[i] = TimeTaken(p.Slides[i].Image);
  }
  // Ties fall back to the natural order of file names, then of full paths; the stable sort keeps
  // the order of slides equal in all three.
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    if (by == TSortBy::Time && taken[a] != taken[b]) return taken[a] < taken[b];
    if (NaturalLess(names[a], names[b])) return true;
    if (NaturalLess(names[b], names[a])) return false;
    return NaturalLess(p.Slides[a].Image, p.Slides[b].Image);
  });
  std::vector<TSlideSource> slides;
  std::vector<TSlideCaption> caps;
  for (size_t i : order) {
    slides.push_back(p.Slides[i]);
    caps.push_back(p.Settings.Captions[i]);
  }
  p.Slides = std::move(slides);
  // Captions are reordered by the same permutation. ImageCount needs no update because the count
  // is unchanged.
  for (size_t i = 0; i < n; ++i) p.Settings.Captions[i] = caps[i];
}

void SetCaptionText(TShowProject& p, size_t index, const std::string& utf8) {
  if (index >= p.Slides.size()) return;
  TSlideCaption& cap = p.Settings.Captions[index];
  if (utf8.empty()) {
    // Only the text goes: the look stays for the next text typed.
    std::memset(cap.Text, 0, sizeof cap.Text);
    return;
  }
  // The text is written into a copy, so a refused text leaves the caption as it was; a slide with
  // no caption starts from the default look.
  TSlideCaption next = IsZero(cap) ? DefaultCaption() : cap;
  PutRecordText(next.Text, sizeof next.Text, utf8, "the caption of slide " + std::to_string(index + 1));
  cap = next;
}

std::string CaptionText(const TShowProject& p, size_t index) {
  return index < p.Slides.size() ? RecordText(p.Settings.Captions[index].Text) : "";
}

TSlideCaption CaptionLook(const TShowProject& p, size_t index) {
  TSlideCaption look = index < p.Slides.size() && !IsZero(p.Settings.Captions[index]) ? p.Settings.Captions[index]
                                                                                      : DefaultCaption();
  // The text is zeroed so that callers see only the look.
  std::memset(look.Text, 0, sizeof look.Text);
  return look;
}

void SetCaptionLook(TShowProject& p, size_t index, const TSlideCaption& look) {
  if (index >= p.Slides.size()) return;
  TSlideCaption& cap = p.Settings.Captions[index];
  TSlideCaption next = look;
  // The slide's current text bytes replace the look's text.
  std::memcpy(next.Text, cap.Text, sizeof next.Text);
  cap = next;
}

void SetEveryCaptionLook(TShowProject& p, const TSlideCaption& look) {
  for (size_t i = 0; i < p.Slides.size(); ++i) SetCaptionLook(p, i, look);
}

void SetCaptionFont(TSlideCaption& look, const std::string& utf8) {
  PutRecordText(look.Font.Name, sizeof look.Font.Name, utf8, "the font");
}

void SetSound(TShowProject& p, const std::string& path, bool on) {
  TSaverSettings& s = p.Settings;
  if (path.empty()) {
    p.SoundFile.clear();
    s.HasSound = 0;
    std::memset(s.SoundExt, 0, sizeof s.SoundExt);
    s.SoundOn = 0;
    return;
  }
  const std::string ext = ExtractFileExt(path);
  // Checked before any field changes, so a refused kind leaves the project as it was.
  if (!SaverPlaysSound(ext))
    throw EShowPack(path + ": the saver plays .mp3, .wav, .mid and .rmi files, not \"" + ext + "\"");
  // The extension goes through a temporary buffer so that a refusal from PutRecordText leaves
  // SoundExt untouched.
  char stored[sizeof s.SoundExt];
  PutRecordText(stored, sizeof stored, ext, "the music's extension");
  std::memcpy(s.SoundExt, stored, sizeof stored);
  p.SoundFile = path;
  s.HasSound = 1;
  s.SoundOn = on;
}

}  // namespace show::pack
