/*
 * Converts between Windows-1252 bytes and UTF-8. Bytes 0x80 to 0x9F go through a 32-entry table,
 * and every other byte is the code point of the same number. Decoding checks each UTF-8 sequence
 * in NextUtf8, then maps the character back by searching the table. The strict form gives up on
 * the first bad character and leaves its output alone. The lossy form puts '?' in its place and
 * goes on.
 */
#include "platform/Cp1252.h"

#include <array>

namespace show {

namespace {

// 0x80 to 0x9F; the rest of the bytes are the characters of the same number.
// Undefined bytes keep their C1 control character.
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98-9F
};

// Only forms of up to three bytes are written; every character reaching it here comes from
// Cp1252ToChar, whose largest value (0x2122) is below 0x10000.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// The next code point of s from position i (advanced past it); false for
// malformed, overlong or surrogate sequences.
bool NextUtf8(std::string_view s, size_t& i, char32_t& c) {
  const uint8_t b0 = static_cast<uint8_t>(s[i]);
  int extra;
  char32_t min;
  if (b0 < 0x80) {
    c = b0;
    ++i;
    return true;
  } else if ((b0 & 0xE0) == 0xC0) {
    extra = 1, c = b0 & 0x1F, min = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    extra = 2, c = b0 & 0x0F, min = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    extra = 3, c = b0 & 0x07, min = 0x10000;
  } else {
    return false;
  }
  // The lead byte and all its continuation bytes must fit; a three-byte lead with only two bytes
  // left (size - i == 2) fails.
  if (s.size() - i <= static_cast<size_t>(extra)) return false;
  for (int k = 1; k <= extra; ++k) {
    const uint8_t b = static_cast<uint8_t>(s[i + k]);
    if ((b & 0xC0) != 0x80) return false;
    c = (c << 6) | (b & 0x3F);
  }
  // Rejects overlong forms (C0 80 decodes to 0, below the minimum 0x80), values beyond U+10FFFF
  // and surrogates; i moves only on success.
  if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
  i += static_cast<size_t>(extra) + 1;
  return true;
}

// The Windows-1252 byte of a character, or -1 when it has none.
int Cp1252Byte(char32_t c) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<int>(c);
  // A linear search of the 32 entries; the C1 characters kept in the table map back to their own
  // bytes, so 0x81 makes the round trip.
  for (size_t k = 0; k < kHigh.size(); ++k)
    if (kHigh[k] == c) return static_cast<int>(0x80 + k);
  return -1;
}

}  // namespace

char32_t Cp1252ToChar(uint8_t byte) {
  if (byte >= 0x80 && byte < 0xA0) return kHigh[byte - 0x80];
  return byte;
}

std::string Cp1252ToUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size() * 3 / 2);
  for (char ch : text) AppendUtf8(out, Cp1252ToChar(static_cast<uint8_t>(ch)));
  return out;
}

bool Utf8ToCp1252(std::string_view utf8, std::string& out) {
  std::string result;
  result.reserve(utf8.size());
  size_t i = 0;
  while (i < utf8.size()) {
    char32_t c;
    if (!NextUtf8(utf8, i, c)) return false;
    const int byte = Cp1252Byte(c);
    if (byte < 0) return false;
    result += static_cast<char>(byte);
  }
  // The output is assigned only after every character converted, so a failure leaves out as it
  // was.
  out = std::move(result);
  return true;
}

std::string Utf8ToCp1252Lossy(std::string_view utf8) {
  std::string result;
  result.reserve(utf8.size());
  size_t i = 0;
  while (i < utf8.size()) {
    char32_t c;
    if (!NextUtf8(utf8, i, c)) {
      result += '?';
      ++i;
      continue;
    }
    const int byte = Cp1252Byte(c);
    result += byte < 0 ? '?' : static_cast<char>(byte);
  }
  return result;
}

}  // namespace show
