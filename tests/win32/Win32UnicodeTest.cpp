// Paths, arguments and registry texts outside the ANSI code page on Windows:
// the UTF-8 <-> UTF-16 crossing of platform/win32/Utf16.h, the file layer in
// folders named in Cyrillic, in CJK and with an emoji, the registry with
// such names and texts, the command line, and the error texts, which are the
// system's own for the code that failed. Each check looks at the system's
// side through the wide calls directly, so that a mistake of the crossing
// cannot hide behind the same mistake on the way back.
#include <gtest/gtest.h>

#include "platform/Classes.h"
#include "platform/Cp1252.h"
#include "platform/Files.h"
#include "platform/Graphics.h"
#include "platform/Registry.h"
#include "platform/SysUtils.h"
#include "showsaver/host/ErrorBox.h"
#include "showsaver/showfiles/SaverSettings.h"
#include "tests/support/TestSupport.h"

// After the registry header: the system header makes the root key names
// macros.
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/win32/Errno.h"
#include "platform/win32/Utf16.h"

// The system's root handle, named outside the namespace whose HKEY is a
// number.
static const ::HKEY kSystemCurrentUser = HKEY_CURRENT_USER;

namespace show {
namespace {

// ---- The conversions ---------------------------------------------------------

struct TConversion {
  const char* name;
  std::string utf8;
  std::wstring wide;
  bool proper = true;  // UTF-8 as the standard has it: no lone surrogates
};

// Both ways. The lone surrogates are legal in Windows file names: they
// come back as the same unit.
const TConversion kRoundTrips[] = {
    {"empty", "", L""},
    {"ASCII", "C:\\Shows\\Summer Trip.epc", L"C:\\Shows\\Summer Trip.epc"},
    {"Cyrillic", "Фото\\Лето", L"Фото\\Лето"},
    {"CJK", "写真\\夏休み", L"写真\\夏休み"},
    {"emoji, a surrogate pair", "📷 Trip", L"\U0001F4F7 Trip"},
    {"Windows-1252's letters", "Café © €", L"Caf\u00E9 \u00A9 \u20AC"},
    {"the last character", "\xF4\x8F\xBF\xBF", L"\U0010FFFF"},
    {"a lone high surrogate", "a\xED\xA0\xBDz", L"a\xD83Dz", false},
    {"a lone low surrogate", "\xED\xB3\xB7", L"\xDCF7", false},
    {"a pair in the wrong order", "\xED\xB3\xB7\xED\xA0\xBD", L"\xDCF7\xD83D", false},
};

TEST(Utf16, ConvertsBothWaysAsTheSystemDoes) {
  for (const TConversion& c : kRoundTrips) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Wide(c.utf8), c.wide);
    EXPECT_EQ(Utf8(c.wide), c.utf8);
    // Where the text is proper UTF-8, the system's own conversion agrees.
    if (c.proper && !c.utf8.empty()) {
      const int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, c.utf8.data(), int(c.utf8.size()), nullptr, 0);
      std::wstring system(size_t(n), L'\0');
      MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, c.utf8.data(), int(c.utf8.size()), system.data(), n);
      EXPECT_EQ(system, c.wide);
    }
  }
}

// Bytes that are no UTF-8 become U+FFFD, one for each byte; what follows
// them converts as usual.
TEST(Utf16, BytesThatAreNoUtf8BecomeReplacementCharacters) {
  const TConversion cases[] = {
      {"a byte no sequence starts with", "\xFF", L"\xFFFD"},
      {"a continuation byte alone", "a\x80z", L"a\xFFFDz"},
      {"a sequence cut at the end", "\xD0\xA4\xD0", L"\u0424\xFFFD"},
      {"a sequence cut by a letter", "\xE5\x86x", L"\xFFFD\xFFFDx"},
      {"an overlong slash", "\xC0\xAF/", L"\xFFFD\xFFFD/"},
      {"an overlong three-byte NUL", "\xE0\x80\x80", L"\xFFFD\xFFFD\xFFFD"},
      {"past U+10FFFF", "\xF4\x90\x80\x80", L"\xFFFD\xFFFD\xFFFD\xFFFD"},
      {"Windows-1252 bytes", "Caf\xE9", L"Caf\xFFFD"},
  };
  for (const TConversion& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Wide(c.utf8), c.wide);
  }
}

