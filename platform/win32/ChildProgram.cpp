/*
 * Starts a program as a Windows child process and wraps its process handle in an object that polls
 * for its end or kills it. Start quotes the path and each argument so CommandLineToArgvW splits
 * them back the same, creates the process, closes the unused thread handle, and hands the process
 * handle to TWin32Child, which closes it on destruction.
 */
#include "platform/ChildProgram.h"

#include <windows.h>

#include "platform/SysUtils.h"
#include "platform/win32/Utf16.h"

namespace show {

namespace {

// One argument as CommandLineToArgvW reads it back: quoted, with the
// backslashes before a quote doubled.
std::wstring Quoted(const std::wstring& arg) {
  std::wstring out = L"\"";
  size_t slashes = 0;
  for (wchar_t c : arg) {
    if (c == L'\\') {
      ++slashes;
      continue;
    }
    // Backslashes before a quote become 2n+1 so the quote stays literal (a\"b gives a\\\"b);
    // elsewhere they stay as written.
    out.append(c == L'"' ? 2 * slashes + 1 : slashes, L'\\');
    slashes = 0;
    out += c;
  }
  out.append(2 * slashes, L'\\');
  return out + L"\"";
}

class TWin32Child : public TChildProgram {
 public:
  explicit TWin32Child(HANDLE process) : process_(process) {}
  ~TWin32Child() override { CloseHandle(process_); }

  bool Ended(int& exitCode) override {
    // A zero timeout only polls: while the program runs, this returns false and leaves exitCode
    // unchanged.
    if (WaitForSingleObject(process_, 0) != WAIT_OBJECT_0) return false;
    DWORD code = 0;
    GetExitCodeProcess(process_, &code);
    exitCode = static_cast<int>(code);
    return true;
  }

  void Kill() override {
    if (WaitForSingleObject(process_, 0) == WAIT_OBJECT_0) return;
    TerminateProcess(process_, 1);
    // Waiting for the end means a later Ended call returns true with exit code 1.
    WaitForSingleObject(process_, INFINITE);
  }

 private:
  HANDLE process_;
};

}  // namespace

std::unique_ptr<TChildProgram> TChildProgram::Start(const std::string& path, const std::vector<std::string>& args,
                                                    const std::string&) {
  // The saver is a program with a window: it has no standard error to
  // send anywhere.
  const std::wstring program = Wide(path);
  std::wstring line = Quoted(program);
  for (const std::string& a : args) line += L" " + Quoted(Wide(a));
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (!CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
    throw Exception(path + ": cannot start the program: " + SysErrorMessage(static_cast<int>(GetLastError())));
  CloseHandle(pi.hThread);
  return std::make_unique<TWin32Child>(pi.hProcess);
}

}  // namespace show
