#!/usr/bin/env bash
# Draws the programs' icon (a framed landscape photograph over a second one)
# with ImageMagick at 256 pixels and writes it as showsaver.png (256 px, for
# the desktop) and showsaver.ico (16 to 256 px, for the Windows programs).
# The two files are kept in the tree; run this again after changing the
# drawing.
set -euo pipefail
cd "$(dirname "$0")"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
convert -size 256x256 xc:none \
  -fill '#00000030' -draw "roundrectangle 30,46 238,222 14,14" \
  -fill '#c9d3de' -stroke '#5b6b7c' -strokewidth 3 -draw "rotate -8 roundrectangle 6,52 206,212 10,10" \
  -stroke none -fill '#fdfdfb' -draw "roundrectangle 24,38 232,214 12,12" \
  "$tmp/frame.png"
# The picture inside the frame: sky, sun, two hills and a lake.
convert -size 184x152 gradient:'#4f9be0'-'#bfe3fb' \
  -fill '#ffd23f' -draw "circle 136,42 136,62" \
  -fill '#3f8f4f' -draw "polygon 0,152 0,96 52,58 104,112 150,80 184,104 184,152" \
  -fill '#2e6f3c' -draw "polygon 0,152 0,120 40,104 96,130 140,112 184,128 184,152" \
  -fill '#2f79c2' -draw "polygon 0,152 0,140 184,136 184,152" \
  "$tmp/picture.png"
convert "$tmp/frame.png" "$tmp/picture.png" -geometry +36+50 -composite \
  -fill none -stroke '#8a98a8' -strokewidth 2 -draw "rectangle 36,50 220,202" showsaver.png
convert showsaver.png -define icon:auto-resize=256,64,48,32,24,16 showsaver.ico
