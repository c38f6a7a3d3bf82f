#include "tools/showmaker/MakerWords.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "tools/showpack/ShowLetters.h"

namespace show::maker {

namespace {

// A field of the description and where the window holds it.
struct TFieldWords {
  const char* Field;
  const char* Words;
};
const TFieldWords kFields[] = {
    {"name (used as the file name; give \"file\")", "the Name on the Show page (the show's files are named after it)"},
    {"name", "the Name on the Show page"},
    {"file", "the file name that the description opened gives its show (\"file\")"},
    {"description", "the description on the Title screen page"},
    {"url", "the web address on the Title screen page"},
    {"company", "the company on the Title screen page"},
    {"copyright", "the copyright on the Title screen page"},
    {"interval", "the seconds per slide on the Show page"},
    {"effects", "the Effects page"},
    {"sound (its extension)", "the music on the Music page"},
    {"sound", "the music on the Music page"},
};

// What showpack says in its description's terms, said for the window.
const TFieldWords kSayings[] = {
    {"slides: a show needs at least one slide", "the show has no slides: add pictures to it"},
    {"no effect enabled: name at least one", "no effect is switched on: switch on at least one"},
    {"; for every picture in a folder give \"slides\": {\"from\": FOLDER}", ""},
};

// "slides[N]" and what follows it, at the start of `text`: the slide's
// number from 1 and the rest of the field; false when it is none.
bool SlideField(const std::string& text, size_t& number, std::string& rest, size_t& length) {
  const std::string start = "slides[";
  if (text.compare(0, start.size(), start) != 0) return false;
  size_t i = start.size(), n = 0;
  if (i >= text.size() || !std::isdigit(static_cast<unsigned char>(text[i]))) return false;
  while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])) && n < 100000)
    n = n * 10 + static_cast<size_t>(text[i++] - '0');
  if (text.compare(i, 1, "]") != 0) return false;
  const size_t colon = text.find(": ", i);
  if (colon == std::string::npos) return false;
  rest = text.substr(i + 1, colon - i - 1);
  number = n + 1;
  length = colon;
  return true;
}

// The window's words for the field at the start of `text` (ended by ": "),
// and its length; false when it names none.
bool FieldAt(const std::string& text, std::string& words, size_t& length) {
  for (const TFieldWords& f : kFields) {
    const std::string field = std::string(f.Field) + ": ";
    if (text.compare(0, field.size(), field) == 0) {
      words = f.Words;
      length = field.size() - 2;
      return true;
    }
  }
  size_t number = 0;
  std::string rest;
  if (!SlideField(text, number, rest, length)) return false;
  const std::string slide = "slide " + std::to_string(number);
  if (rest == ".image") words = "the picture of " + slide;
  else if (rest == ".caption.font") words = "the font of the caption of " + slide;
  else if (rest.compare(0, 8, ".caption") == 0) words = "the caption of " + slide;
  else if (rest.empty()) words = slide;
  else return false;
  return true;
}

void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

}  // namespace

std::string MakerWords(const std::string& message) {
  std::string out = message;
  for (const TFieldWords& s : kSayings) ReplaceAll(out, s.Field, s.Words);
  // The field starts the message, or follows the path of the file it is
  // in ("/home/me/show.json: name: ...").
  for (size_t at = 0; at != std::string::npos; at = out.find(": ", at)) {
    if (at != 0) at += 2;
    std::string words;
    size_t length = 0;
    if (!FieldAt(out.substr(at), words, length)) {
      if (at == 0) at = 1;
      continue;
    }
    // "name: must be a plain file name" reads as "... it must be ...".
    const size_t what = at + length + 2;
    const bool verb = out.compare(what, 5, "must ") == 0 || out.compare(what, 3, "is ") == 0;
    out.replace(at, length + 2, words + (verb ? ": it " : ": "));
    break;
  }
  return out;
}

std::string OfferedLetters(const std::string& text) {
  bool changed = false;
  const std::string plain = pack::PlainLetters(text, &changed);
  if (!changed) return "";
  // A character without a Latin form becomes '?'.
  if (std::count(plain.begin(), plain.end(), '?') != std::count(text.begin(), text.end(), '?')) return "";
  return plain;
}

}  // namespace show::maker
