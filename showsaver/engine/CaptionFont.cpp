/*
 * Copies a caption record's face, size, style and colour onto a font.
 */
#include "showsaver/engine/CaptionFont.h"

namespace show {

void ApplyCaptionFont(TCaptionFont record, TFont& font) {
  font.SetName(FixedText(record.Name));
  font.Size = record.Size;
  font.Style = record.Style;
  font.Color = record.Color;
}

}  // namespace show
