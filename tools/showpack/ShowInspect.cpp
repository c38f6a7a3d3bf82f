#include "tools/showpack/ShowInspect.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/Cp1252.h"
#include "showsaver/showfiles/EffectNames.h"
#include "tools/showpack/ShowContainer.h"
#include "tools/showpack/ShowDescription.h"
#include "tools/showpack/ShowImages.h"
#include "tools/showpack/ShowSystem.h"

namespace show::pack {

namespace fs = std::filesystem;

namespace {

std::string ColorText(TColor c) {
  const Json j = ColorToJson(c);
  if (j.is_string()) return j.get<std::string>();
  char buf[32];
  std::snprintf(buf, sizeof buf, "system colour %u (0x%08X)", static_cast<unsigned>(c) & 0xFF, static_cast<unsigned>(c));
  return buf;
}

// A quoted one-line form of a text: line breaks as \n.
std::string Quoted(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '\n') out += "\\n";
    else if (c == '\r') out += "\\r";
    else if (c == '"') out += "\\\"";
    else out += c;
  }
  return out + "\"";
}

std::string StyleText(uint8_t style) {
  std::string out;
  for (int k = 0; k < 4; ++k) {
    if (!(style & (1 << k))) continue;
    if (!out.empty()) out += '+';
    out += StyleNames[k];
  }
  return out.empty() ? "regular" : out;
}

std::string PlacementText(const TSlideCaption& c) {
  if (c.Position >= 0 && c.Position < 6) return PlacementNames[c.Position];
  return "at (" + std::to_string(c.X) + ", " + std::to_string(c.Y) + ")" +
         (c.Position == 6 ? "" : " [position " + std::to_string(c.Position) + "]");
}

// The extension under which an extracted picture is written.
std::string SafeExt(const std::string& ext) {
  if (ext.size() < 2 || ext[0] != '.') return ".bin";
  for (size_t i = 1; i < ext.size(); ++i)
    if (!std::isalnum(static_cast<unsigned char>(ext[i]))) return ".bin";
  return ext;
}

std::string SlideFileName(int slide, const std::string& ext) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "slide%03d", slide);
  return buf + SafeExt(ext);
}

void WriteBytes(const std::string& path, const uint8_t* data, size_t size) {
  std::ofstream out(PathOf(path), std::ios::binary | std::ios::trunc);
  if (out) out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  if (!out) throw EShowPack(path + ": cannot write: " + std::strerror(errno));
}

std::string ImageSize(const uint8_t* data, size_t size) {
  Bytes bytes(data, data + size);
  try {
    const TImageInfo info = CheckImage(bytes, "picture");
    return std::to_string(info.Width) + " x " + std::to_string(info.Height);
  } catch (const Exception& e) {
    return std::string("unreadable: ") + e.what();
  }
}

// A built show as read from its files.
struct TReadShow {
  TSaverSettings Settings = ZeroSettings();
  int64_t SettingsSize = 0;
  std::string ContainerPath;  // empty: none
  Bytes Container;
  TContainerIndex Index;
  std::string SoundPath;      // empty: none beside the settings file
  // Why the container could not be read; empty when it was (or there is
  // none). The settings are read all the same.
  std::string ContainerError;
};

// The settings file, refused unless it has a settings record's size.
void ReadSettings(const std::string& path, TReadShow& show) {
  try {
    LoadSettingsFile(path, show.Settings);
    show.SettingsSize = static_cast<int64_t>(fs::file_size(PathOf(path)));
  } catch (const Exception& e) {
    throw EShowPack(e.what());
  } catch (const fs::filesystem_error& e) {
    throw EShowPack(path + ": " + e.code().message());
  }
  // The settings file has no signature; its size is all that tells it from
  // a program, a picture or anything else given by mistake.
  if (show.SettingsSize != static_cast<int64_t>(sizeof(TSaverSettings)))
    throw EShowPack(path + ": not a show's settings file (" + std::to_string(show.SettingsSize) +
                    " bytes; a settings file has " + std::to_string(sizeof(TSaverSettings)) + ")");
}

