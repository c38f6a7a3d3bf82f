// showpack on Windows: the arguments from the system's wide command line,
// UTF-8 text written to the console as UTF-16, file-name patterns matched by
// the tool itself, copies of the saver and the uninstaller, and Ctrl+C
// handled by the build, which removes its temporary files itself.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <iostream>
#include <mutex>
#include <streambuf>
#include <string_view>

#include "platform/SysUtils.h"
#include "platform/win32/Utf16.h"
#include "tools/showpack/ShowBuild.h"
#include "tools/showpack/ShowDescription.h"
#include "tools/showpack/ShowSystem.h"

namespace show::pack {

namespace fs = std::filesystem;

namespace {

bool IsConsole(HANDLE handle) {
  DWORD mode = 0;
  return handle != INVALID_HANDLE_VALUE && handle != nullptr && GetConsoleMode(handle, &mode);
}

// What the program writes to a console, handed to it as UTF-16: the console
// shows every character, whatever its code page. Text is held until a line
// ends or the stream is flushed, and a character cut at the end of a write
// waits for its other bytes.
class TConsoleBuffer : public std::streambuf {
 public:
  explicit TConsoleBuffer(HANDLE console) : console_(console) {}

 protected:
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    const char ch = traits_type::to_char_type(c);
    xsputn(&ch, 1);
    return c;
  }
  std::streamsize xsputn(const char* text, std::streamsize n) override {
    held_.append(text, static_cast<size_t>(n));
    if (held_.find_first_of("\r\n") != std::string::npos) Write();
    return n;
  }
  int sync() override {
    Write();
    return 0;
  }

 private:
  void Write() {
    // The start of a character whose bytes are not all here yet.
    size_t whole = held_.size();
    for (size_t back = 1; back <= 3 && back <= held_.size(); ++back) {
      const auto b = static_cast<unsigned char>(held_[held_.size() - back]);
      if ((b & 0xC0) == 0x80) continue;
      const size_t length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
      if (length > back) whole = held_.size() - back;
      break;
    }
    const std::wstring wide = Wide(held_.substr(0, whole));
    held_.erase(0, whole);
    for (size_t done = 0; done < wide.size();) {
      DWORD written = 0;
      const DWORD chunk = static_cast<DWORD>(std::min<size_t>(wide.size() - done, 8192));
      if (!WriteConsoleW(console_, wide.data() + done, chunk, &written, nullptr) || written == 0) break;
      done += written;
    }
  }

  HANDLE console_;
  std::string held_;
};

}  // namespace

std::vector<std::string> ProgramArguments(int, char**) {
  // The C runtime's argv is in the ANSI code page and loses every character
  // outside it; the system's own command line keeps them.
  std::vector<std::string> args = Utf8Arguments();
  if (!args.empty()) args.erase(args.begin());
  return args;
}

void PrepareConsole() {
  // The buffers live as long as the program: the streams are flushed at
  // its very end.
  if (IsConsole(GetStdHandle(STD_OUTPUT_HANDLE))) std::cout.rdbuf(new TConsoleBuffer(GetStdHandle(STD_OUTPUT_HANDLE)));
  if (IsConsole(GetStdHandle(STD_ERROR_HANDLE))) std::cerr.rdbuf(new TConsoleBuffer(GetStdHandle(STD_ERROR_HANDLE)));
}

bool ErrorsToTerminal(TTerminalLine& line) {
  const HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
  if (!IsConsole(err)) return false;
  // The console shows an escape as it is, unless the program asks for the
  // terminal's manners (Windows 10 and later only): spaces clear the line
  // on every console. The screen buffer's rows wrap at its width.
  line.ClearsWithEscape = false;
  CONSOLE_SCREEN_BUFFER_INFO info{};
  line.Width = GetConsoleScreenBufferInfo(err, &info) ? info.dwSize.X : 0;
  return true;
}

std::vector<TSaverUse> SaverUses(const std::string& scr) {
  return {{"Right-click it and choose Install", scr}};
}

std::string SaverUseLines(const std::string& scr) {
  return "showpack: to make it your screen saver, right-click it and choose Install:\n  " + scr + "\n";
}

std::string OwnFolder() {
  // Asked of the system once, not taken from ExeName: showmaker's preview
  // names its show there for as long as it makes an engine, while a build
  // on another thread may look here.
  static const std::string folder = [] {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
      const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
      if (n == 0) return std::string();
      if (n < path.size()) {
        path.resize(n);
        return ExtractFilePath(Utf8(path));
      }
      path.resize(path.size() * 2);
    }
  }();
  return folder;
}

const char* const SaverProgram = "showsaver.scr";
const char* const UninstallerProgram = "showuninst.exe";
const bool ShowCopiesPrograms = true;

bool IsRunnable(const std::string&) { return true; }

// ---- Patterns ------------------------------------------------------------------

namespace {

std::wstring Upper(const std::wstring& text) {
  if (text.empty()) return text;
  std::wstring out(text.size(), L'\0');
  const int n = LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, text.data(), static_cast<int>(text.size()),
                              out.data(), static_cast<int>(out.size()), nullptr, nullptr, 0);
  return n > 0 ? out.substr(0, static_cast<size_t>(n)) : text;
}

