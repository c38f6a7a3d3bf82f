// Windows-1252 text (the show's strings and the dialogs' texts) to and from
// the UTF-16 of the system's wide functions.
#pragma once

#include <string>

namespace show {

std::wstring Wide1252(const std::string& text);
// Characters that Windows-1252 lacks become '?'.
std::string Narrow1252(const std::wstring& text);

}  // namespace show