// The settings, the container (given, or beside the settings file) and the
// sound file beside the settings file.
TReadShow ReadShow(const TInspectOptions& o) {
  TReadShow show;
  ReadSettings(o.Settings, show);
  show.ContainerPath = o.Container;
  if (show.ContainerPath.empty() && FileExists(ChangeFileExt(o.Settings, ".epi")))
    show.ContainerPath = ChangeFileExt(o.Settings, ".epi");
  if (!show.ContainerPath.empty()) {
    try {
      show.Container = ReadWholeFile(show.ContainerPath, "container");
      show.Index = ReadContainerIndex(show.Container, show.ContainerPath);
      // A container cut short may still end in bytes that read as an index
      // (four zero bytes are an empty one): it must hold every slide.
      const size_t slides = show.Settings.ImageCount;
      size_t pictures = 0;
      while (pictures < show.Index.Entries.size() && show.Index.Entries[pictures].Length > 0) ++pictures;
      if (pictures < slides)
        throw EShowPack(show.ContainerPath + ": the show has " + std::to_string(slides) + " slides, the container " +
                        std::to_string(pictures) + " pictures; it is damaged or cut short: build the show or copy "
                        "it again");
    } catch (const EShowPack& e) {
      show.ContainerError = e.what();
      show.Container.clear();
      show.Index = {};
    }
  }
  const TSaverSettings& s = show.Settings;
  const std::string soundExt = FixedText(s.SoundExt);
  if (s.HasSound && !soundExt.empty() && FileExists(ChangeFileExt(o.Settings, soundExt)))
    show.SoundPath = ExpandFileName(ChangeFileExt(o.Settings, soundExt));
  return show;
}

// Every slide's picture and the sound written into `extractDir`; the
// description names these copies.
TDescribedFiles ExtractFiles(const TReadShow& show, const TInspectOptions& o) {
  TDescribedFiles files;
  std::error_code ec;
  fs::create_directories(PathOf(o.ExtractDir), ec);
  if (!fs::is_directory(PathOf(o.ExtractDir), ec)) throw EShowPack(o.ExtractDir + ": cannot create the folder");
  std::string dir = ExpandFileName(o.ExtractDir);
  if (!std::strchr(kPathDelimiters, dir.back())) dir += static_cast<char>(fs::path::preferred_separator);
  if (show.ContainerPath.empty()) throw EShowPack("--extract: no image container beside " + o.Settings);
  const int slides = show.Settings.ImageCount;
  if (slides > static_cast<int>(show.Index.Entries.size()))
    throw EShowPack(show.ContainerPath + ": the show has " + std::to_string(slides) + " slides but the index only " +
                    std::to_string(show.Index.Entries.size()) + " entries");
  for (int i = 0; i < slides; ++i) {
    const TContainerEntry& e = show.Index.Entries[static_cast<size_t>(i)];
    if (e.Length == 0)
      throw EShowPack(show.ContainerPath + ": entry " + std::to_string(i) + " points at no picture");
    const std::string path = dir + SlideFileName(i + 1, e.Ext);
    WriteBytes(path, show.Container.data() + e.Offset, e.Length);
    files.Images.push_back(path);
  }
  if (!show.SoundPath.empty()) {
    const std::string copy = dir + ExtractFileName(show.SoundPath);
    const Bytes sound = ReadWholeFile(show.SoundPath, "sound");
    WriteBytes(copy, sound.data(), sound.size());
    files.Sound = copy;
  }
  return files;
}

void PrintSettings(const TReadShow& show, const std::string& settingsPath, std::ostream& out) {
  const TSaverSettings& s = show.Settings;
  out << "Settings file:  " << settingsPath << " (" << show.SettingsSize << " bytes"
      << (show.SettingsSize == static_cast<int64_t>(kSettingsSize) ? "" : "; a complete record has 77965") << ")\n";
  out << "Name:           " << Quoted(RecordText(s.Name, 100)) << "\n";
  out << "Slides:         " << static_cast<int>(s.ImageCount) << "\n";
  out << "Background:     " << ColorText(s.BackColor) << "\n";
  out << "Image size:     " << (s.FitToScreen ? "fit to screen" : "original") << "\n";
  out << "Interval:       " << s.Interval << " s\n";
  out << "Order:          " << (s.Sequential ? "sequential" : "random") << "\n";
  out << "Effects:        ";
  bool first = true;
  for (int k = 0; k < kEffectCount; ++k)
    if (s.Effects[k]) {
      out << (first ? "" : ", ") << EffectNames[k];
      first = false;
    }
  out << (first ? "(none)" : "") << "\n";
  out << "Title screen:   " << (s.ShowTitle ? "yes" : "no") << "\n";
  out << "Sound:          " << (s.HasSound ? "yes" : "no") << ", extension " << Quoted(RecordText(s.SoundExt))
      << ", " << (s.SoundOn ? "on" : "off");
  if (s.HasSound) out << ", file " << (show.SoundPath.empty() ? "missing" : show.SoundPath);
  out << "\n";
  out << "Description:    " << Quoted(RecordText(s.Description)) << "\n";
  out << "URL:            " << Quoted(RecordText(s.Url)) << "\n";
  out << "Company:        " << Quoted(RecordText(s.Company)) << "\n";
  out << "Copyright:      " << Quoted(RecordText(s.Copyright)) << "\n";
}

