// What the tests of the Windows programs under Wine share: the programs of
// the win64 build, the Wine prefix they run in, shows for them, Windows
// paths and the registry. Include after gtest and Xlib, as SaverTestKit.h.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/Process.h"
#include "tests/support/TestSupport.h"
#include "tests/window/SaverTestKit.h"

namespace show::test::wine {

// The folder of the Windows programs and the build's Wine prefix.
inline const std::string kWinBin = SHOW_WIN64_BIN;
inline const std::string kPrefix = SHOW_WIN64_PREFIX;

inline std::vector<std::pair<std::string, std::string>> WineEnv() {
  return {{"WINEPREFIX", kPrefix}, {"WINEDEBUG", "-all"}, {"WINEDLLOVERRIDES", "mscoree,mshtml="}};
}

// Makes the prefix when it is not there yet (scripts/wine-prefix.sh), and
// ends a Wine server of the prefix that an earlier suite left running: it
// would keep the monitors of that suite's X server, while this suite starts
// its own, of another size. Call after the suite's X server is up.
inline void EnsurePrefix() {
  kit::Shell("WINEPREFIX='" + kPrefix + "' wineserver -k 2>/dev/null");
  ASSERT_EQ(kit::Shell("'" SHOW_SOURCE_DIR "/scripts/wine-prefix.sh' '" + kPrefix + "'"), 0);
}

// The Windows path of a Linux path, through Wine's drive Z:.
inline std::string WinPath(const std::string& path) {
  std::string w = "Z:" + path;
  for (char& c : w)
    if (c == '/') c = '\\';
  return w;
}

// A Windows program (a path on Linux) started under Wine.
class WineProgram : public Process {
 public:
  WineProgram(const std::string& exe, const std::vector<std::string>& args, const std::string& errFile = "")
      : Process("/usr/bin/wine", WithExe(exe, args), WineEnv(), errFile) {}

 private:
  static std::vector<std::string> WithExe(const std::string& exe, std::vector<std::string> args) {
    args.insert(args.begin(), exe);
    return args;
  }
};

// The show NAME built by showpack in dir/out, as it is installed on Windows:
// NAME.scr is a copy of the Windows saver, showuninst.exe lies beside it.
// Returns the path of NAME.scr.
inline std::string BuildWindowsShow(const TempDir& dir, const std::string& name, kit::ShowOptions o = {}) {
  o.saver = kWinBin + "/showsaver.scr";
  const std::string scr = kit::BuildShow(dir, name, o);
  const std::string out = dir.File("out");
  EXPECT_EQ(kit::Shell("cp --remove-destination '" + o.saver + "' '" + scr + "' && rm -f '" + out +
                       "/showuninst' && cp '" + kWinBin + "/showuninst.exe' '" + out + "/'"),
            0);
  return scr;
}

// A value of the registry in the prefix (`wine reg query`), or "" when the
// key or the value is missing.
inline std::string RegQuery(const std::string& key, const std::string& value) {
  int status = 0;
  const std::string out = Capture("WINEPREFIX='" + kPrefix + "' WINEDEBUG=-all wine reg query '" + key + "' /v '" +
                                      value + "' 2>/dev/null",
                                  &status);
  if (status != 0) return "";
  const size_t at = out.find("REG_SZ");
  if (at == std::string::npos) return "";
  size_t start = out.find_first_not_of(' ', at + 6);
  size_t end = out.find_first_of("\r\n", start);
  return start == std::string::npos ? "" : out.substr(start, end == std::string::npos ? end : end - start);
}

}  // namespace show::test::wine
