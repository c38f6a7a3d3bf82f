// The small utility routine that turns a stored caption font into a
// drawing font.
#pragma once

#include "platform/Fonts.h"
#include "showsaver/showfiles/SaverSettings.h"

namespace show {

// Sets, in this order: the face to the record's Name (up to 20 characters;
// an empty name keeps the font's face), the size in points to Size, the
// style to Style, the colour to Color.
void ApplyCaptionFont(TCaptionFont record, TFont& font);

}  // namespace show