void PrintCaptions(const TSaverSettings& s, std::ostream& out) {
  for (int i = 0; i < s.ImageCount; ++i) {
    const TSlideCaption& c = s.Captions[i];
    out << "Slide " << (i + 1) << ":";
    static const TSlideCaption kNone{};
    if (std::memcmp(&c, &kNone, sizeof c) == 0) {
      out << " no caption\n";
      continue;
    }
    const std::string text = RecordText(c.Text);
    if (text.empty()) out << " no caption";
    else out << " caption " << Quoted(text);
    out << "; font " << Quoted(RecordText(c.Font.Name)) << " " << c.Font.Size << " pt " << StyleText(c.Font.Style)
        << " " << ColorText(c.Font.Color) << ", " << PlacementText(c) << "\n";
  }
}

void PrintContainer(const TReadShow& show, std::ostream& out) {
  if (show.ContainerPath.empty()) {
    out << "Container:      none\n";
    return;
  }
  const TContainerIndex& index = show.Index;
  out << "Container:      " << show.ContainerPath << " (" << show.Container.size() << " bytes), index "
      << index.IndexLength << " bytes, leading byte " << static_cast<int>(index.Leading) << ", "
      << index.Entries.size() << " entries\n";
  for (size_t i = 0; i < index.Entries.size(); ++i) {
    const TContainerEntry& e = index.Entries[i];
    out << "  " << (i + 1) << ": offset " << e.Offset << ", " << e.Length << " bytes, " << Quoted(e.Ext);
    if (e.Length > 0) out << ", " << ImageSize(show.Container.data() + e.Offset, e.Length);
    if (static_cast<int>(i) >= show.Settings.ImageCount) out << " (not a slide)";
    out << "\n";
  }
}

}  // namespace

void InspectShow(const TInspectOptions& o, std::ostream& out) {
  const TReadShow show = ReadShow(o);
  if (o.AsJson) {
    // A description must name pictures that are there: they lie only inside
    // the container until --extract writes them. Refused before anything is
    // written, so that no description names files that do not exist and no
    // picture is written where the user did not ask.
    if (show.Settings.ImageCount > 0 && o.ExtractDir.empty())
      throw EShowPack(o.Settings + ": --json names each slide's picture as a file, and the pictures lie inside the "
                                   "container; give --extract DIR to write them there (slide001.jpg, ...) and name "
                                   "them");
    if (!show.ContainerError.empty()) throw EShowPack(show.ContainerError);
    TDescribedFiles files;
    if (!o.ExtractDir.empty()) files = ExtractFiles(show, o);
    else files.Sound = show.SoundPath;
    files.FileName = ExtractFileName(ChangeFileExt(o.Settings, ""));
    out << DescribeShow(show.Settings, files).dump(2) << "\n";
    return;
  }
  if (!o.ExtractDir.empty() && show.ContainerError.empty()) ExtractFiles(show, o);
  PrintSettings(show, o.Settings, out);
  PrintCaptions(show.Settings, out);
  if (!show.ContainerError.empty()) {
    // What could be read is shown; the container's fault ends the report.
    out << "Container:      " << show.ContainerPath << " (cannot be read)\n";
    out.flush();
    throw EShowPack(show.ContainerError);
  }
  PrintContainer(show, out);
}

}  // namespace show::pack
