/*
 * Implements the platform helpers: fixed error texts and the exceptions that carry them, a 32-bit
 * linear congruential generator whose whole state is RandSeed, exact rounding and checked
 * division, file-name splitting done on characters alone, a stored copy of the program's arguments
 * and two parsers of integers in text. ParamCount and ParamStr see an empty list until
 * SetCommandLine has run.
 */
#include "platform/SysUtils.h"

#include <cerrno>
#include <cfenv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace show {

const char* const SRangeError = "Range check error";
const char* const SInvalidBitmap = "Bitmap image is not valid";
const char* const SJPEGError = "JPEG error #%d";
const char* const SZeroDivide = "Floating point division by zero";
const char* const SInvalidOp = "Invalid floating point operation";

void RaiseFOpenError(const std::string& path, int err) {
  throw EFOpenError("Cannot open file \"" + ExpandFileName(path) + "\". " + SysErrorMessage(err));
}

void RaiseFCreateError(const std::string& path, int err) {
  throw EFCreateError("Cannot create file \"" + ExpandFileName(path) + "\". " + SysErrorMessage(err));
}

void RaiseRangeError() { throw ERangeError(SRangeError); }

// Windows asks the system (platform/win32/Errno.cpp).
#ifndef _WIN32
std::string SysErrorMessage(int err) { return std::strerror(err); }
#endif

// Only an Exception whose Where was set by NamingErrors or SetWhere gets the prefix; standard
// errors and an empty Where give what() alone.
std::string ErrorLine(const std::exception& e) {
  const auto* known = dynamic_cast<const Exception*>(&e);
  if (!known || known->Where().empty()) return e.what();
  return known->Where() + ": " + e.what();
}

uint32_t RandSeed = 0;

int32_t Random(int32_t n) {
  // Unsigned wraparound takes the product modulo 2^32, and the high 32 bits of state times n scale
  // it into 0..n-1: from RandSeed 0 the state becomes 1 and Random(10) gives (1*10)>>32 = 0.
  RandSeed = RandSeed * 134775813u + 1u;
  return static_cast<int32_t>((static_cast<uint64_t>(RandSeed) * static_cast<uint32_t>(n)) >> 32);
}

int64_t Round(long double v) {
  // nearbyintl rounds in the current mode, which is to-nearest, ties to even.
  return static_cast<int64_t>(std::nearbyintl(v));
}

int64_t RoundDecimal(int64_t value, int64_t hundredths) {
  const int64_t p = value * hundredths;
  int64_t q = p / 100;
  int64_t r = p % 100;
  // C++ division truncates toward zero, so a negative product is moved to floor form: -17850 gives
  // q -178 and r -50, turned into q -179 and r 50, and the tie below then goes to the even -178.
  if (r < 0) {  // floor division
    r += 100;
    q -= 1;
  }
  // More than half rounds up; exactly half rounds up only from an odd q, which gives ties to even.
  if (r > 50 || (r == 50 && (q & 1) != 0)) q += 1;
  return q;
}

double FloatDiv(double a, double b) {
  // -0.0 compares equal to zero too; 0/0 and NaN/0 raise EInvalidOp, any other x/0 EZeroDivide.
  if (b == 0.0) {
    if (a == 0.0 || std::isnan(a)) throw EInvalidOp(SInvalidOp);
    throw EZeroDivide(SZeroDivide);
  }
  return a / b;
}

// ---- File names ---------------------------------------------------------------

namespace {
// Position of the last '.' or folder separator in the path, or npos.
size_t LastDotOrSlash(const std::string& path) { return path.find_last_of(std::string(".") + kPathDelimiters); }
}  // namespace

std::string ChangeFileExt(const std::string& path, const std::string& ext) {
  // Searching for dots and separators together ignores a dot in a folder name: "a.b/c" with ".x"
  // gives "a.b/c.x", while "d/f.txt" with ".bak" gives "d/f.bak".
  const size_t i = LastDotOrSlash(path);
  if (i != std::string::npos && path[i] == '.') return path.substr(0, i) + ext;
  return path + ext;
}

