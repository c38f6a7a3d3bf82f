// The character properties of PlainLetters from the system: normalisation
// form KD by NormalizeString (kernel32 since Windows 8, normaliz.dll before),
// marks and letter case by GetStringTypeW.
#include <windows.h>

#include "tools/showpack/ShowUnicode.h"

namespace show::pack {

namespace {

std::wstring Utf16(char32_t c) {
  if (c < 0x10000) return std::wstring(1, static_cast<wchar_t>(c));
  const char32_t v = c - 0x10000;
  return {static_cast<wchar_t>(0xD800 + (v >> 10)), static_cast<wchar_t>(0xDC00 + (v & 0x3FF))};
}

std::u32string FromUtf16(const std::wstring& text) {
  std::u32string out;
  for (size_t i = 0; i < text.size(); ++i) {
    const char32_t u = text[i];
    if (u >= 0xD800 && u < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
      out.push_back(0x10000 + ((u - 0xD800) << 10) + (static_cast<char32_t>(text[i + 1]) - 0xDC00));
      ++i;
    } else {
      out.push_back(u);
    }
  }
  return out;
}

// The character's type bits of one kind (CT_CTYPE1, CT_CTYPE3); none for a
// character outside the Basic Multilingual Plane, which the letters and
// accents of a caption do not come from.
WORD TypeOf(DWORD kind, char32_t c) {
  if (c >= 0x10000) return 0;
  const wchar_t unit = static_cast<wchar_t>(c);
  WORD type = 0;
  return GetStringTypeW(kind, &unit, 1, &type) ? type : 0;
}

}  // namespace

std::u32string Decomposition(char32_t c) {
  const std::wstring in = Utf16(c);
  const int size = static_cast<int>(in.size());
  int estimate = NormalizeString(NormalizationKD, in.data(), size, nullptr, 0);
  // The estimate may fall short; the function then says by how much more.
  for (int attempt = 0; estimate > 0 && attempt < 4; ++attempt) {
    std::wstring out(static_cast<size_t>(estimate), L'\0');
    const int n = NormalizeString(NormalizationKD, in.data(), size, out.data(), estimate);
    if (n > 0) {
      out.resize(static_cast<size_t>(n));
      return FromUtf16(out);
    }
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) break;
    estimate = -n;
  }
  return std::u32string(1, c);  // unassigned, or none
}

bool IsMark(char32_t c) { return (TypeOf(CT_CTYPE3, c) & C3_NONSPACING) != 0; }

bool IsUpperCase(char32_t c) { return (TypeOf(CT_CTYPE1, c) & C1_UPPER) != 0; }
bool IsLowerCase(char32_t c) { return (TypeOf(CT_CTYPE1, c) & C1_LOWER) != 0; }

}  // namespace show::pack
