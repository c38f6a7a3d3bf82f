// The setup program of a show, NAME-setup.exe: the installer stub
// (showsetup.exe, as built) with the show appended to it. One file that a
// Windows user double-clicks; made by the same code on Linux and on Windows,
// with no installer engine to install.
//
// Layout (every number little-endian; "str" is a u32 byte count and that
// many bytes of UTF-8, no NUL):
//
//   stub      showsetup.exe byte for byte. The system's loader maps only
//             the program's sections, so whatever follows them is ignored
//             when it runs.
//   payload   at PayloadOffset, PayloadSize bytes:
//               str   Name          the show's file base name: NAME.scr ...
//               str   DisplayName   the show's title for the programs list
//               str   Publisher     the show's company
//               str   Url           its web address
//               str   Version       the version the programs list shows
//               u32   file count, then per file:
//                 str   file name   one plain name (see IsSetupFileName)
//                 u64   size
//                 size bytes        the file's content
//   trailer   the last kTrailerSize bytes of the file:
//               8     magic         "ShowSet" and 0x1A
//               u32   version       kSetupFormatVersion
//               u32   CRC-32        of the payload (IEEE, as zlib's crc32)
//               u64   PayloadOffset
//               u64   PayloadSize   PayloadOffset + PayloadSize is where the
//                                   trailer begins: nothing lies between
//
// The trailer sits at the very end so that the stub finds it without knowing
// its own size. Every count, size and offset is checked against the bytes
// really there before it is used, and the CRC before anything is believed:
// a cut or damaged download is refused before a file is written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/SysUtils.h"

namespace show::setup {

inline constexpr char kTrailerMagic[8] = {'S', 'h', 'o', 'w', 'S', 'e', 't', 0x1A};
inline constexpr uint32_t kSetupFormatVersion = 1;
inline constexpr size_t kTrailerSize = 32;

// The uninstaller every setup carries: the entry's command runs it.
inline constexpr char kSetupUninstaller[] = "showuninst.exe";

// What a user meets for any setup that fails the checks.
inline constexpr char kSetupDamaged[] = "The setup program is damaged: download it again.";

// The show's description in the setup: the uninstall entry's texts.
struct TSetupInfo {
  std::string Name;         // the show's file base name (NAME.scr, NAME.epc, ...)
  std::string DisplayName;  // its title, as the list of installed programs shows it
  std::string Publisher;    // the show's company
  std::string Url;          // where to read about it
  std::string Version;      // the version the list shows
};

// A file of a setup being read: its name and its bytes, which lie in the
// setup program's bytes and live as long as they do.
struct TSetupFile {
  std::string Name;
  std::span<const uint8_t> Bytes;
};

// A setup as read from a setup program's bytes.
struct TSetupPayload {
  TSetupInfo Info;
  std::vector<TSetupFile> Files;
};

// A file to put into a setup: its name in the setup and where it is now.
struct TSetupSource {
  std::string Name;
  std::string Path;
};

// A setup that cannot be written: what() names the file and the reason.
class ESetupWrite : public Exception { using Exception::Exception; };

// A setup program that fails the checks: what() is kSetupDamaged, Reason()
// says which check failed (for logs and tests).
class ESetupDamaged : public Exception {
 public:
  explicit ESetupDamaged(std::string reason) : Exception(kSetupDamaged), reason_(std::move(reason)) {}
  const std::string& Reason() const { return reason_; }

 private:
  std::string reason_;
};

// CRC-32 (IEEE 802.3, reflected): zlib's crc32. crc is the value of the
// bytes before, 0 at the start.
uint32_t Crc32(std::span<const uint8_t> bytes, uint32_t crc = 0);

// Whether a name may stand for a file in a setup: not empty, at most 255
// bytes, valid UTF-8, no separator ('/', '\'), no ':' (a drive or a stream
// on Windows), no "..", no character that Windows forbids in file names
// ('<', '>', '"', '|', '?', '*', control characters), not beginning with '.'
// (the uninstaller leaves hidden names alone) and not ending with '.' or a
// blank (Windows drops them). The installer writes only into its own
// folder, under these names.
bool IsSetupFileName(const std::string& name);

// Whether a name may be a show's in a setup: NAME.scr passes
// IsSetupFileName, and it holds no '[' (showuninst takes no wildcard in a
// name). It is the uninstall entry's key name too.
bool IsSetupShowName(const std::string& name);

// Writes the setup program of a show for showpack: the stub (showsetup.exe
// of a win64 build) at stubPath, then info and the files, then the trailer,
// to outputPath. info.Name must pass IsSetupShowName. The files must hold
// NAME.scr (the show's saver program, a copy of showsaver.scr) and
// kSetupUninstaller, each name passing IsSetupFileName and none twice
// (names compared without regard to case, as Windows compares them); as a
// rule also NAME.epc, NAME.epi and the sound. The texts are UTF-8.
//
// The write is atomic: the program appears complete at outputPath or not
// at all, and an older file there stays until then. Raises ESetupWrite,
// naming the file that could not be read or written and why.
//
// For a show "Summer" made in OUT, with the programs of a win64 build in BIN:
//   WriteSetupProgram(BIN + "/showsetup.exe",
//                     {"Summer", <title, UTF-8>, <company, UTF-8>, <URL>, "1.0"},
//                     {{"Summer.scr", BIN + "/showsaver.scr"},
//                      {"Summer.epc", OUT + "/Summer.epc"},
//                      {"Summer.epi", OUT + "/Summer.epi"},
//                      {"Summer.mp3", OUT + "/Summer.mp3"},  // the sound, if any
//                      {kSetupUninstaller, BIN + "/showuninst.exe"}},
//                     OUT + "/Summer-setup.exe");
// The show's texts are Windows-1252 in its settings file: Cp1252ToUtf8
// (platform/Cp1252.h) makes them UTF-8.
void WriteSetupProgram(const std::string& stubPath, const TSetupInfo& info, const std::vector<TSetupSource>& files,
                       const std::string& outputPath);

// Raises ESetupWrite unless the file at stubPath can be read and begins as a
// Windows program does: the check WriteSetupProgram makes, for a caller that
// refuses before it writes anything else.
void CheckSetupStub(const std::string& stubPath);

// Reads the setup appended to a setup program's whole bytes, which must
// outlive the result. Checks the trailer, the payload's place and CRC,
// every field against the bytes there, the names (IsSetupShowName,
// IsSetupFileName, none twice, NAME.scr and kSetupUninstaller present) and
// that the files fill the payload exactly. Raises ESetupDamaged for
// anything else.
TSetupPayload ReadSetupPayload(std::span<const uint8_t> program);

}  // namespace show::setup
