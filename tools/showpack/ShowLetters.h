// Texts the show's code page (Windows-1252) cannot hold, written in the
// letters it has: for captions made from file names, which a user did not
// write for the show.
#pragma once

#include <string>

namespace show::pack {

// The UTF-8 text with every character Windows-1252 lacks replaced:
// - Cyrillic letters by a transliteration table ("Москва" -> "Moskva"; a
//   capital that becomes two letters stays all capitals inside a word of
//   capitals: "ЖУК" -> "ZHUK");
// - other letters by their Unicode (compatibility) decomposition with the
//   accents left off, where what is left is in Windows-1252 ("ő" -> "o",
//   "ﬁ" -> "fi"), and a few letters without one by table ("ł" -> "l");
// - anything else (Chinese, Japanese, symbols) by "?".
// Characters Windows-1252 holds ("é", "ß") stay as they are. Bytes that
// are not UTF-8 are taken as Windows-1252 bytes. `changed` (when given) is
// set when a character was replaced. Returns UTF-8 whose every character
// Windows-1252 holds.
std::string PlainLetters(const std::string& utf8, bool* changed = nullptr);

// The first character of a UTF-8 text that Windows-1252 cannot hold, for a
// message that names it: the letter and its code point ("ł, U+0142"); the
// code point alone for what shows as no letter (a control character, an
// accent alone); "the byte 0xC3, which is no UTF-8" for a byte that starts
// no character. Empty when the code page holds the whole text.
std::string FirstUnwritable(const std::string& utf8);

}  // namespace show::pack
