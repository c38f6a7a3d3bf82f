// Colours of the platform layer: TColor, the named colours and the system
// colours, and the pixel each stands for.
#pragma once

#include <cstdint>

namespace show {

// With the top byte 0: red in the lowest byte, then green, then blue. With the
// top bit set: a system colour whose index is the lowest byte.
using TColor = int32_t;

constexpr TColor clBlack = 0x000000;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clTeal = 0x808000;
constexpr TColor clBtnFace = static_cast<TColor>(0x8000000F);
constexpr TColor clWindowText = static_cast<TColor>(0x80000008);

// The pale yellow of the programs' dialog panels (the saver's settings, the
// uninstall confirmation): $00A8E6FD, red 253, green 230, blue 168.
constexpr TColor kPanelColor = 11069181;

// The pixel 0x00RRGGBB of a colour; system colours come from a fixed table of
// the classic desktop colours (see Graphics.cpp).
uint32_t ColorToPixel(TColor color);

}  // namespace show
