#include "tools/showpack/ShowLetters.h"

#include <glib.h>

#include <string_view>

#include "platform/Cp1252.h"

namespace show::pack {

namespace {

// Lower-case Cyrillic letters U+0430 to U+045F in Latin letters, after the
// common English-language scheme (Russian, Ukrainian, Belarusian, Serbian,
// Macedonian). The hard and soft signs have no letter of their own.
constexpr const char* kCyrillic[0x30] = {
    "a",  "b",  "v",  "g",  "d",  "e",  "zh", "z",  "i",  "y",  "k",  "l",  "m",  "n",    "o",  "p",   // а-п
    "r",  "s",  "t",  "u",  "f",  "kh", "ts", "ch", "sh", "shch", "",  "y",  "",  "e",    "yu", "ya",  // р-я
    "e",  "yo", "dj", "g",  "ye", "dz", "i",  "yi", "j",  "lj", "nj", "c",  "k",  "i",    "u",  "dz",  // ѐ-џ
};

// Letters with no decomposition that still have a plain Latin form.
struct TPlain {
  char32_t Letter;
  const char* Latin;
};
constexpr TPlain kPlain[] = {
    {U'\u0110', "D"}, {U'\u0111', "d"}, {U'\u0126', "H"}, {U'\u0127', "h"}, {U'\u0131', "i"},
    {U'\u0138', "k"}, {U'\u0141', "L"}, {U'\u0142', "l"}, {U'\u014A', "N"}, {U'\u014B', "n"},
    {U'\u0166', "T"}, {U'\u0167', "t"}, {U'\u0490', "G"}, {U'\u0491', "g"},  // Ґ ґ
};

bool InCodePage(char32_t c) {
  gchar buf[8];
  const gint n = g_unichar_to_utf8(static_cast<gunichar>(c), buf);
  std::string out;
  return Utf8ToCp1252(std::string_view(buf, static_cast<size_t>(n)), out);
}

void Append(std::string& out, char32_t c) {
  gchar buf[8];
  out.append(buf, static_cast<size_t>(g_unichar_to_utf8(static_cast<gunichar>(c), buf)));
}

// A Cyrillic letter in Latin letters, or nullptr when c is none.
const char* CyrillicLatin(char32_t c, bool& capital) {
  capital = c >= 0x400 && c < 0x430;
  if (c >= 0x400 && c < 0x410) return kCyrillic[c + 0x50 - 0x430];
  if (c >= 0x410 && c < 0x430) return kCyrillic[c + 0x20 - 0x430];
  if (c >= 0x430 && c < 0x460) return kCyrillic[c - 0x430];
  return nullptr;
}

// The decomposition without its marks, when all of it is in the code page.
bool Decomposed(char32_t c, std::string& out) {
  gunichar parts[G_UNICHAR_MAX_DECOMPOSITION_LENGTH];
  const gsize n = g_unichar_fully_decompose(static_cast<gunichar>(c), TRUE, parts, G_N_ELEMENTS(parts));
  if (n == 1 && parts[0] == c) return false;  // none
  std::string plain;
  for (gsize i = 0; i < n; ++i) {
    const GUnicodeType type = g_unichar_type(parts[i]);
    if (type == G_UNICODE_NON_SPACING_MARK || type == G_UNICODE_SPACING_MARK || type == G_UNICODE_ENCLOSING_MARK)
      continue;
    if (!InCodePage(parts[i])) return false;
    Append(plain, parts[i]);
  }
  if (plain.empty()) return false;
  out += plain;
  return true;
}

// The text as characters; bytes that are not UTF-8 as Windows-1252 bytes.
std::u32string Characters(const std::string& text) {
  std::u32string chars;
  size_t i = 0;
  while (i < text.size()) {
    const gchar* p = text.data() + i;
    const gunichar c = g_utf8_get_char_validated(p, static_cast<gssize>(text.size() - i));
    if (c == static_cast<gunichar>(-1) || c == static_cast<gunichar>(-2)) {
      chars.push_back(Cp1252ToChar(static_cast<uint8_t>(text[i])));
      ++i;
    } else {
      chars.push_back(c);
      i += static_cast<size_t>(g_utf8_next_char(p) - p);
    }
  }
  return chars;
}

}  // namespace

std::string PlainLetters(const std::string& utf8, bool* changed) {
  const std::u32string chars = Characters(utf8);
  std::string out;
  bool replaced = false;
  for (size_t i = 0; i < chars.size(); ++i) {
    const char32_t c = chars[i];
    if (InCodePage(c)) {
      Append(out, c);
      continue;
    }
    replaced = true;
    bool capital = false;
    if (const char* latin = CyrillicLatin(c, capital)) {
      std::string word = latin;
      if (capital && !word.empty()) {
        // "Ж" alone or before small letters is "Zh"; among capitals "ZH".
        const bool allCaps = (i + 1 < chars.size() && g_unichar_isupper(chars[i + 1])) ||
                             (i > 0 && g_unichar_isupper(chars[i - 1]) &&
                              !(i + 1 < chars.size() && g_unichar_islower(chars[i + 1])));
        for (size_t k = 0; k < word.size(); ++k)
          if (k == 0 || allCaps) word[k] = static_cast<char>(word[k] - 'a' + 'A');
      }
      out += word;
      continue;
    }
    bool done = false;
    for (const TPlain& p : kPlain)
      if (p.Letter == c) {
        out += p.Latin;
        done = true;
        break;
      }
    if (!done && !Decomposed(c, out)) out += '?';
  }
  if (changed) *changed = replaced;
  return out;
}

}  // namespace show::pack
