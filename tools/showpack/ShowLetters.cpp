#include "tools/showpack/ShowLetters.h"

#include <cstdint>
#include <cstdio>
#include <string_view>

#include "platform/Cp1252.h"
#include "tools/showpack/ShowUnicode.h"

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

void Append(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | c >> 6);
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | c >> 12);
    out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | c >> 18);
    out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
    out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

bool InCodePage(char32_t c) {
  std::string utf8, out;
  Append(utf8, c);
  return Utf8ToCp1252(utf8, out);
}

// The character that starts at text[i], and its length in bytes; false
// where the bytes there are no UTF-8 (a stray or missing continuation
// byte, an overlong form, a surrogate, a number past U+10FFFF).
bool NextChar(std::string_view text, size_t i, char32_t& c, size_t& length) {
  const auto b0 = static_cast<uint8_t>(text[i]);
  char32_t least;
  if (b0 < 0x80) {
    c = b0;
    length = 1;
    return true;
  } else if ((b0 & 0xE0) == 0xC0) {
    c = b0 & 0x1F, length = 2, least = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    c = b0 & 0x0F, length = 3, least = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    c = b0 & 0x07, length = 4, least = 0x10000;
  } else {
    return false;
  }
  if (text.size() - i < length) return false;
  for (size_t k = 1; k < length; ++k) {
    const auto b = static_cast<uint8_t>(text[i + k]);
    if ((b & 0xC0) != 0x80) return false;
    c = c << 6 | (b & 0x3F);
  }
  return c >= least && c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF);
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
  const std::u32string parts = Decomposition(c);
  if (parts.size() == 1 && parts[0] == c) return false;  // none
  std::string plain;
  for (const char32_t part : parts) {
    if (IsMark(part)) continue;
    if (!InCodePage(part)) return false;
    Append(plain, part);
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
    char32_t c = 0;
    size_t length = 0;
    if (NextChar(text, i, c, length)) {
      chars.push_back(c);
      i += length;
    } else {
      chars.push_back(Cp1252ToChar(static_cast<uint8_t>(text[i])));
      ++i;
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
        const bool allCaps = (i + 1 < chars.size() && IsUpperCase(chars[i + 1])) ||
                             (i > 0 && IsUpperCase(chars[i - 1]) && !(i + 1 < chars.size() && IsLowerCase(chars[i + 1])));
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

std::string FirstUnwritable(const std::string& utf8) {
  char buf[48];
  for (size_t i = 0; i < utf8.size();) {
    char32_t c = 0;
    size_t length = 0;
    if (!NextChar(utf8, i, c, length)) {
      const auto byte = static_cast<unsigned>(static_cast<uint8_t>(utf8[i]));
      std::snprintf(buf, sizeof buf, "the byte 0x%02X, which is no UTF-8", byte);
      return buf;
    }
    if (!InCodePage(c)) {
      std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(c));
      // A control character or an accent on its own shows as nothing, or
      // on the comma: its number says it.
      const bool shows = c >= 0xA0 && !IsMark(c) && !(c >= 0x2000 && c <= 0x200F) && !(c >= 0x2028 && c <= 0x202F) &&
                         !(c >= 0xFE00 && c <= 0xFE0F);
      return shows ? utf8.substr(i, length) + ", " + buf : std::string(buf);
    }
    i += length;
  }
  return std::string();
}

}  // namespace show::pack