// ---- Files in folders of every script ---------------------------------------------

struct TPlace {
  const char* folder;
  const wchar_t* wideFolder;
  const char* file;
  const wchar_t* wideFile;
};

const TPlace kPlaces[] = {
    {"Фото", L"Фото", "Лето.epc", L"Лето.epc"},
    {"写真", L"写真", "夏休み.epc", L"夏休み.epc"},
    {"📷 Trip", L"\U0001F4F7 Trip", "Summer 🌅.epc", L"Summer \U0001F305.epc"},
};

// The temporary folder's path is ASCII: widened letter by letter, apart from
// the conversion under test.
std::wstring WidenAscii(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }

// The file's bytes as the system reads them; "(missing)" when it cannot
// open the file.
std::string SystemRead(const std::wstring& path) {
  const HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return "(missing)";
  char buffer[256];
  DWORD n = 0;
  ReadFile(h, buffer, sizeof buffer, &n, nullptr);
  CloseHandle(h);
  return std::string(buffer, n);
}

class UnicodeFolder : public ::testing::TestWithParam<TPlace> {
 protected:
  void SetUp() override {
    const TPlace& p = GetParam();
    folder_ = dir_.Path() + "\\" + p.folder;
    wideFolder_ = WidenAscii(dir_.Path()) + L"\\" + p.wideFolder;
    ASSERT_TRUE(CreateDirectoryW(wideFolder_.c_str(), nullptr));
    file_ = folder_ + "\\" + p.file;
    wideFile_ = wideFolder_ + L"\\" + p.wideFile;
  }

  test::TempDir dir_;
  std::string folder_, file_;
  std::wstring wideFolder_, wideFile_;
};

