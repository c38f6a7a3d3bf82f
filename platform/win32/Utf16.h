// The one crossing between the program's strings and the system's on
// Windows. Inside the program, file paths, the program's path, its arguments
// and error messages are UTF-8, as on Linux; the system's wide (W) functions
// take and give UTF-16. Every call into the system converts here, and only
// here. (The texts inside the show files are Windows-1252 and cross through
// Text1252.h instead.)
//
// Windows file names are sequences of 16-bit units that need not be valid
// UTF-16: a lone surrogate is a legal name character. Such a unit becomes
// the three-byte sequence that UTF-8 would give its number (as WTF-8 does),
// and that sequence converts back to the same unit, so that every name the
// system lists names the same file again. Bytes that are no UTF-8 become
// U+FFFD, one for each byte; no input fails.
#pragma once

#include <string>
#include <vector>

namespace show {

// UTF-8 (lone surrogates in their three-byte form allowed) as UTF-16.
std::wstring Wide(const std::string& utf8);

// UTF-16 as UTF-8; a lone surrogate in its three-byte form.
std::string Utf8(const std::wstring& wide);

// The program's command line as the system split it (CommandLineToArgvW over
// GetCommandLineW), each argument in UTF-8; the first is the program as it
// was started. The C runtime's argv of main is in the ANSI code page and
// loses every character outside it: the Windows programs' entries take their
// arguments from here instead.
std::vector<std::string> Utf8Arguments();

}  // namespace show
