#include "tools/showpack/ShowInspect.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/Cp1252.h"
#include "showsaver/showfiles/EffectNames.h"
#include "tools/showpack/ShowContainer.h"
#include "tools/showpack/ShowDescription.h"
#include "tools/showpack/ShowImages.h"

namespace show::pack {

namespace fs = std::filesystem;

namespace {

std::string Text(const char* field, size_t max) { return Cp1252ToUtf8(FixedText(field, max)); }
template <size_t N>
std::string Text(const char (&field)[N]) {
  return Text(field, N);
}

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
  static const char* const kStyles[4] = {"bold", "italic", "underline", "strikeout"};
  std::string out;
  for (int k = 0; k < 4; ++k)
    if (style & (1 << k)) out += (out.empty() ? "" : "+") + std::string(kStyles[k]);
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
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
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

}  // namespace

void InspectShow(const TInspectOptions& o, std::ostream& out) {
  TSaverSettings s = ZeroSettings();
  int64_t settingsSize = 0;
  try {
    LoadSettingsFile(o.Settings, s);
    settingsSize = static_cast<int64_t>(fs::file_size(o.Settings));
  } catch (const Exception& e) {
    throw EShowPack(e.what());
  } catch (const fs::filesystem_error& e) {
    throw EShowPack(o.Settings + ": " + e.code().message());
  }
  // The settings file has no signature; its size is all that tells it from
  // a program, a picture or anything else given by mistake.
  if (settingsSize != static_cast<int64_t>(sizeof(TSaverSettings)))
    throw EShowPack(o.Settings + ": not a show's settings file (" + std::to_string(settingsSize) +
                    " bytes; a settings file has " + std::to_string(sizeof(TSaverSettings)) + ")");
  const std::string baseName = ExtractFileName(ChangeFileExt(o.Settings, ""));

  std::string containerPath = o.Container;
  if (containerPath.empty() && FileExists(ChangeFileExt(o.Settings, ".epi")))
    containerPath = ChangeFileExt(o.Settings, ".epi");
  Bytes container;
  TContainerIndex index;
  if (!containerPath.empty()) {
    container = ReadWholeFile(containerPath, "container");
    index = ReadContainerIndex(container, containerPath);
  }

  // The sound file lies beside the settings file.
  std::string soundPath;
  const std::string soundExt = FixedText(s.SoundExt);
  if (s.HasSound && !soundExt.empty() && FileExists(ChangeFileExt(o.Settings, soundExt)))
    soundPath = ExpandFileName(ChangeFileExt(o.Settings, soundExt));

  TDescribedFiles files;
  files.FileName = baseName;
  const int slides = s.ImageCount;
  if (!o.ExtractDir.empty()) {
    std::error_code ec;
    fs::create_directories(o.ExtractDir, ec);
    if (!fs::is_directory(o.ExtractDir)) throw EShowPack(o.ExtractDir + ": cannot create the folder");
    const std::string dir = ExpandFileName(o.ExtractDir) + (o.ExtractDir.back() == '/' ? "" : "/");
    if (containerPath.empty()) throw EShowPack("--extract: no image container beside " + o.Settings);
    if (slides > static_cast<int>(index.Entries.size()))
      throw EShowPack(containerPath + ": the show has " + std::to_string(slides) + " slides but the index only " +
                      std::to_string(index.Entries.size()) + " entries");
    for (int i = 0; i < slides; ++i) {
      const TContainerEntry& e = index.Entries[static_cast<size_t>(i)];
      if (e.Length == 0) throw EShowPack(containerPath + ": entry " + std::to_string(i) + " points at no picture");
      const std::string path = dir + SlideFileName(i + 1, e.Ext);
      WriteBytes(path, container.data() + e.Offset, e.Length);
      files.Images.push_back(path);
    }
    if (!soundPath.empty()) {
      const std::string copy = dir + ExtractFileName(soundPath);
      const Bytes sound = ReadWholeFile(soundPath, "sound");
      WriteBytes(copy, sound.data(), sound.size());
      files.Sound = copy;
    }
  } else {
    for (int i = 0; i < slides; ++i) {
      const std::string ext = i < static_cast<int>(index.Entries.size()) ? index.Entries[static_cast<size_t>(i)].Ext : ".jpg";
      files.Images.push_back(SlideFileName(i + 1, ext));
    }
    files.Sound = soundPath;
  }

  if (o.AsJson) {
    out << DescribeShow(s, files).dump(2) << "\n";
    return;
  }

  out << "Settings file:  " << o.Settings << " (" << settingsSize << " bytes"
      << (settingsSize == static_cast<int64_t>(kSettingsSize) ? "" : "; a complete record has 77965") << ")\n";
  out << "Name:           " << Quoted(Text(s.Name, 100)) << "\n";
  out << "Slides:         " << slides << "\n";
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
  out << "Sound:          " << (s.HasSound ? "yes" : "no") << ", extension " << Quoted(Text(s.SoundExt))
      << ", " << (s.SoundOn ? "on" : "off");
  if (s.HasSound) out << ", file " << (soundPath.empty() ? "missing" : soundPath);
  out << "\n";
  out << "Description:    " << Quoted(Text(s.Description)) << "\n";
  out << "URL:            " << Quoted(Text(s.Url)) << "\n";
  out << "Company:        " << Quoted(Text(s.Company)) << "\n";
  out << "Copyright:      " << Quoted(Text(s.Copyright)) << "\n";
  for (int i = 0; i < slides; ++i) {
    const TSlideCaption& c = s.Captions[i];
    out << "Slide " << (i + 1) << ":";
    static const TSlideCaption kNone{};
    if (std::memcmp(&c, &kNone, sizeof c) == 0) {
      out << " no caption\n";
      continue;
    }
    const std::string text = Text(c.Text);
    if (text.empty()) out << " no caption";
    else out << " caption " << Quoted(text);
    out << "; font " << Quoted(Text(c.Font.Name)) << " " << c.Font.Size << " pt " << StyleText(c.Font.Style) << " "
        << ColorText(c.Font.Color) << ", " << PlacementText(c) << "\n";
  }
  if (containerPath.empty()) {
    out << "Container:      none\n";
    return;
  }
  out << "Container:      " << containerPath << " (" << container.size() << " bytes), index " << index.IndexLength
      << " bytes, leading byte " << static_cast<int>(index.Leading) << ", " << index.Entries.size() << " entries\n";
  for (size_t i = 0; i < index.Entries.size(); ++i) {
    const TContainerEntry& e = index.Entries[i];
    out << "  " << (i + 1) << ": offset " << e.Offset << ", " << e.Length << " bytes, " << Quoted(e.Ext);
    if (e.Length > 0) out << ", " << ImageSize(container.data() + e.Offset, e.Length);
    if (static_cast<int>(i) >= slides) out << " (not a slide)";
    out << "\n";
  }
}

}  // namespace show::pack