// Write (a new file, then its replacement through the rename), read as a
// whole and as a stream, find, list, delete: each under the name the
// system shows.
TEST_P(UnicodeFolder, FilesAreWrittenReadListedAndDeletedUnderTheirNames) {
  ASSERT_EQ(WriteFileAtomic(file_, "first", 5), 0);
  EXPECT_EQ(SystemRead(wideFile_), "first");
  ASSERT_EQ(WriteFileAtomic(file_, "second", 6), 0);
  EXPECT_EQ(SystemRead(wideFile_), "second");

  std::vector<uint8_t> bytes;
  EXPECT_EQ(ReadWholeFile(file_, bytes), 0);
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "second");
  {
    TFileStream stream(file_, TFileStream::fmOpenRead);
    char head[6] = {};
    EXPECT_EQ(stream.Read(head, 6), 6u);
    EXPECT_EQ(std::string(head, 6), "second");
  }
  EXPECT_TRUE(FileExists(file_));
  EXPECT_TRUE(IsPlainFile(file_));
  EXPECT_FALSE(FileExists(folder_));
  // No temporary file stays beside it.
  EXPECT_EQ(ListFolder(folder_ + "\\"), std::vector<std::string>{GetParam().file});

  EXPECT_EQ(RemoveFile(file_), 0);
  EXPECT_EQ(GetFileAttributesW(wideFile_.c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(RemoveFile(file_), ENOENT);
  EXPECT_TRUE(ListFolder(folder_ + "\\").empty());
}

TEST_P(UnicodeFolder, ARelativeNameExpandsAgainstTheWorkingFolder) {
  wchar_t before[MAX_PATH];
  ASSERT_GT(GetCurrentDirectoryW(MAX_PATH, before), 0u);
  ASSERT_TRUE(SetCurrentDirectoryW(wideFolder_.c_str()));
  const std::string expanded = ExpandFileName(GetParam().file);
  SetCurrentDirectoryW(before);
  EXPECT_EQ(expanded, file_);
}

// The message names the real path, and its reason is the system's text for
// the code the open met: a missing file and a missing folder differ.
TEST_P(UnicodeFolder, OpenErrorsNameThePathWithTheSystemsReason) {
  struct Case {
    std::string path;
    DWORD code;
  };
  for (const Case& c : {Case{folder_ + "\\missing.epc", ERROR_FILE_NOT_FOUND},
                        Case{folder_ + "\\missing\\" + GetParam().file, ERROR_PATH_NOT_FOUND}}) {
    SCOPED_TRACE(c.path);
    const std::string reason = SystemErrorText(c.code);
    ASSERT_FALSE(reason.empty());
    EXPECT_NE(reason.back(), '.');
    EXPECT_NE(reason, std::strerror(ENOENT));
    try {
      TFileStream stream(c.path, TFileStream::fmOpenRead);
      ADD_FAILURE() << "opened a missing file";
    } catch (const EFOpenError& e) {
      EXPECT_EQ(std::string(e.what()), "Cannot open file \"" + c.path + "\". " + reason);
    }
    std::vector<uint8_t> bytes;
    const int err = ReadWholeFile(c.path, bytes);
    EXPECT_EQ(err, ENOENT);
    EXPECT_EQ(SysErrorMessage(err), reason);
  }
  // A file that cannot be created, where a folder of its name stands.
  ASSERT_TRUE(CreateDirectoryW(wideFile_.c_str(), nullptr));
  try {
    TFileStream stream(file_, TFileStream::fmCreate);
    ADD_FAILURE() << "created a file over a folder";
  } catch (const EFCreateError& e) {
    EXPECT_EQ(std::string(e.what()),
              "Cannot create file \"" + file_ + "\". " + SystemErrorText(ERROR_ACCESS_DENIED));
  }
}

// The show's settings are saved over their file under its own name; a file
// marked read-only and a folder in its place are refused as the system
// refuses them, and what lies at a path is seen under its name.
TEST_P(UnicodeFolder, SettingsAreSavedOverTheirFileAndARefusalIsSeen) {
  TPathInfo info;
  EXPECT_EQ(LookAtPath(file_, info), ENOENT);
  ASSERT_EQ(LookAtPath(folder_, info), 0);
  EXPECT_TRUE(info.Folder);
  ASSERT_EQ(WriteFileAtomic(file_, "old", 3), 0);
  ASSERT_EQ(LookAtPath(file_, info), 0);
  EXPECT_FALSE(info.Folder);
  EXPECT_TRUE(info.Writable);

  TSaverSettings settings = ZeroSettings();
  settings.Interval = 7;
  SaveSettingsFile(file_, settings);
  std::vector<uint8_t> bytes;
  ASSERT_EQ(ReadWholeFile(file_, bytes), 0);
  ASSERT_EQ(bytes.size(), kSettingsSize);
  EXPECT_EQ(std::memcmp(bytes.data(), &settings, kSettingsSize), 0);

  ASSERT_TRUE(SetFileAttributesW(wideFile_.c_str(), FILE_ATTRIBUTE_READONLY));
  ASSERT_EQ(LookAtPath(file_, info), 0);
  EXPECT_FALSE(info.Writable);
  EXPECT_THROW(SaveSettingsFile(file_, ZeroSettings()), EFCreateError);
  ASSERT_EQ(ReadWholeFile(file_, bytes), 0);
  EXPECT_EQ(std::memcmp(bytes.data(), &settings, kSettingsSize), 0) << "a read-only file was replaced";
  SetFileAttributesW(wideFile_.c_str(), FILE_ATTRIBUTE_NORMAL);
}

// Key name, value name and text in UTF-8 here are UTF-16 REG_SZ for the
// system, and a text the system wrote reads back as UTF-8.
TEST_P(UnicodeFolder, RegistryKeysAndValuesKeepTheirCharacters) {
  const TPlace& p = GetParam();
  const std::string key = std::string("Software\\showsaver-tests\\") + p.folder;
  const std::wstring wideKey = std::wstring(L"Software\\showsaver-tests\\") + p.wideFolder;
  const std::string text = std::string("\"") + folder_ + "\\showuninst.exe\" \"" + p.file + "\"";
  const std::wstring wideText = L"\"" + wideFolder_ + L"\\showuninst.exe\" \"" + p.wideFile + L"\"";
  {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(key, true));
    reg.WriteString(p.file, text);
    EXPECT_EQ(reg.ReadString(p.file), text);
    EXPECT_TRUE(reg.ValueExists(p.file));
  }
  wchar_t stored[512] = {};
  DWORD size = sizeof stored;
  ASSERT_EQ(RegGetValueW(kSystemCurrentUser, wideKey.c_str(), p.wideFile, RRF_RT_REG_SZ, nullptr, stored, &size),
            ERROR_SUCCESS);
  EXPECT_EQ(std::wstring(stored), wideText);

  const std::wstring written = std::wstring(p.wideFolder) + L" \U0001F3DE";
  ASSERT_EQ(RegSetKeyValueW(kSystemCurrentUser, wideKey.c_str(), L"DisplayName", REG_SZ, written.c_str(),
                            DWORD((written.size() + 1) * sizeof(wchar_t))),
            ERROR_SUCCESS);
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey(key, false));
  EXPECT_EQ(reg.ReadString("DisplayName"), std::string(p.folder) + " 🏞");
  EXPECT_TRUE(reg.KeyExists("\\" + key));
  ASSERT_TRUE(reg.OpenKey("\\Software", false));
  EXPECT_TRUE(reg.DeleteKey(std::string("showsaver-tests\\") + p.folder));
  EXPECT_FALSE(reg.KeyExists(std::string("showsaver-tests\\") + p.folder));
  RegDeleteTreeW(kSystemCurrentUser, L"Software\\showsaver-tests");
}

