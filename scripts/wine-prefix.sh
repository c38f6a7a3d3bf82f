#!/usr/bin/env bash
# Makes the Wine prefix that the Windows programs and their tests run in
# (default build/win64/wineprefix), once: a 64-bit prefix with the desktop
# settings of a Windows machine that our tests rely on:
# - Arial, Times New Roman and Courier New are the metric-compatible
#   Liberation faces (Wine ships none of the three), and MS Sans Serif is
#   an outline sans face where outlines are asked for, as on Windows;
# - font smoothing is grey-scale, as the saver's text asks for.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
prefix=${1:-$root/build/win64/wineprefix}
export WINEPREFIX=$prefix WINEDEBUG=-all WINEARCH=win64 WINEDLLOVERRIDES="mscoree,mshtml="
stamp=$prefix/.showsaver-prefix
[ -e "$stamp" ] && exit 0
mkdir -p "$prefix"
wineboot -i >/dev/null 2>&1 || true
reg=$(mktemp --suffix=.reg)
trap 'rm -f "$reg"' EXIT
cat >"$reg" <<'REG'
REGEDIT4

[HKEY_CURRENT_USER\Software\Wine\Fonts\Replacements]
"Arial"="Liberation Sans"
"Times New Roman"="Liberation Serif"
"Courier New"="Liberation Mono"
"Microsoft Sans Serif"="DejaVu Sans"

[HKEY_LOCAL_MACHINE\Software\Microsoft\Windows NT\CurrentVersion\FontSubstitutes]
"MS Sans Serif"="Microsoft Sans Serif"

[HKEY_CURRENT_USER\Control Panel\Desktop]
"FontSmoothing"="2"
"FontSmoothingType"=dword:00000001
"FontSmoothingGamma"=dword:00000578
REG
wine regedit /S "$(winepath -w "$reg")" >/dev/null 2>&1
wineserver -w
touch "$stamp"
