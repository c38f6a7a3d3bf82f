// Program-wide helpers of the platform layer: exceptions with the platform's
// error texts, the shared random generator, rounding, integer division,
// file-name routines, the program's own path and the numeric value of a text.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace show {

// ---- Errors -------------------------------------------------------------

// Base of every error the system raises; what() is the text shown to users.
// Where() names the file (and the slide) the error was met in, when a caller
// up the way knows it: the message itself stays the platform's, so that
// boxes show it as it is, while logs can say where it happened.
class Exception : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
  const std::string& Where() const { return where_; }
  // Keeps the first place given: the innermost caller knows it best.
  void SetWhere(const std::string& where) {
    if (where_.empty()) where_ = where;
  }

 private:
  std::string where_;
};

class EFOpenError : public Exception { using Exception::Exception; };
class EFCreateError : public Exception { using Exception::Exception; };
class ERangeError : public Exception { using Exception::Exception; };
class EInvalidGraphic : public Exception { using Exception::Exception; };
class EJPEG : public Exception { using Exception::Exception; };
class EZeroDivide : public Exception { using Exception::Exception; };
class EInvalidOp : public Exception { using Exception::Exception; };

// "Cannot open file "%s". %s": the path made absolute and the system's reason
// (SysErrorMessage).
[[noreturn]] void RaiseFOpenError(const std::string& path, int err);
// "Cannot create file "%s". %s".
[[noreturn]] void RaiseFCreateError(const std::string& path, int err);
// "Range check error".
[[noreturn]] void RaiseRangeError();

// The system's reason for an errno value of the file routines, as a message
// ends with it: no line end, no closing full stop. On Linux the C library's
// text (strerror). On Windows the system's own message (FormatMessageW) for
// the error code of the last failed system call of this thread when err
// stands for it, else for the code err stands for (ERROR_ACCESS_DENIED for
// EACCES); the C runtime's text where the system has none.
std::string SysErrorMessage(int err);

// One line for a log: "WHERE: message" when the error is an Exception that
// knows where it happened, else the message.
std::string ErrorLine(const std::exception& e);

// Runs f; an Exception it raises leaves with where set (unless an inner
// caller set it already), any other error as it is.
template <class F>
decltype(auto) NamingErrors(const std::string& where, F&& f) {
  try {
    return f();
  } catch (Exception& e) {
    e.SetWhere(where);
    throw;
  }
}

extern const char* const SRangeError;       // "Range check error"
extern const char* const SInvalidBitmap;    // "Bitmap image is not valid"
extern const char* const SJPEGError;        // "JPEG error #%d"
extern const char* const SZeroDivide;       // "Floating point division by zero"
extern const char* const SInvalidOp;        // "Invalid floating point operation"

// ---- Shared random generator ------------------------------------------

// State of the one generator of the program; 0 at start, never seeded from
// the clock. Tests may reset it to replay a run.
extern uint32_t RandSeed;

// state := state * 134775813 + 1 (mod 2^32); returns (state * n) >> 32, an
// integer from 0 to n - 1.
int32_t Random(int32_t n);

// ---- Arithmetic -----------------------------------------------------------

// Nearest integer, an exact half to the even neighbour, of a value computed
// in 80-bit extended precision.
int64_t Round(long double v);

// Round(value * hundredths / 100) computed exactly, for the decimal factors
// such as 0.17: RoundDecimal(1050, 17) is 178 (178.5 goes to the even 178).
int64_t RoundDecimal(int64_t value, int64_t hundredths);

// a div b: integer division truncating toward zero.
constexpr int32_t Div(int32_t a, int32_t b) { return a / b; }

// a / b in double precision that raises, as the platform does, instead of
// giving an infinity or a NaN: EZeroDivide for x / 0, EInvalidOp for 0 / 0.
double FloatDiv(double a, double b);

// ---- File names -------------------------------------------------------------
// The folder separator is '/'; on Windows '\' too, and the ':' after a drive
// letter ends a folder name as well. "Separator" below means any of them.
#ifdef _WIN32
inline constexpr char kPathDelimiters[] = "\\/:";
#else
inline constexpr char kPathDelimiters[] = "/";
#endif

// Replaces the extension after the last '.' (when no separator follows it) with ext,
// or appends ext when there is none.
std::string ChangeFileExt(const std::string& path, const std::string& ext);
// The path up to and including its last separator; empty when there is none.
std::string ExtractFilePath(const std::string& path);
// The rest of the path after ExtractFilePath.
std::string ExtractFileName(const std::string& path);
// From the last '.' to the end when no separator follows it; otherwise empty.
std::string ExtractFileExt(const std::string& path);
// True when a file, not a folder, exists at the path (links followed).
bool FileExists(const std::string& path);
// The path made absolute against the working folder; links are not resolved.
std::string ExpandFileName(const std::string& path);

// The letters a to z become A to Z (UpperCase) or the reverse (LowerCase);
// every other byte stays.
std::string UpperCase(std::string s);
std::string LowerCase(std::string s);

// ---- The running program ------------------------------------------------

// The program's full path as it was started (argv[0] made absolute, or found
// on PATH), symbolic links not resolved, so that a show can be a link to one
// installed program. Set once by the program's entry.
void SetExeName(const char* argv0);
const std::string& ExeName();

// The program's arguments after its own path, as the system split them
// (quoted text already grouped). ParamStr of a missing argument is empty.
void SetCommandLine(int argc, const char* const* argv);
// The same from a list whose first entry is the program (on Windows
// Utf8Arguments of platform/win32/Utf16.h).
void SetCommandLine(const std::vector<std::string>& args);
int ParamCount();
std::string ParamStr(int index);  // 1-based

// ---- Numbers in text ----------------------------------------------------

// The value of a text that is one 32-bit integer as a whole: leading blanks
// and a sign allowed; decimal digits, or hexadecimal digits after '$', 'x'
// or "0x". Empty and any other text give 0.
int32_t NumericValue(const std::string& text);

// The whole number a text holds (blanks around it allowed, decimal digits
// only, no sign, at most nine digits), or false.
bool ParseWholeNumber(const char* text, int32_t& value);

}  // namespace show