INSTANTIATE_TEST_SUITE_P(Scripts, UnicodeFolder, ::testing::ValuesIn(kPlaces),
                         [](const ::testing::TestParamInfo<TPlace>& info) {
                           return std::string(info.index == 0 ? "Cyrillic" : info.index == 1 ? "Cjk" : "Emoji");
                         });

// Names that differ in the case of any letter name one file, as the system
// compares them.
TEST(UnicodeNames, CaseIsIgnoredForEveryLetter) {
  EXPECT_TRUE(SameFileName("Лето.scr", "ЛЕТО.SCR"));
  EXPECT_TRUE(SameFileName("Été.scr", "éTÉ.scr"));
  EXPECT_FALSE(SameFileName("Лето.scr", "Лета.scr"));
  EXPECT_FALSE(SameFileName("写真.scr", "写.scr"));
}

// ---- The command line ---------------------------------------------------

// The test program starts itself with arguments outside the code page and
// with quotes; the started copy writes what Utf8Arguments gives into the
// file the environment names.
TEST(Utf8Arguments, AreTheSystemsSplitOfTheWideCommandLine) {
  wchar_t out[MAX_PATH] = {};
  if (GetEnvironmentVariableW(L"SHOW_TEST_ARGUMENTS", out, MAX_PATH) > 0) {
    std::string all;
    for (const std::string& a : Utf8Arguments()) all += a + "\n";
    ASSERT_EQ(WriteFileAtomic(Utf8(out), all.data(), all.size()), 0);
    return;
  }
  test::TempDir dir;
  const std::string file = dir.File("arguments.txt");
  ASSERT_TRUE(SetEnvironmentVariableW(L"SHOW_TEST_ARGUMENTS", WidenAscii(file).c_str()));
  wchar_t self[MAX_PATH] = {};
  ASSERT_GT(GetModuleFileNameW(nullptr, self, MAX_PATH), 0u);
  std::wstring command = L"\"" + std::wstring(self) +
                         L"\" --gtest_filter=Utf8Arguments.* \"Фото\\Лето.scr\" /c:\U0001F4F7 \"a \\\"b\\\" 写真\"";
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  ASSERT_TRUE(CreateProcessW(self, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
  SetEnvironmentVariableW(L"SHOW_TEST_ARGUMENTS", nullptr);
  WaitForSingleObject(pi.hProcess, 60000);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  std::vector<uint8_t> bytes;
  ASSERT_EQ(ReadWholeFile(file, bytes), 0);
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()),
            Utf8(self) + "\n--gtest_filter=Utf8Arguments.*\nФото\\Лето.scr\n/c:📷\na \"b\" 写真\n");
}

