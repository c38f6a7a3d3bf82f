// The properties of Unicode characters that PlainLetters needs, from the
// system's own tables: GLib's on Linux (GlibUnicode.cpp), the system's
// normalisation and character types on Windows (Win32Unicode.cpp).
#pragma once

#include <string>

namespace show::pack {

// The character's full compatibility decomposition (as normalisation form
// KD takes it apart: "ő" is "o" and a double acute accent, "ﬁ" is "fi");
// the character itself when it has none.
std::u32string Decomposition(char32_t c);

// Whether the character is a combining mark: an accent that goes with the
// letter before it.
bool IsMark(char32_t c);

// Whether the character is a capital or a small letter.
bool IsUpperCase(char32_t c);
bool IsLowerCase(char32_t c);

}  // namespace show::pack
