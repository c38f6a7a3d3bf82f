/*
 * Turns a JSON show description into a TShowPlan (the saver's settings record, the slide sources,
 * the sound file and notes for the user), and turns built settings back into such a description.
 * ParseDescription runs the parts in a fixed order: texts, look, effects, sound, then the slides,
 * either listed or gathered from a folder. Every refusal goes through Fail, so its message starts
 * with the field's path, and ReadDescription adds the file's path in front. PlacementNames,
 * StyleNames and kFreePosition are shared by both directions, so DescribeShow's output reads back
 * through ParseDescription.
 */
#include "tools/showpack/ShowDescription.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/Cp1252.h"
#include "platform/Files.h"
#include "showsaver/showfiles/EffectNames.h"
#include "tools/showpack/ShowFolder.h"
#include "tools/showpack/ShowLetters.h"
#include "tools/showpack/ShowSystem.h"

namespace show::pack {

namespace fs = std::filesystem;

// Index k is caption position k; ParseCaption and DescribeCaption both map names to positions by
// this order.
const char* const PlacementNames[6] = {"top-left",    "top-center",    "top-right",
                                       "bottom-left", "bottom-center", "bottom-right"};

// Bit k of a caption's style byte is StyleNames[k]: ["bold", "underline"] gives 1 | 4 = 5.
const char* const StyleNames[4] = {"bold", "italic", "underline", "strikeout"};

// Turns the Windows-1252 bytes that FixedText takes from a fixed field into UTF-8; it is the
// reverse of PutText.
std::string RecordText(const char* field, size_t max) { return Cp1252ToUtf8(FixedText(field, max)); }

namespace {

// Caption position used for free placement at (X, Y).
constexpr int32_t kFreePosition = 6;

// The longest pause between slides, in seconds: the settings dialog's
// range ends there (its up-down control runs from 1 to 60).
constexpr int64_t kMaxInterval = 60;

// The message starts with the field's path, for example "slides[2].image: is empty".
[[noreturn]] void Fail(const std::string& field, const std::string& what) {
  throw EShowPack(field + ": " + what);
}

// Builds the dotted field paths used in refusals: Join("", "name") is "name", and
// Join("slides[0]", "caption") is "slides[0].caption".
std::string Join(const std::string& path, const std::string& key) {
  return path.empty() ? key : path + "." + key;
}

// The pointer points into obj and stays valid only while obj lives.
const Json* Find(const Json& obj, const char* key) {
  auto it = obj.find(key);
  return it == obj.end() ? nullptr : &*it;
}

std::string GetString(const Json& v, const std::string& field) {
  if (!v.is_string()) Fail(field, "must be a text");
  return v.get<std::string>();
}

bool GetBool(const Json& v, const std::string& field) {
  if (!v.is_boolean()) Fail(field, "must be true or false");
  return v.get<bool>();
}

int64_t GetInt(const Json& v, const std::string& field, int64_t lo, int64_t hi) {
  if (!v.is_number_integer()) Fail(field, "must be a whole number");
  // An unsigned value above INT64_MAX is clamped rather than read as int64_t, which would wrap it
  // to a negative number and give a misleading range message.
  const int64_t n = v.is_number_unsigned() && v.get<uint64_t>() > static_cast<uint64_t>(INT64_MAX)
                        ? INT64_MAX
                        : v.get<int64_t>();
  if (n < lo || n > hi) Fail(field, "must be from " + std::to_string(lo) + " to " + std::to_string(hi));
  return n;
}

// A list of names as a reader takes it: "a, b or c".
std::string NameList(const std::vector<std::string>& names) {
  // {"a", "b", "c"} gives "a, b or c", a single name is returned alone, and an empty list gives
  // "".
  std::string out;
  for (size_t i = 0; i < names.size(); ++i)
    out += (i == 0 ? "" : i + 1 == names.size() ? " or " : ", ") + names[i];
  return out;
}

// The same, each name in quotes.
std::string QuotedList(const std::vector<std::string>& names) {
  std::vector<std::string> quoted;
  for (const std::string& n : names) quoted.push_back("\"" + n + "\"");
  return NameList(quoted);
}

// The index of a keyword among `names`, letters compared without regard to
// case ("slide left" is "Slide Left"); -1 when it is none of them.
int IndexOf(const std::string& word, const std::vector<std::string>& names) {
  // Returns the first match, so the order of names decides which index a caller gets.
  const std::string lower = LowerCase(word);
  for (size_t k = 0; k < names.size(); ++k)
    if (LowerCase(names[k]) == lower) return static_cast<int>(k);
  return -1;
}

// A keyword field: the index of its value among `names`; a refusal names
// the field and every value it may take.
int GetChoice(const Json& v, const std::string& field, const std::vector<std::string>& names) {
  // The index follows the order of names, and callers rely on it: for slides.sort, 1 means "time".
  const std::string word = GetString(v, field);
  const int k = IndexOf(word, names);
  if (k < 0) Fail(field, "must be " + QuotedList(names) + ", not \"" + word + "\"");
  return k;
}

// A name from a long list (an effect, a placement, a style): the same, the
// refusal worded "unknown effect "Fade" (Slide Left, ...)".
int GetName(const Json& v, const std::string& field, const std::vector<std::string>& names, const char* what) {
  const std::string word = GetString(v, field);
  const int k = IndexOf(word, names);
  if (k < 0) Fail(field, std::string("unknown ") + what + " \"" + word + "\" (" + NameList(names) + ")");
  return k;
}

// The keys of an object, each checked against the ones it may hold.
void CheckKeys(const Json& obj, const std::string& path, const std::vector<std::string>& known) {
  // Refuses at the first key not in known; the known keys' values are checked later by the parsers
  // that read them.
  for (auto it = obj.begin(); it != obj.end(); ++it)
    if (std::find(known.begin(), known.end(), it.key()) == known.end())
      Fail(Join(path, it.key()), "unknown field; " + std::string(path.empty() ? "a description" : path) +
                                     " may hold " + NameList(known));
}

// The refusal of a text the show's code page cannot hold: the text (its
// start, when long) and its first character the code page lacks.
std::string Unwritable(const std::string& utf8) {
  constexpr size_t kShown = 40;  // characters
  size_t end = 0;
  // Counts characters by skipping UTF-8 continuation bytes (10xxxxxx), so the cut after 40
  // characters never splits a character.
  for (size_t chars = 0; end < utf8.size() && chars < kShown; ++chars)
    do ++end;
    while (end < utf8.size() && (static_cast<uint8_t>(utf8[end]) & 0xC0) == 0x80);
  const std::string shown = utf8.substr(0, end) + (end < utf8.size() ? "..." : "");
  return "\"" + shown + "\" has letters the show's code page (Windows-1252) cannot hold (the first is " +
         FirstUnwritable(utf8) + ")";
}

// Puts a UTF-8 text into a fixed field as Windows-1252, NUL-padded. A text
// of exactly the field's size fills it without a NUL, as readers allow.
void PutText(char* field, size_t size, const std::string& utf8, const std::string& name) {
  std::string bytes;
  // The checks run in this order: the code page first, then NUL, then length. Length is counted in
  // converted bytes, so "é" counts as one.
  if (!Utf8ToCp1252(utf8, bytes)) Fail(name, Unwritable(utf8));
  if (bytes.find('\0') != std::string::npos) Fail(name, "holds a NUL character");
  if (bytes.size() > size)
    Fail(name, "is " + std::to_string(bytes.size()) + " characters long; the field holds " + std::to_string(size));
  // Clears the whole field first, so no bytes of earlier contents survive after a shorter text.
  std::memset(field, 0, size);
  std::memcpy(field, bytes.data(), bytes.size());
}

template <size_t N>
void PutText(char (&field)[N], const std::string& utf8, const std::string& name, size_t max = N) {
  PutText(field, max, utf8, name);
}

TColor ParseColor(const Json& v, const std::string& field) {
  if (v.is_number_integer()) {
    // A raw TColor, for system colours (top bit set).
    return static_cast<TColor>(static_cast<uint32_t>(GetInt(v, field, 0, 0xFFFFFFFFll)));
  }
  const std::string s = GetString(v, field);
  if (s.size() != 7 || s[0] != '#') Fail(field, "must be a colour \"#RRGGBB\"");
  uint32_t rgb = 0;
  for (size_t i = 1; i < 7; ++i) {
    const char c = s[i];
    uint32_t d;
    if (c >= '0' && c <= '9') d = static_cast<uint32_t>(c - '0');
    else if (c >= 'a' && c <= 'f') d = static_cast<uint32_t>(c - 'a' + 10);
    else if (c >= 'A' && c <= 'F') d = static_cast<uint32_t>(c - 'A' + 10);
    else Fail(field, "must be a colour \"#RRGGBB\"");
    // Each hex digit adds four bits: "#FF8000" gives rgb 0xFF8000, and the swap below turns that
    // into TColor 0x0080FF.
    rgb = rgb << 4 | d;
  }
  // TColor keeps red in the lowest byte.
  return static_cast<TColor>(((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16));
}

std::string Resolve(const std::string& baseDir, const std::string& path) {
  // A relative path is joined to baseDir as plain text with no separator added; empty and rooted
  // paths come back unchanged.
  if (path.empty() || PathOf(path).has_root_path()) return path;
  return baseDir + path;
}

// The base name of the show's files: it becomes NAME.epc and so on, the
// uninstaller's pattern NAME.* and the name of the uninstall entry, so it
// must be one plain file name without wildcards.
void CheckFileName(const std::string& name, const std::string& field) {
  // The name must be non-empty, must not start with '.' or '-', and may hold no path separators,
  // wildcards, quotes or control bytes.
  if (name.empty()) Fail(field, "is empty");
  if (name == "." || name == ".." || name[0] == '.' || name[0] == '-')
    Fail(field, "must not begin with '.' or '-'");
  for (char c : name) {
    const auto b = static_cast<uint8_t>(c);
    if (b < 0x20 || b == 0x7F || std::strchr("/\\*?[]\"", c))
      Fail(field, "must be a plain file name (no '/', '\\', '*', '?', '[', ']', '\"' or control characters)");
  }
  std::string bytes;
  // The converted bytes are thrown away: this only refuses a name the code page cannot hold.
  if (!Utf8ToCp1252(name, bytes)) Fail(field, Unwritable(name));
}

uint8_t ParseStyle(const Json& v, const std::string& field) {
  // A raw number keeps every bit, including those beyond the four named styles; DescribeCaption
  // writes such a byte back as a number.
  if (v.is_number_integer()) return static_cast<uint8_t>(GetInt(v, field, 0, 255));
  if (!v.is_array()) Fail(field, "must be a list of \"bold\", \"italic\", \"underline\", \"strikeout\"");
  static const std::vector<std::string> kStyles(StyleNames, StyleNames + 4);
  uint8_t style = 0;
  for (size_t i = 0; i < v.size(); ++i)
    style |= static_cast<uint8_t>(1 << GetName(v[i], field + "[" + std::to_string(i) + "]", kStyles, "style"));
  return style;
}

void ParseCaption(const Json& c, const std::string& path, TSlideCaption& cap) {
  if (!c.is_object()) Fail(path, "must be an object");
  CheckKeys(c, path, {"text", "font", "size", "style", "color", "placement", "x", "y", "position"});
  // Friendly defaults for what the description leaves out.
  std::string font = "Arial";
  int64_t size = 20;
  if (auto* v = Find(c, "text")) PutText(cap.Text, GetString(*v, Join(path, "text")), Join(path, "text"));
  if (auto* v = Find(c, "font")) font = GetString(*v, Join(path, "font"));
  PutText(cap.Font.Name, font, Join(path, "font"));
  if (auto* v = Find(c, "size")) size = GetInt(*v, Join(path, "size"), 0, 1000);
  cap.Font.Size = static_cast<int32_t>(size);
  if (auto* v = Find(c, "style")) cap.Font.Style = ParseStyle(*v, Join(path, "style"));
  cap.Font.Color = clWhite;
  if (auto* v = Find(c, "color")) cap.Font.Color = ParseColor(*v, Join(path, "color"));

  const Json* x = Find(c, "x");
  const Json* y = Find(c, "y");
  // x and y are accepted from 0 to 65535 whatever the placement.
  if (x) cap.X = static_cast<uint16_t>(GetInt(*x, Join(path, "x"), 0, 65535));
  if (y) cap.Y = static_cast<uint16_t>(GetInt(*y, Join(path, "y"), 0, 65535));
  const Json* placement = Find(c, "placement");
  const Json* position = Find(c, "position");
  // Giving both placement and position is refused rather than letting one of them win silently.
  if (placement && position) Fail(Join(path, "position"), "give either placement or position");
  if (position) {
    // A raw position may be any int32; DescribeCaption writes a value outside 0..6 back as
    // "position".
    cap.Position = static_cast<int32_t>(GetInt(*position, Join(path, "position"), INT32_MIN, INT32_MAX));
  } else if (placement) {
    // Positions 0 to 5 by name, then free placement.
    std::vector<std::string> names(PlacementNames, PlacementNames + 6);
    names.push_back("free");
    const int found = GetName(*placement, Join(path, "placement"), names, "placement");
    // The name "free" has index 6, which is stored as kFreePosition.
    cap.Position = found == 6 ? kFreePosition : found;
  } else if (x || y) {
    cap.Position = kFreePosition;
  } else {
    cap.Position = 4;  // bottom-center
  }
}

// "slides": {"from": FOLDER or PATTERN, "sort": "name" | "time",
// "captions": "none" | "file-name" | "description", "caption": {style}}.
void ParseFolderSlides(const Json& f, const std::string& baseDir, bool lossless, TPicturesGiven given,
                       TShowPlan& plan) {
  // Builds the slides from a folder or a pattern. The pictures share one caption style, and each
  // caption's text comes from its picture.
  CheckKeys(f, "slides", {"from", "sort", "captions", "caption", "lossless"});
  const Json* from = Find(f, "from");
  if (!from) Fail("slides.from", "missing: a folder of pictures or a pattern such as \"photos/*.jpg\"");
  const std::string where = GetString(*from, "slides.from");
  if (where.empty()) Fail("slides.from", "is empty");
  TSortBy sort = TSortBy::Name;
  // GetChoice returns 1 for "time", so any other result means sorting by name.
  if (auto* v = Find(f, "sort")) sort = GetChoice(*v, "slides.sort", {"name", "time"}) ? TSortBy::Time : TSortBy::Name;
  TCaptionFrom captions = TCaptionFrom::NoCaptions;
  if (auto* v = Find(f, "captions")) {
    static const TCaptionFrom kFrom[3] = {TCaptionFrom::NoCaptions, TCaptionFrom::FileName, TCaptionFrom::Description};
    // kFrom is indexed by the choice's position in the list that follows it.
    captions = kFrom[GetChoice(*v, "slides.captions", {"none", "file-name", "description"})];
  }
  TSlideCaption style{};
  const Json* caption = Find(f, "caption");
  if (caption) {
    // Only an object is checked for "text" here; a value that is not an object is refused by
    // ParseCaption.
    if (caption->is_object() && Find(*caption, "text"))
      Fail("slides.caption.text", "the captions' texts come from the pictures (see \"captions\")");
    ParseCaption(*caption, "slides.caption", style);
  } else {
    // With no caption object, parsing an empty object yields the default style.
    ParseCaption(Json::object(), "slides.caption", style);
  }
  // A "lossless" given here overrides the description's top-level value for every picture from the
  // folder.
  if (auto* v = Find(f, "lossless")) lossless = GetBool(*v, "slides.lossless");

  const bool onCommandLine = given == TPicturesGiven::OnCommandLine;
  // When the pictures come from the command line, an empty field name is passed instead of
  // "slides.from".
  std::vector<TFolderPicture> pictures =
      ListPictures(Resolve(baseDir, where), sort, captions, onCommandLine ? "" : "slides.from", &plan.Notes);
  // ImageCount is one byte, and 256 would wrap to 0. A description is refused here, while pictures
  // from the command line are cut to the first 255 below.
  if (pictures.size() > 255 && !onCommandLine)
    Fail("slides.from", "\"" + where + "\" holds " + std::to_string(pictures.size()) +
                            " pictures; a show holds at most 255 (the 256th in order is " + pictures[255].Path + ")");
  if (pictures.size() > 255) {
    // A folder of photographs given as it is: the show is made of the first
    // ones, and the user told which stayed out and how to choose others.
    const size_t left = pictures.size() - 255;
    // With 300 pictures, 45 are left out and the note says "from PATH on". With 256, it names the
    // one left out in parentheses.
    plan.Notes.push_back(where + ": " + std::to_string(pictures.size()) +
                         " pictures, more than the 255 a show holds: took the first 255 " +
                         (sort == TSortBy::Time ? "by the time taken" : "by name") + " and left out " +
                         std::to_string(left) + (left == 1 ? " (" : ", from ") + pictures[255].Path +
                         (left == 1 ? ")" : " on") +
                         "; choose others with --sort, a pattern such as 'photos/2024*.jpg', or a description "
                         "that lists the slides");
    pictures.resize(255);
  }
  TSaverSettings& s = plan.Settings;
  s.ImageCount = static_cast<uint8_t>(pictures.size());
  // Only pictures with a non-empty caption get one; the other caption records are left untouched.
  for (size_t i = 0; i < pictures.size(); ++i) {
    if (!pictures[i].Caption.empty()) {
      s.Captions[i] = style;
      PutText(s.Captions[i].Text, pictures[i].Caption, "caption of " + pictures[i].Path);
    }
    plan.Slides.push_back({pictures[i].Path, lossless});
  }
}

// A path given in the description that names a folder, refused naming the
// field: reading a folder as a file fails in ways that name no field.
void RefuseFolder(const std::string& path, const std::string& given, const std::string& field, const char* what,
                  const char* hint = "") {
  // The error_code overload does not throw. A path that does not exist is not a folder, so it
  // passes here and fails later when it is read.
  std::error_code ec;
  if (fs::is_directory(PathOf(path), ec)) Fail(field, "\"" + given + "\" is a folder, not " + what + hint);
}

// The name, the file name and the texts of the title screen.
void ParseTexts(const Json& doc, TShowPlan& plan) {
  TSaverSettings& s = plan.Settings;
  const Json* name = Find(doc, "name");
  if (!name) Fail("name", "missing");
  plan.DisplayName = GetString(*name, "name");
  // Readers take at most 100 characters; byte 100 stays NUL.
  PutText(s.Name, plan.DisplayName, "name", 100);
  // The file name defaults to the display name. The field named in a refusal then tells the user
  // to give "file".
  plan.FileName = plan.DisplayName;
  if (auto* v = Find(doc, "file")) plan.FileName = GetString(*v, "file");
  CheckFileName(plan.FileName, Find(doc, "file") ? "file" : "name (used as the file name; give \"file\")");

  if (auto* v = Find(doc, "description")) PutText(s.Description, GetString(*v, "description"), "description");
  if (auto* v = Find(doc, "url")) PutText(s.Url, GetString(*v, "url"), "url");
  if (auto* v = Find(doc, "company")) PutText(s.Company, GetString(*v, "company"), "company");
  if (auto* v = Find(doc, "copyright")) PutText(s.Copyright, GetString(*v, "copyright"), "copyright");
}

// Background, fit, interval, order and the title screen.
void ParseLook(const Json& doc, TSaverSettings& s) {
  // Every default is set even for an empty document; DefaultSettings relies on this.
  s.BackColor = clBlack;
  if (auto* v = Find(doc, "background")) s.BackColor = ParseColor(*v, "background");
  s.FitToScreen = 1;
  // "screen" (index 0) gives FitToScreen 1, and "original" gives 0.
  if (auto* v = Find(doc, "fit")) s.FitToScreen = GetChoice(*v, "fit", {"screen", "original"}) == 0;
  s.Interval = 5;
  if (auto* v = Find(doc, "interval")) {
    // The lower bound of 1 refuses a zero or negative pause. Values above 60 pass GetInt and are
    // refused just below.
    const int64_t seconds = GetInt(*v, "interval", 1, INT64_MAX);
    // The settings dialog's control runs from 1 to 60 and would put a
    // longer pause back to 60 on OK.
    if (seconds > kMaxInterval)
      Fail("interval", std::to_string(seconds) + " is above " + std::to_string(kMaxInterval) +
                           " seconds, the most the settings dialog keeps");
    s.Interval = static_cast<int32_t>(seconds);
  }
  s.Sequential = 1;
  if (auto* v = Find(doc, "order")) s.Sequential = GetChoice(*v, "order", {"sequential", "random"}) == 0;
  // There is no default here: ShowTitle keeps its earlier value unless the description sets it.
  if (auto* v = Find(doc, "title_screen")) s.ShowTitle = GetBool(*v, "title_screen");
}

// "effects": a list of effect names, or "all".
void ParseEffects(const Json& doc, TSaverSettings& s) {
  const Json* effects = Find(doc, "effects");
  if (!effects) Fail("effects", "missing: name at least one transition effect");
  // "all" is matched without regard to case and switches on every effect.
  if (effects->is_string() && LowerCase(effects->get<std::string>()) == "all") {
    for (auto& e : s.Effects) e = 1;
    return;
  }
  if (!effects->is_array()) Fail("effects", "must be a list of effect names or \"all\"");
  const std::vector<std::string> names(EffectNames, EffectNames + kEffectCount);
  for (size_t i = 0; i < effects->size(); ++i)
    s.Effects[GetName((*effects)[i], "effects[" + std::to_string(i) + "]", names, "effect")] = 1;
  bool anyEffect = false;
  for (auto e : s.Effects) anyEffect = anyEffect || e;
  // This catches an empty list, because the loop above then sets no flag.
  if (!anyEffect) Fail("effects", "no effect enabled: name at least one");
}

// "sound", "sound_ext" and "sound_on".
void ParseSound(const Json& doc, const std::string& baseDir, TShowPlan& plan) {
  TSaverSettings& s = plan.Settings;
  const Json* extGiven = Find(doc, "sound_ext");
  if (auto* v = Find(doc, "sound")) {
    const std::string sound = GetString(*v, "sound");
    if (sound.empty()) Fail("sound", "is empty");
    plan.SoundFile = Resolve(baseDir, sound);
    RefuseFolder(plan.SoundFile, sound, "sound", "a sound file");
    // The extension comes from the sound's name unless sound_ext is given: "music/theme.mp3" gives
    // ".mp3". It must start with '.', be at least two characters long and hold no '/'.
    std::string ext = ExtractFileExt(sound);
    if (extGiven) ext = GetString(*extGiven, "sound_ext");
    if (ext.size() < 2 || ext[0] != '.' || ext.find('/') != std::string::npos)
      Fail(extGiven ? "sound_ext" : "sound", "the sound file needs an extension such as \".mp3\"");
    PutText(s.SoundExt, ext, extGiven ? "sound_ext" : "sound (its extension)");
    s.HasSound = 1;
    // Giving a sound switches it on; "sound_on" below may still turn it off.
    s.SoundOn = 1;
  } else if (extGiven) {
    // sound_ext is refused without a sound. sound_on alone is accepted and only sets the flag.
    Fail("sound_ext", "given without a sound file");
  }
  if (auto* v = Find(doc, "sound_on")) s.SoundOn = GetBool(*v, "sound_on");
}

// "slides" as a list: each a picture's path or an object with its caption.
void ParseSlideList(const Json& slides, const std::string& baseDir, bool lossless, TShowPlan& plan) {
  if (slides.empty()) Fail("slides", "a show needs at least one slide");
  if (slides.size() > 255) Fail("slides", std::to_string(slides.size()) + " slides; a show holds at most 255");
  TSaverSettings& s = plan.Settings;
  // Set before the loop; any refusal inside it abandons the whole plan.
  s.ImageCount = static_cast<uint8_t>(slides.size());
  for (size_t i = 0; i < slides.size(); ++i) {
    const std::string path = "slides[" + std::to_string(i) + "]";
    const Json& sl = slides[i];
    TSlideSource src;
    src.Lossless = lossless;
    if (sl.is_string()) {
      src.Image = GetString(sl, path);
    } else {
      if (!sl.is_object()) Fail(path, "must be an image path or an object");
      CheckKeys(sl, path, {"image", "caption", "lossless"});
      const Json* image = Find(sl, "image");
      if (!image) Fail(Join(path, "image"), "missing");
      src.Image = GetString(*image, Join(path, "image"));
      if (auto* v = Find(sl, "lossless")) src.Lossless = GetBool(*v, Join(path, "lossless"));
      // The caption is parsed straight into the settings' record for slide i.
      if (auto* v = Find(sl, "caption")) ParseCaption(*v, Join(path, "caption"), s.Captions[i]);
    }
    // Covers both an empty string slide and an object whose "image" is "".
    if (src.Image.empty()) Fail(Join(path, "image"), "is empty");
    const std::string given = src.Image;
    // The path as written is kept in given, so refusals quote what the user wrote rather than the
    // resolved path.
    src.Image = Resolve(baseDir, src.Image);
    RefuseFolder(src.Image, given, Join(path, "image"), "a picture",
                 "; for every picture in a folder give \"slides\": {\"from\": FOLDER}");
    plan.Slides.push_back(std::move(src));
  }
}

}  // namespace

TShowPlan ParseDescription(const Json& doc, const std::string& baseDir, TPicturesGiven given) {
  // Only this order fills the plan: ParseEffects and ParseSound write into settings that
  // ParseTexts and ParseLook have already filled, and the slides come last.
  if (!doc.is_object()) Fail("description", "must be a JSON object");
  CheckKeys(doc, "", {"name", "file", "description", "url", "company", "copyright", "background", "fit",
                      "interval", "order", "effects", "title_screen", "sound", "sound_ext", "sound_on",
                      "lossless", "slides"});
  TShowPlan plan;
  ParseTexts(doc, plan);
  ParseLook(doc, plan.Settings);
  ParseEffects(doc, plan.Settings);
  ParseSound(doc, baseDir, plan);

  bool lossless = false;
  // The top-level "lossless" is the default for every slide; a slide, or the folder object, may
  // override it.
  if (auto* v = Find(doc, "lossless")) lossless = GetBool(*v, "lossless");
  const Json* slides = Find(doc, "slides");
  if (!slides) Fail("slides", "missing");
  if (slides->is_object()) ParseFolderSlides(*slides, baseDir, lossless, given, plan);
  else if (slides->is_array()) ParseSlideList(*slides, baseDir, lossless, plan);
  else Fail("slides", "must be a list, or an object naming a folder");
  return plan;
}

// Zeroed settings, then the defaults ParseLook sets for an empty document, then every effect
// switched on.
TSaverSettings DefaultSettings() {
  TSaverSettings s = ZeroSettings();
  ParseLook(Json::object(), s);
  for (auto& e : s.Effects) e = 1;
  return s;
}

// Parsing an empty object gives exactly the defaults a description that leaves the caption's
// fields out would get.
TSlideCaption DefaultCaption() {
  TSlideCaption cap{};
  ParseCaption(Json::object(), "caption", cap);
  return cap;
}

void PutRecordText(char* dest, size_t size, const std::string& utf8, const std::string& field) {
  PutText(dest, size, utf8, field);
}

// The 100-byte buffer tries the name against the record's limit and the code page before the
// file-name rules are checked.
void CheckShowName(const std::string& name, const std::string& field) {
  char record[100];
  PutText(record, sizeof record, name, field);
  CheckFileName(name, field);
}

TShowPlan ReadDescription(const std::string& path) {
  std::vector<uint8_t> text;
  // A non-zero result is an error code, and SysErrorMessage turns it into words.
  if (const int err = show::ReadWholeFile(path, text))
    throw EShowPack(path + ": cannot read the description: " + SysErrorMessage(err));
  Json doc;
  try {
    doc = Json::parse(text.begin(), text.end());
  } catch (const nlohmann::json::exception& e) {
    // The library's message after its "[json.exception.parse_error.101] ".
    std::string what = e.what();
    // Finds the "] " that ends the first word, so "[json.exception.parse_error.101] parse error
    // ..." keeps only "parse error ...". Without that prefix, the message is left whole.
    const size_t close = what.rfind("] ", what.find(' '));
    if (what.rfind("[json.exception.", 0) == 0 && close != std::string::npos) what.erase(0, close + 2);
    throw EShowPack(path + ": not valid JSON: " + what);
  }
  try {
    // Relative paths in the description are resolved against the description's own folder, and
    // every refusal is prefixed with the description's path.
    return ParseDescription(doc, ExtractFilePath(path));
  } catch (const EShowPack& e) {
    throw EShowPack(path + ": " + e.what());
  }
}

// ---- Description of a built show ---------------------------------------------

Json ColorToJson(TColor color) {
  const auto c = static_cast<uint32_t>(color);
  // A non-zero top byte (a system colour) is written as a plain number, which ParseColor's integer
  // path reads back unchanged.
  if ((c >> 24) != 0) return c;
  char buf[8];
  // Red sits in the low byte: TColor 0x0080FF is written as "#FF8000".
  std::snprintf(buf, sizeof buf, "#%02X%02X%02X", c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
  return std::string(buf);
}

namespace {

bool IsZero(const void* p, size_t n) {
  const auto* b = static_cast<const uint8_t*>(p);
  for (size_t i = 0; i < n; ++i)
    if (b[i]) return false;
  return true;
}

// Writes every field, including the defaults, so the output does not depend on ParseCaption's
// defaults.
Json DescribeCaption(const TSlideCaption& cap) {
  Json c;
  c["text"] = RecordText(cap.Text);
  c["font"] = RecordText(cap.Font.Name);
  // Packed fields are copied before a reference can bind to them.
  c["size"] = static_cast<int32_t>(cap.Font.Size);
  // A style with bits beyond the four named ones is written as a number, so it reads back exactly.
  if (cap.Font.Style & 0xF0) {
    c["style"] = static_cast<int>(cap.Font.Style);
  } else {
    Json st = Json::array();
    for (int k = 0; k < 4; ++k)
      if (cap.Font.Style & (1 << k)) st.push_back(StyleNames[k]);
    c["style"] = st;
  }
  c["color"] = ColorToJson(cap.Font.Color);
  if (cap.Position >= 0 && cap.Position < 6) c["placement"] = PlacementNames[cap.Position];
  else if (cap.Position == kFreePosition) c["placement"] = "free";
  else c["position"] = static_cast<int32_t>(cap.Position);
  // x and y are written when non-zero, or when the position is none of the six named ones and they
  // therefore place the caption.
  if (cap.X || cap.Position < 0 || cap.Position >= 6) c["x"] = static_cast<int>(cap.X);
  if (cap.Y || cap.Position < 0 || cap.Position >= 6) c["y"] = static_cast<int>(cap.Y);
  return c;
}

}  // namespace

Json DescribeShow(const TSaverSettings& s, const TDescribedFiles& files) {
  Json d;
  d["name"] = RecordText(s.Name, 100);
  d["file"] = files.FileName;
  d["description"] = RecordText(s.Description);
  d["url"] = RecordText(s.Url);
  d["company"] = RecordText(s.Company);
  d["copyright"] = RecordText(s.Copyright);
  d["background"] = ColorToJson(s.BackColor);
  d["fit"] = s.FitToScreen ? "screen" : "original";
  d["interval"] = static_cast<int32_t>(s.Interval);
  d["order"] = s.Sequential ? "sequential" : "random";
  Json effects = Json::array();
  for (int k = 0; k < kEffectCount; ++k)
    if (s.Effects[k]) effects.push_back(EffectNames[k]);
  d["effects"] = effects;
  d["title_screen"] = s.ShowTitle != 0;
  // The sound is written only when the show has one and a file name for it is known. sound_ext is
  // written only when it differs from the name's extension, which ParseSound would otherwise
  // derive.
  if (s.HasSound && !files.Sound.empty()) {
    d["sound"] = files.Sound;
    const std::string ext = RecordText(s.SoundExt);
    if (ext != ExtractFileExt(files.Sound)) d["sound_ext"] = ext;
  }
  d["sound_on"] = s.SoundOn != 0;
  Json slides = Json::array();
  for (int i = 0; i < s.ImageCount; ++i) {
    Json sl;
    // A slide with no known image name gets "", which ParseDescription would refuse as empty.
    sl["image"] = i < static_cast<int>(files.Images.size()) ? files.Images[static_cast<size_t>(i)] : "";
    const TSlideCaption& cap = s.Captions[i];
    // A caption record of all zero bytes is taken as no caption and left out.
    if (!IsZero(&cap, sizeof cap)) sl["caption"] = DescribeCaption(cap);
    slides.push_back(sl);
  }
  d["slides"] = slides;
  return d;
}

}  // namespace show::pack