// Whether name matches the pattern part, as glob(3) matches one part of a
// path: * any run of characters, ? one character, [...] one of a set ([a-z]
// a range, [!...] or [^...] any other); a [ without its ] stands for itself.
bool Matches(std::wstring_view pattern, std::wstring_view name) {
  size_t p = 0, n = 0;
  size_t starP = std::wstring_view::npos, starN = 0;  // where the last * was, for going back
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == L'*') {
      starP = p++;
      starN = n;
      continue;
    }
    bool one = false;  // the pattern's next element takes name[n]
    size_t next = p + 1;
    if (p < pattern.size() && pattern[p] == L'?') {
      one = true;
    } else if (p < pattern.size() && pattern[p] == L'[') {
      size_t q = p + 1;
      const bool negate = q < pattern.size() && (pattern[q] == L'!' || pattern[q] == L'^');
      if (negate) ++q;
      const size_t first = q;
      bool in = false;
      while (q < pattern.size() && (pattern[q] != L']' || q == first)) {
        if (q + 2 < pattern.size() && pattern[q + 1] == L'-' && pattern[q + 2] != L']') {
          in = in || (pattern[q] <= name[n] && name[n] <= pattern[q + 2]);
          q += 3;
        } else {
          in = in || pattern[q] == name[n];
          ++q;
        }
      }
      if (q < pattern.size()) {
        one = in != negate;
        next = q + 1;
      } else {
        one = name[n] == L'[';  // no closing ]: a plain [
      }
    } else if (p < pattern.size()) {
      one = pattern[p] == name[n];
    }
    if (one) {
      p = next;
      ++n;
    } else if (starP != std::wstring_view::npos) {
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == L'*') ++p;
  return p == pattern.size();
}

}  // namespace

std::vector<std::string> MatchingFiles(const std::string& pattern) {
  const fs::path whole = PathOf(pattern);
  std::vector<fs::path> found = {whole.root_path()};
  for (const fs::path& part : whole.relative_path()) {
    const std::wstring& text = part.native();
    if (text.empty()) continue;
    std::vector<fs::path> next;
    const bool wild = text.find_first_of(L"*?[") != std::wstring::npos;
    const std::wstring upper = Upper(text);
    for (const fs::path& folder : found) {
      if (!wild) {
        next.push_back(folder / part);
        continue;
      }
      std::error_code ec;
      for (fs::directory_iterator it(folder.empty() ? fs::path(L".") : folder, ec), end; !ec && it != end;
           it.increment(ec)) {
        const std::wstring name = it->path().filename().native();
        if (name.empty() || (name[0] == L'.' && text[0] != L'.')) continue;
        if (Matches(upper, Upper(name))) next.push_back(folder / name);
      }
    }
    found = std::move(next);
  }
  std::vector<std::string> paths;
  for (const fs::path& path : found) {
    std::error_code ec;
    if (fs::is_regular_file(path, ec)) paths.push_back(Utf8Of(path));
  }
  return paths;
}

// ---- Interrupted builds --------------------------------------------------------
// Ctrl+C, Ctrl+Break and the console's closing reach the program on a
// thread of the system's, and Windows removes no file that is open, as the
// container is while the build writes it. So the handler only asks: the
// build sees the request before its next picture and ends as after any
// error, removing its files itself, and the program ends with it. Should
// the build not see it in time, the handler removes what it can and lets
// the system end the program.

namespace {

constexpr int kSlots = 16;
std::recursive_mutex gTempsLock;
std::wstring gTemps[kSlots];
bool gTempUsed[kSlots];
std::atomic<bool> gInterrupted{false};  // the user asked
std::atomic<bool> gNoticed{false};      // the build is ending on it

bool AnyTemp() {
  std::lock_guard<std::recursive_mutex> lock(gTempsLock);
  for (bool used : gTempUsed)
    if (used) return true;
  return false;
}

BOOL WINAPI OnInterrupt(DWORD) {
  gInterrupted = true;
  // Nothing to remove: the program may end at once. Otherwise wait for the
  // build; the end of its program ends this thread too. A console being
  // closed gives the program 5 seconds.
  for (int i = 0; i < 90 && (gNoticed || AnyTemp()); ++i) Sleep(50);
  std::lock_guard<std::recursive_mutex> lock(gTempsLock);
  for (int i = 0; i < kSlots; ++i)
    if (gTempUsed[i]) DeleteFileW(gTemps[i].c_str());
  return FALSE;  // the system's own handling: the program ends
}

}  // namespace

int RememberTemp(const std::string& temp) {
  std::lock_guard<std::recursive_mutex> lock(gTempsLock);
  for (int i = 0; i < kSlots; ++i)
    if (!gTempUsed[i]) {
      gTemps[i] = PathOf(temp).native();
      gTempUsed[i] = true;
      return i;
    }
  return -1;
}

void ForgetTemp(int slot) {
  if (slot < 0) return;
  std::lock_guard<std::recursive_mutex> lock(gTempsLock);
  gTempUsed[slot] = false;
}

TInterruptsHeld::TInterruptsHeld() { gTempsLock.lock(); }
TInterruptsHeld::~TInterruptsHeld() { gTempsLock.unlock(); }

void CheckInterrupted() {
  if (!gInterrupted) return;
  gNoticed = true;
  throw EShowPack("the build was interrupted; nothing was written");
}

void RemoveTempFilesOnSignals() { SetConsoleCtrlHandler(OnInterrupt, TRUE); }

}  // namespace show::pack
