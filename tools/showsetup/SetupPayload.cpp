#include "tools/showsetup/SetupPayload.h"

#include <zlib.h>

#include <cstring>

#include "platform/ByteReader.h"
#include "platform/Files.h"

namespace show::setup {

namespace {

using Bytes = std::vector<uint8_t>;

// Caps that no show comes near, checked before anything is believed: a
// text of the entry, and the number of files (a show has five or six).
constexpr uint32_t kMaxTextBytes = 4096;
constexpr uint32_t kMaxFiles = 64;
constexpr size_t kMaxFileNameBytes = 255;


// Whether text is well-formed UTF-8: no overlong forms, no surrogates,
// nothing above U+10FFFF.
bool IsUtf8(const std::string& text) {
  const auto* p = reinterpret_cast<const uint8_t*>(text.data());
  const auto* end = p + text.size();
  while (p < end) {
    const uint8_t c = *p++;
    if (c < 0x80) continue;
    int more;
    uint32_t cp;
    if (c >= 0xC2 && c <= 0xDF) more = 1, cp = c & 0x1F;
    else if (c >= 0xE0 && c <= 0xEF) more = 2, cp = c & 0x0F;
    else if (c >= 0xF0 && c <= 0xF4) more = 3, cp = c & 0x07;
    else return false;
    if (end - p < more) return false;
    for (int i = 0; i < more; ++i, ++p) {
      if ((*p & 0xC0) != 0x80) return false;
      cp = cp << 6 | (*p & 0x3F);
    }
    if ((more == 2 && cp < 0x800) || (more == 3 && cp < 0x10000) || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
      return false;
  }
  return true;
}

// A text of the entry: UTF-8 without NUL (the registry's strings end there)
// and not longer than the cap.
bool IsEntryText(const std::string& text) {
  return text.size() <= kMaxTextBytes && text.find('\0') == std::string::npos && IsUtf8(text);
}

// Windows compares file names without regard to case.
bool SameName(const std::string& a, const std::string& b) { return LowerCase(a) == LowerCase(b); }

bool HasName(const std::vector<std::string>& names, const std::string& name) {
  for (const std::string& n : names)
    if (SameName(n, name)) return true;
  return false;
}

// What the names of a setup must hold, whoever made it: "" when they hold
// it, else what is wrong.
std::string NamesProblem(const std::string& show, const std::vector<std::string>& names) {
  if (!IsSetupShowName(show)) return "the show's name \"" + show + "\" cannot be a file name";
  std::vector<std::string> seen;
  for (const std::string& name : names) {
    if (!IsSetupFileName(name)) return "the file name \"" + name + "\" is not one plain name";
    if (HasName(seen, name)) return "the file \"" + name + "\" is there twice";
    seen.push_back(name);
  }
  if (!HasName(seen, show + ".scr")) return "no " + show + ".scr";
  if (!HasName(seen, kSetupUninstaller)) return std::string("no ") + kSetupUninstaller;
  return {};
}

void Put32(Bytes& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void Put64(Bytes& out, uint64_t v) {
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void PutText(Bytes& out, const std::string& text) {
  Put32(out, static_cast<uint32_t>(text.size()));
  out.insert(out.end(), text.begin(), text.end());
}

// The payload's reader: the cursor over the payload with the checks every
// field needs. The first failed check ends the reading.
class TPayloadReader {
 public:
  explicit TPayloadReader(std::span<const uint8_t> payload) : r_(payload) {}

  uint64_t U64() {
    const uint64_t low = r_.U32();
    return low | static_cast<uint64_t>(r_.U32()) << 32;
  }
  uint32_t U32(const char* field) {
    const uint32_t v = r_.U32();
    if (r_.Failed()) throw ESetupDamaged(std::string("the payload ends in ") + field);
    return v;
  }
  // A counted text, its length checked against the cap and the bytes left
  // before it is copied.
  std::string Text(const char* field, size_t cap) {
    const uint32_t size = U32(field);
    if (size > cap) throw ESetupDamaged(std::string(field) + ": " + std::to_string(size) + " bytes, above the cap");
    if (!r_.Has(size)) throw ESetupDamaged(std::string(field) + ": longer than the payload");
    std::string text(reinterpret_cast<const char*>(r_.Here()), size);
    r_.Skip(size);
    return text;
  }
  std::span<const uint8_t> Block(const std::string& name) {
    const uint64_t size = U64();
    if (r_.Failed()) throw ESetupDamaged("the payload ends in the size of " + name);
    if (size > r_.Remaining()) throw ESetupDamaged(name + ": " + std::to_string(size) + " bytes, beyond the payload");
    std::span<const uint8_t> bytes(r_.Here(), static_cast<size_t>(size));
    r_.Skip(static_cast<size_t>(size));
    return bytes;
  }
  size_t Remaining() const { return r_.Remaining(); }

 private:
  TByteReader r_;
};

}  // namespace

// zlib takes a null buffer, as an empty span may hold, for a request of
// the starting value: the CRC so far would be lost.
uint32_t Crc32(std::span<const uint8_t> bytes, uint32_t crc) {
  if (bytes.empty()) return crc;
  return static_cast<uint32_t>(crc32_z(crc, bytes.data(), bytes.size()));
}

bool IsSetupFileName(const std::string& name) {
  if (name.empty() || name.size() > kMaxFileNameBytes || name[0] == '.' || name.back() == '.' ||
      name.back() == ' ' || name.find("..") != std::string::npos || !IsUtf8(name))
    return false;
  for (const char c : name)
    if (static_cast<unsigned char>(c) < 0x20 || std::strchr("/\\:<>\"|?*", c)) return false;
  return true;
}

bool IsSetupShowName(const std::string& name) {
  return IsSetupFileName(name + ".scr") && name.find('[') == std::string::npos;
}

namespace {

// A program of the system starts with the letters of its DOS header.
void CheckStubStart(const std::string& stubPath, std::span<const uint8_t> start) {
  if (start.size() < 2 || start[0] != 'M' || start[1] != 'Z')
    throw ESetupWrite(stubPath + ": not a Windows program (showsetup.exe of a win64 build)");
}

}  // namespace

void CheckSetupStub(const std::string& stubPath) {
  Bytes start;
  if (const int err = ReadWholeFile(stubPath, start, TReadLimits{.MaxBytes = 2, .Truncate = true}))
    throw ESetupWrite(stubPath + ": cannot read: " + SysErrorMessage(err));
  CheckStubStart(stubPath, start);
}

void WriteSetupProgram(const std::string& stubPath, const TSetupInfo& info, const std::vector<TSetupSource>& files,
                       const std::string& outputPath) {
  std::vector<std::string> names;
  for (const TSetupSource& f : files) names.push_back(f.Name);
  if (const std::string problem = NamesProblem(info.Name, names); !problem.empty())
    throw ESetupWrite(outputPath + ": " + problem);
  for (const std::string* text : {&info.DisplayName, &info.Publisher, &info.Url, &info.Version})
    if (!IsEntryText(*text))
      throw ESetupWrite(outputPath + ": the text \"" + *text + "\" is not UTF-8 of at most " +
                        std::to_string(kMaxTextBytes) + " bytes without NUL");

  const auto read = [](const std::string& path, Bytes& out) {
    if (const int err = ReadWholeFile(path, out))
      throw ESetupWrite(path + ": cannot read: " + SysErrorMessage(err));
  };
  Bytes stub;
  read(stubPath, stub);
  CheckStubStart(stubPath, stub);

  TAtomicFile out(outputPath);
  const auto write = [&](const void* data, size_t size) {
    if (const int err = out.Write(data, size))
      throw ESetupWrite(outputPath + ": cannot write: " + SysErrorMessage(err));
  };
  if (const int err = out.Open()) throw ESetupWrite(outputPath + ": cannot create: " + SysErrorMessage(err));
  write(stub.data(), stub.size());

  // The payload piece by piece, one file in memory at a time.
  uint32_t crc = 0;
  uint64_t payloadSize = 0;
  const auto writePiece = [&](std::span<const uint8_t> piece) {
    write(piece.data(), piece.size());
    crc = Crc32(piece, crc);
    payloadSize += piece.size();
  };
  Bytes head;
  for (const std::string* text : {&info.Name, &info.DisplayName, &info.Publisher, &info.Url, &info.Version})
    PutText(head, *text);
  Put32(head, static_cast<uint32_t>(files.size()));
  writePiece(head);
  for (const TSetupSource& f : files) {
    Bytes content;
    read(f.Path, content);
    Bytes fileHead;
    PutText(fileHead, f.Name);
    Put64(fileHead, content.size());
    writePiece(fileHead);
    writePiece(content);
  }

  Bytes trailer(kTrailerMagic, kTrailerMagic + sizeof kTrailerMagic);
  Put32(trailer, kSetupFormatVersion);
  Put32(trailer, crc);
  Put64(trailer, stub.size());
  Put64(trailer, payloadSize);
  write(trailer.data(), trailer.size());
  if (const int err = out.Close()) throw ESetupWrite(outputPath + ": cannot write: " + SysErrorMessage(err));
  if (const int err = out.Commit()) throw ESetupWrite(outputPath + ": cannot put into place: " + SysErrorMessage(err));
}

TSetupPayload ReadSetupPayload(std::span<const uint8_t> program) {
  if (program.size() < kTrailerSize) throw ESetupDamaged("shorter than the trailer");
  const size_t trailerAt = program.size() - kTrailerSize;
  TByteReader t(program.subspan(trailerAt));
  if (!t.Match(kTrailerMagic, sizeof kTrailerMagic)) throw ESetupDamaged("no trailer at the end");
  const uint32_t version = t.U32();
  const uint32_t crc = t.U32();
  // Each half in its own statement: the order of the reads matters.
  uint64_t offset = t.U32();
  offset |= static_cast<uint64_t>(t.U32()) << 32;
  uint64_t size = t.U32();
  size |= static_cast<uint64_t>(t.U32()) << 32;
  if (version != kSetupFormatVersion) throw ESetupDamaged("format version " + std::to_string(version));
  // Compared without adding, so that no sum can wrap round.
  if (offset > trailerAt || size != trailerAt - offset)
    throw ESetupDamaged("the payload's offset and size do not end at the trailer");
  const std::span<const uint8_t> payload = program.subspan(static_cast<size_t>(offset), static_cast<size_t>(size));
  if (Crc32(payload) != crc) throw ESetupDamaged("the CRC-32 of the payload does not match");

  TPayloadReader r(payload);
  TSetupPayload setup;
  TSetupInfo& info = setup.Info;
  info.Name = r.Text("the show's name", kMaxFileNameBytes);
  info.DisplayName = r.Text("the display name", kMaxTextBytes);
  info.Publisher = r.Text("the publisher", kMaxTextBytes);
  info.Url = r.Text("the URL", kMaxTextBytes);
  info.Version = r.Text("the version", kMaxTextBytes);
  for (const std::string* text : {&info.DisplayName, &info.Publisher, &info.Url, &info.Version})
    if (!IsEntryText(*text)) throw ESetupDamaged("a text of the entry is not UTF-8 without NUL");
  const uint32_t count = r.U32("the file count");
  // Each file takes at least its name's length and its size.
  if (count > kMaxFiles || count > r.Remaining() / 12)
    throw ESetupDamaged(std::to_string(count) + " files, more than the payload holds");
  std::vector<std::string> names;
  for (uint32_t i = 0; i < count; ++i) {
    TSetupFile file;
    file.Name = r.Text("a file name", kMaxFileNameBytes);
    file.Bytes = r.Block(file.Name);
    names.push_back(file.Name);
    setup.Files.push_back(std::move(file));
  }
  if (r.Remaining() != 0) throw ESetupDamaged(std::to_string(r.Remaining()) + " bytes after the last file");
  if (const std::string problem = NamesProblem(info.Name, names); !problem.empty()) throw ESetupDamaged(problem);
  return setup;
}

}  // namespace show::setup
