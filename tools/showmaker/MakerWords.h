// The words of showmaker's messages. showpack's core names what it refuses
// by the description's fields ("name (used as the file name; give
// \"file\")", "effects", "slides[2].caption.text"), which the window does
// not show; here they become the window's own fields and what to do there.
#pragma once

#include <string>

namespace show::maker {

// A message of showpack's core in the window's words: each field of the
// description it names, at its start or after a file's path, becomes the
// field of the window that holds it ("the Name on the Show page ..."), and
// advice in the description's terms goes. Other messages are returned as
// they are.
std::string MakerWords(const std::string& message);

// The text offered for one the show's code page (Windows-1252) cannot
// hold: its other letters written in Latin letters as captions made from
// file names are ("Москва" -> "Moskva"). Empty when it needs no change,
// or when a character has no Latin form (Chinese, an emoji), where the
// offer would only hold question marks.
std::string OfferedLetters(const std::string& text);

}  // namespace show::maker
