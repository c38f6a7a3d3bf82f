// Font descriptions of the platform layer: TFont, its styles and the em size
// in pixels of a size in points.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Colors.h"

namespace show {

enum TFontStyle : uint8_t { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
using TFontStyles = uint8_t;

// The pixel size of the em for a size in points at 96 dots per inch:
// Round(size x 96 / 72), so 12 pt is 16 px. Sizes of 0 or less take their
// absolute value (0 takes 8 pt); the result is kept within 1 to kMaxEmPixels.
int32_t EmPixels(int32_t points);
constexpr int32_t kMaxEmPixels = 1024;

// A font description. Name is a face name in Windows-1252; setting an empty
// name keeps the face the font had. Size is in points at 96 dots per inch.
class TFont {
 public:
  const std::string& Name() const { return name_; }
  void SetName(const std::string& name) {
    if (!name.empty()) name_ = name;
  }
  int32_t Size = 8;
  TFontStyles Style = 0;
  TColor Color = clBlack;

 private:
  std::string name_ = "MS Sans Serif";
};

}  // namespace show
