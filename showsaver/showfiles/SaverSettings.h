// The show settings record: the whole content of a show's .epc file, one
// packed little-endian record of 77,965 bytes written by the authoring tool.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/Colors.h"
#include "platform/Fonts.h"

namespace show {

#pragma pack(push, 1)

struct TCaptionFont {
  char Name[20];     // face name, NUL-padded; empty keeps the drawing font's face
  int32_t Size;      // points
  uint8_t Style;     // TFontStyles: bit 0 bold, 1 italic, 2 underline, 3 strike-out
  TColor Color;
};

struct TSlideCaption {
  char Text[256];      // one or more lines; empty: no caption
  TCaptionFont Font;
  int32_t Position;    // 0..5 placements (top/bottom x left/centre/right), else free at (X, Y)
  uint16_t X;
  uint16_t Y;
};

struct TSaverSettings {
  char Name[101];              // readers take at most 100 characters
  uint8_t ImageCount;          // slides 1..ImageCount are container entries 0..ImageCount-1
  TSlideCaption Captions[256];
  TColor BackColor;
  uint8_t FitToScreen;         // bool
  int32_t Interval;            // seconds
  uint8_t Sequential;          // bool: in order, else random
  uint8_t Effects[20];         // bool: Effects[k] enables effect k + 1
  uint8_t HasSound;            // bool
  uint8_t SoundOn;             // bool
  char SoundExt[5];            // ".mp3", NUL-padded
  uint8_t ShowTitle;           // bool
  char Description[2049];
  char Url[256];
  char Company[256];
  char Copyright[256];
};

#pragma pack(pop)

static_assert(sizeof(TCaptionFont) == 29);
static_assert(sizeof(TSlideCaption) == 293);
static_assert(offsetof(TSlideCaption, Font) == 256);
static_assert(offsetof(TSlideCaption, Position) == 285);
static_assert(offsetof(TSlideCaption, X) == 289);
static_assert(offsetof(TSlideCaption, Y) == 291);
static_assert(sizeof(TSaverSettings) == 77965);
static_assert(offsetof(TSaverSettings, ImageCount) == 101);
static_assert(offsetof(TSaverSettings, Captions) == 102);
static_assert(offsetof(TSaverSettings, BackColor) == 75110);
static_assert(offsetof(TSaverSettings, FitToScreen) == 75114);
static_assert(offsetof(TSaverSettings, Interval) == 75115);
static_assert(offsetof(TSaverSettings, Sequential) == 75119);
static_assert(offsetof(TSaverSettings, Effects) == 75120);
static_assert(offsetof(TSaverSettings, HasSound) == 75140);
static_assert(offsetof(TSaverSettings, SoundOn) == 75141);
static_assert(offsetof(TSaverSettings, SoundExt) == 75142);
static_assert(offsetof(TSaverSettings, ShowTitle) == 75147);
static_assert(offsetof(TSaverSettings, Description) == 75148);
static_assert(offsetof(TSaverSettings, Url) == 77197);
static_assert(offsetof(TSaverSettings, Company) == 77453);
static_assert(offsetof(TSaverSettings, Copyright) == 77709);

constexpr size_t kSettingsSize = sizeof(TSaverSettings);

// An all-zero record.
TSaverSettings ZeroSettings();

// The characters of a fixed text array up to its first NUL, at most max.
std::string FixedText(const char* field, size_t max);
template <size_t N>
std::string FixedText(const char (&field)[N]) {
  return FixedText(field, N);
}
// Name: at most 100 characters (byte 100 is never part of it).
inline std::string SettingsName(const TSaverSettings& s) { return FixedText(s.Name, 100); }

// Reads the file whole and copies min(77,965, its length) bytes over the start
// of settings; the rest keeps what it held. Raises EFOpenError.
void LoadSettingsFile(const std::string& fileName, TSaverSettings& settings);

// Writes exactly 77,965 bytes. The record goes to a new file in the same
// folder, which then replaces the old one, so the old file is never left
// half-written. Raises EFCreateError (naming fileName) when it cannot be
// written; the old file then stays as it was.
void SaveSettingsFile(const std::string& fileName, const TSaverSettings& settings);

}  // namespace show
