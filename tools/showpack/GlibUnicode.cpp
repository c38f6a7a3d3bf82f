// The character properties of PlainLetters from GLib's Unicode tables.
#include <glib.h>

#include "tools/showpack/ShowUnicode.h"

namespace show::pack {

// Gives the full decomposition, compatibility mappings included because the flag is TRUE, in at
// most the library's maximum length. A character with no decomposition comes back as itself, one
// element long.
std::u32string Decomposition(char32_t c) {
  gunichar parts[G_UNICHAR_MAX_DECOMPOSITION_LENGTH];
  const gsize n = g_unichar_fully_decompose(static_cast<gunichar>(c), TRUE, parts, G_N_ELEMENTS(parts));
  return std::u32string(parts, parts + n);
}

// A mark is any of the three mark categories: non-spacing, spacing and enclosing.
bool IsMark(char32_t c) {
  const GUnicodeType type = g_unichar_type(static_cast<gunichar>(c));
  return type == G_UNICODE_NON_SPACING_MARK || type == G_UNICODE_SPACING_MARK || type == G_UNICODE_ENCLOSING_MARK;
}

bool IsUpperCase(char32_t c) { return g_unichar_isupper(static_cast<gunichar>(c)); }
bool IsLowerCase(char32_t c) { return g_unichar_islower(static_cast<gunichar>(c)); }

}  // namespace show::pack
