// What a camera writes into a JPEG's EXIF block (APP1 "Exif"), as far as a
// show needs it: how the picture is to be turned for display, its
// description and the time it was taken.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace show::pack {

struct TExifInfo {
  // 1 upright; 2 mirrored; 3 upside down; 4 mirrored upside down;
  // 5 transposed; 6 turn 90 degrees clockwise to view; 7 transversed;
  // 8 turn 90 degrees counter-clockwise to view. 1 when absent or invalid.
  int Orientation = 1;
  // Where the orientation's 16-bit value lies in the file (0: no tag).
  size_t OrientationAt = 0;
  bool BigEndian = false;
  std::string Description;  // ImageDescription, spaces trimmed; may be empty
  std::string DateTaken;    // "YYYY:MM:DD HH:MM:SS": DateTimeOriginal, else DateTime
};

// Reads the first EXIF block of a JPEG file; a file without one (or with a
// damaged one) gives the defaults. Never reads outside the bytes.
TExifInfo ReadExif(std::span<const uint8_t> jpeg);

// Whether the orientation swaps width and height for display (5 to 8).
inline bool SwapsSides(int orientation) { return orientation >= 5 && orientation <= 8; }

// Sets the EXIF orientation of a JPEG file to 1 (upright) where it has one.
void ClearOrientation(std::vector<uint8_t>& jpeg);

// The EXIF block's payload (from "Exif\0\0" on) with its orientation set
// to 1, for a re-encoded picture; empty when the file has none.
std::vector<uint8_t> UprightExifPayload(const std::vector<uint8_t>& jpeg);

}  // namespace show::pack
