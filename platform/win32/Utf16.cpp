/*
 * Converts between UTF-8 and UTF-16 by hand. Wide checks and decodes one UTF-8 sequence at a time
 * and splits code points above U+FFFF into surrogate pairs. Utf8 joins only well-formed pairs and
 * encodes every other unit on its own, which lets lone surrogates come back through their
 * three-byte form. Utf8Arguments passes the system's split command line through Utf8.
 */
#include "platform/win32/Utf16.h"

#include <windows.h>
#include <shellapi.h>

#include <cstdint>

namespace show {

namespace {

constexpr wchar_t kReplacement = 0xFFFD;

bool IsContinuation(uint8_t b) { return (b & 0xC0) == 0x80; }

// The length of the sequence starting at s[i] and its code point, or 0 when
// the bytes there are no UTF-8. The second byte's range rules out overlong
// forms and numbers past U+10FFFF; it lets the three-byte forms of the
// surrogates (ED A0..BF) through, which stand for lone units.
size_t Decode(const std::string& s, size_t i, char32_t& c) {
  const uint8_t b0 = static_cast<uint8_t>(s[i]);
  if (b0 < 0x80) {
    c = b0;
    return 1;
  }
  size_t n;
  uint8_t low = 0x80, high = 0xBF;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    n = 2;
    c = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    n = 3;
    c = b0 & 0x0F;
    // After E0 the next byte must be A0 or more: below that, three bytes would encode a number
    // under U+0800, which two bytes already hold.
    if (b0 == 0xE0) low = 0xA0;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    n = 4;
    c = b0 & 0x07;
    // Likewise F0 needs 90 or more, ruling out numbers under U+10000, and F4 allows at most 8F,
    // keeping the result at or below U+10FFFF.
    if (b0 == 0xF0) low = 0x90;
    if (b0 == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (s.size() - i < n) return 0;
  const uint8_t b1 = static_cast<uint8_t>(s[i + 1]);
  if (b1 < low || b1 > high) return 0;
  for (size_t k = 1; k < n; ++k) {
    const uint8_t b = static_cast<uint8_t>(s[i + k]);
    if (!IsContinuation(b)) return 0;
    // Each continuation byte adds six bits: C3 A9 gives 0x03, then (0x03 << 6) | 0x29 = 0xE9.
    c = (c << 6) | (b & 0x3F);
  }
  return n;
}

void Append(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

bool IsHighSurrogate(char32_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLowSurrogate(char32_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

}  // namespace

std::wstring Wide(const std::string& utf8) {
  std::wstring out;
  out.reserve(utf8.size());
  size_t i = 0;
  while (i < utf8.size()) {
    char32_t c;
    const size_t n = Decode(utf8, i, c);
    if (n == 0) {
      out += kReplacement;
      // One replacement and one byte forward, so the next byte is tried as a new start.
      ++i;
      continue;
    }
    i += n;
    if (c >= 0x10000) {
      c -= 0x10000;
      // U+1F600 leaves 0xF600: the high unit is 0xD800 + 0x3D = 0xD83D and the low unit is 0xDC00
      // + 0x200 = 0xDE00.
      out += static_cast<wchar_t>(0xD800 + (c >> 10));
      out += static_cast<wchar_t>(0xDC00 + (c & 0x3FF));
    } else {
      out += static_cast<wchar_t>(c);
    }
  }
  return out;
}

std::string Utf8(const std::wstring& wide) {
  std::string out;
  out.reserve(wide.size());
  for (size_t i = 0; i < wide.size(); ++i) {
    const char32_t u = static_cast<char16_t>(wide[i]);
    // A lone unit such as 0xD800 goes to Append by itself and comes out as ED A0 80, which Decode
    // accepts back.
    if (IsHighSurrogate(u) && i + 1 < wide.size() && IsLowSurrogate(static_cast<char16_t>(wide[i + 1]))) {
      const char32_t low = static_cast<char16_t>(wide[++i]);
      Append(out, 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
    } else {
      Append(out, u);
    }
  }
  return out;
}

std::vector<std::string> Utf8Arguments() {
  std::vector<std::string> args;
  int count = 0;
  LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &count);
  if (!argv) return args;
  for (int i = 0; i < count; ++i) args.push_back(Utf8(argv[i]));
  LocalFree(argv);
  return args;
}

}  // namespace show