std::string ExtractFilePath(const std::string& path) {
  const size_t i = path.find_last_of(kPathDelimiters);
  return i == std::string::npos ? std::string() : path.substr(0, i + 1);
}

std::string ExtractFileName(const std::string& path) {
  const size_t i = path.find_last_of(kPathDelimiters);
  return i == std::string::npos ? path : path.substr(i + 1);
}

std::string ExtractFileExt(const std::string& path) {
  const size_t i = LastDotOrSlash(path);
  if (i != std::string::npos && path[i] == '.') return path.substr(i);
  return std::string();
}

std::string UpperCase(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

std::string LowerCase(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// ---- The running program ------------------------------------------------

namespace {
std::vector<std::string> gParams;
}

void SetCommandLine(int argc, const char* const* argv) {
  gParams.clear();
  // argv[0] is skipped, so ParamStr(1) is the first argument; a null entry becomes an empty
  // string.
  for (int i = 1; i < argc; ++i) gParams.emplace_back(argv[i] ? argv[i] : "");
}

void SetCommandLine(const std::vector<std::string>& args) {
  gParams.clear();
  if (args.size() > 1) gParams.assign(args.begin() + 1, args.end());
}

int ParamCount() { return static_cast<int>(gParams.size()); }

std::string ParamStr(int index) {
  // Index 0 does not give the program's path; it and any index past the end give an empty string.
  if (index < 1 || index > ParamCount()) return std::string();
  return gParams[static_cast<size_t>(index - 1)];
}

// ---- Numbers in text ----------------------------------------------------

int32_t NumericValue(const std::string& text) {
  size_t i = 0;
  const size_t n = text.size();
  while (i < n && text[i] == ' ') ++i;
  bool negative = false;
  if (i < n && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  bool hex = false;
  if (i < n && text[i] == '$') {
    hex = true;
    ++i;
  } else if (i < n && (text[i] == 'x' || text[i] == 'X')) {
    hex = true;
    ++i;
  } else if (i + 1 < n && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    hex = true;
    i += 2;
  }
  if (i >= n) return 0;
  uint64_t value = 0;
  for (; i < n; ++i) {
    const char c = text[i];
    int digit;
    if (c >= '0' && c <= '9')
      digit = c - '0';
    else if (hex && c >= 'a' && c <= 'f')
      digit = c - 'a' + 10;
    else if (hex && c >= 'A' && c <= 'F')
      digit = c - 'A' + 10;
    else
      return 0;
    value = value * (hex ? 16 : 10) + static_cast<uint64_t>(digit);
    // Checked after every digit, so the 64-bit accumulator never overflows and any value beyond 32
    // bits gives 0.
    if (value > 0xFFFFFFFFull) return 0;
  }
  if (hex) {
    // Hexadecimal digits give the 32-bit pattern as it stands.
    const uint32_t bits = static_cast<uint32_t>(value);
    // Negating in unsigned arithmetic keeps the bit pattern: "-$10" gives 0xFFFFFFF0, which is
    // -16, and "$FFFFFFFF" gives -1.
    return static_cast<int32_t>(negative ? 0u - bits : bits);
  }
  if (negative) {
    // 2147483648 is accepted only with a minus sign, giving the lowest int32_t.
    if (value > 0x80000000ull) return 0;
    return static_cast<int32_t>(-static_cast<int64_t>(value));
  }
  if (value > 0x7FFFFFFFull) return 0;
  return static_cast<int32_t>(value);
}

bool ParseWholeNumber(const char* text, int32_t& value) {
  if (!text) return false;
  std::string s = text;
  const auto blank = [](unsigned char c) { return c == ' ' || c == '\t'; };
  while (!s.empty() && blank(s.back())) s.pop_back();
  size_t i = 0;
  while (i < s.size() && blank(s[i])) ++i;
  // Nine digits reach at most 999999999, below the int32_t limit, so the loop needs no overflow
  // check; only spaces and tabs count as blanks.
  if (i == s.size() || s.size() - i > 9) return false;  // nine digits cannot overflow
  int32_t v = 0;
  for (; i < s.size(); ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    v = v * 10 + (s[i] - '0');
  }
  value = v;
  return true;
}

}  // namespace show
