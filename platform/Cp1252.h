// Windows-1252, the 8-bit character set of the texts in the show files, and
// its conversion to and from UTF-8.
//
// The five bytes that Windows-1252 leaves undefined (0x81, 0x8D, 0x8F, 0x90,
// 0x9D) stand for the C1 control characters of the same number, as the
// platform's own conversion does, so that every byte string survives the
// round trip.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace show {

// The character (Unicode code point) of one Windows-1252 byte.
char32_t Cp1252ToChar(uint8_t byte);

// The Windows-1252 text as UTF-8. Every byte has a character, so this never
// fails.
std::string Cp1252ToUtf8(std::string_view text);

// The UTF-8 text as Windows-1252 bytes. Fails (returns false, out unchanged)
// when the text holds a character that Windows-1252 cannot hold or is not
// valid UTF-8.
bool Utf8ToCp1252(std::string_view utf8, std::string& out);

// The UTF-8 text as Windows-1252 for what draws only those characters (a
// canvas): a character that Windows-1252 cannot hold, and each byte that is
// not UTF-8, becomes '?'.
std::string Utf8ToCp1252Lossy(std::string_view utf8);

}  // namespace show