// SetCommandLine takes the list with the program first.
TEST(Utf8Arguments, SetTheProgramsParameters) {
  SetCommandLine(std::vector<std::string>{"C:\\Фото\\Лето.scr", "/p", "写真"});
  EXPECT_EQ(ParamCount(), 2);
  EXPECT_EQ(ParamStr(1), "/p");
  EXPECT_EQ(ParamStr(2), "写真");
  SetCommandLine(std::vector<std::string>{});
  EXPECT_EQ(ParamCount(), 0);
}

// ---- Error texts ------------------------------------------------------------

// An errno value no call of this thread explains is told with the system's
// text for the code it stands for; the C runtime's words only where the
// system has no code for it.
TEST(SysErrorMessage, IsTheSystemsTextForTheCodeAnErrnoStandsFor) {
  ErrnoOf(ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(SysErrorMessage(EACCES), SystemErrorText(ERROR_ACCESS_DENIED));
  EXPECT_EQ(SysErrorMessage(EBUSY), SystemErrorText(ERROR_SHARING_VIOLATION));
  EXPECT_EQ(SysErrorMessage(ENOENT), SystemErrorText(ERROR_FILE_NOT_FOUND));
  // A code the portable code has no case for is EIO, told in the system's
  // words for the code itself.
  EXPECT_EQ(ErrnoOf(ERROR_INVALID_NAME), EIO);
  EXPECT_EQ(SysErrorMessage(EIO), SystemErrorText(ERROR_INVALID_NAME));
  EXPECT_EQ(SysErrorMessage(EISDIR), std::strerror(EISDIR));
  // Line ends and the closing full stop go, as the C library's texts end.
  for (const DWORD code : {ERROR_FILE_NOT_FOUND, ERROR_ACCESS_DENIED, ERROR_INVALID_NAME}) {
    const std::string text = SystemErrorText(code);
    ASSERT_FALSE(text.empty()) << code;
    EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos) << text;
    EXPECT_NE(text.back(), '.') << text;
    EXPECT_NE(text.back(), ' ') << text;
  }
}

// ---- The error box on the show's canvas ------------------------------------

// The canvas draws Windows-1252: a message in UTF-8 keeps the characters
// that Windows-1252 holds, and each other character becomes one '?'.
TEST(ErrorBoxText, IsTheMessageInWindows1252) {
  const struct {
    const char* name;
    std::string utf8;
    std::string drawn;
  } cases[] = {
      {"ASCII", "Range check error", "Range check error"},
      {"Windows-1252's letters", "Caf\xC3\xA9 \xE2\x82\xAC", "Caf\xE9 \x80"},
      {"Cyrillic", "\xD0\xA4\xD0\xBE\xD1\x82\xD0\xBE\\a", "????\\a"},
      {"an emoji, one character", "\xF0\x9F\x93\xB7 Trip", "? Trip"},
      {"bytes that are no UTF-8", "Caf\xE9\xC3", "Caf??"},
  };
  for (const auto& c : cases) EXPECT_EQ(Utf8ToCp1252Lossy(c.utf8), c.drawn) << c.name;
}

// The box of a message with a path in Cyrillic is the box of the same
// message with '?' for those letters, pixel for pixel: no UTF-8 bytes drawn
// as Windows-1252 letters.
TEST(ErrorBoxText, DrawsTheCharactersTheCanvasHas) {
  auto draw = [](const std::string& caption, const std::string& text) {
    auto b = std::make_unique<TBitmap>();
    b->SetSize(640, 360);
    b->Canvas().Brush.Color = clBlack;
    b->Canvas().FillRect(b->Canvas().ClipRect());
    DrawErrorBox(b->Canvas(), caption, text);
    return b;
  };
  const auto utf8 = draw("Лето", "Cannot open file \"C:\\Фото\\Café.epc\". File not found.");
  const auto questionMarks = draw("????", "Cannot open file \"C:\\????\\Café.epc\". File not found.");
  int differing = 0;
  for (int32_t y = 0; y < 360; ++y)
    differing += !std::equal(utf8->ScanLine(y), utf8->ScanLine(y) + 640, questionMarks->ScanLine(y));
  EXPECT_EQ(differing, 0) << "rows differ";
}

}  // namespace
}  // namespace show
