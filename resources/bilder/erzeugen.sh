#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Draws the program's pictures with ImageMagick: the start picture
# (518 x 320, 256 colours), the logo of the authors window (147 x 76) and the
# program icon in the sizes of the hicolor theme. Run from anywhere; the
# results are committed, so a build does not need ImageMagick.
set -eu
hier=$(cd "$(dirname "$0")" && pwd)
res=$(dirname "$hier")
fett=/usr/share/fonts/truetype/liberation/LiberationSans-Bold.ttf
normal=/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# --- Start picture: a blue map, light in the lower half for the texts.
# The land is a sum of waves, so every run draws the same coasts.
convert -size 518x320 xc: \
  -fx '0.5 + 0.3*sin(i/75+1)*cos(j/60+0.5) + 0.16*sin((i+2*j)/48) + 0.07*cos((3*i-j)/26) + 0.04*sin((i-3*j)/13)' \
  -blur 0x4 -colorspace Gray -auto-level -threshold 62% "$tmp/land.png"
convert -size 518x320 xc:'#7fa7dc' "$tmp/meer.png"
convert -size 518x320 xc:'#4f7fc4' "$tmp/erde.png"
convert "$tmp/meer.png" "$tmp/erde.png" "$tmp/land.png" -composite "$tmp/karte.png"
# Coast lines: the edge of the land mask, slightly darker.
convert "$tmp/land.png" -morphology EdgeOut Diamond -negate "$tmp/kueste.png"
convert "$tmp/karte.png" \( -size 518x320 xc:'#2b5a9e' \) \( "$tmp/kueste.png" -negate \) -composite "$tmp/karte.png"
# Light veil over the lower half, darker sky over the top.
convert -size 518x320 gradient:'#0b2a66'-'#ffffff' "$tmp/verlauf.png"
convert "$tmp/karte.png" "$tmp/verlauf.png" -compose Blend -define compose:args=55 -composite "$tmp/karte.png"
# Meridians and parallels.
gitter=""
for x in 37 111 185 259 333 407 481; do gitter="$gitter line $x,0 $x,319"; done
for y in 40 100 160 220 280; do gitter="$gitter line 0,$y 517,$y"; done
convert "$tmp/karte.png" -stroke '#ffffff55' -strokewidth 1 -fill none -draw "$gitter" "$tmp/karte.png"
# Logo top left: a rounded badge with a 25-pin connector and the short name.
convert "$tmp/karte.png" \
  -fill '#0b2a66' -stroke '#ffffff' -strokewidth 2 -draw "roundrectangle 12,12 112,82 10,10" \
  -fill '#d8e6f8' -stroke none -draw "polygon 24,24 100,24 94,44 30,44" \
  -fill '#0b2a66' -draw "circle 33,30 34,30 circle 41,30 42,30 circle 49,30 50,30 circle 57,30 58,30 circle 65,30 66,30 circle 73,30 74,30 circle 81,30 82,30 circle 89,30 90,30" \
  -draw "circle 37,38 38,38 circle 45,38 46,38 circle 53,38 54,38 circle 61,38 62,38 circle 69,38 70,38 circle 77,38 78,38 circle 85,38 86,38" \
  -fill '#ffffff' -font "$fett" -pointsize 26 -draw "text 29,76 'YRN'" \
  "$tmp/karte.png"
# Two-line slogan beside the logo.
convert "$tmp/karte.png" -fill '#ffffff' -font "$fett" -pointsize 22 -draw "text 132,42 'Messen, Steuern, Schalten'" \
  -font "$normal" -pointsize 17 -draw "text 132,68 'über die parallele Schnittstelle'" "$tmp/karte.png"
convert "$tmp/karte.png" -dither None -colors 256 PNG8:"$hier/StaBil.png"

# --- Logo of the authors window: a connector drawing and the project name.
convert -size 147x76 xc:'#e0e0e0' \
  -fill '#ffffff' -stroke '#0000ff' -strokewidth 2 -draw "roundrectangle 1,1 145,74 8,8" \
  -fill '#4f7fc4' -stroke '#0b2a66' -strokewidth 1 -draw "polygon 14,12 133,12 124,36 23,36" \
  -fill '#ffffff' -stroke none \
  -draw "circle 24,19 26,19 circle 33,19 35,19 circle 42,19 44,19 circle 51,19 53,19 circle 60,19 62,19 circle 69,19 71,19 circle 78,19 80,19 circle 87,19 89,19 circle 96,19 98,19 circle 105,19 107,19 circle 114,19 116,19 circle 123,19 125,19" \
  -draw "circle 29,29 31,29 circle 38,29 40,29 circle 47,29 49,29 circle 56,29 58,29 circle 65,29 67,29 circle 74,29 76,29 circle 83,29 85,29 circle 92,29 94,29 circle 101,29 103,29 circle 110,29 112,29 circle 119,29 121,29" \
  -fill '#0b2a66' -font "$fett" -pointsize 17 -gravity north -draw "text 0,42 'YRN-WIN-Projekt'" \
  -dither None -colors 256 PNG8:"$hier/Logo.png"

# --- Program icon: a blue tile with a connector and an output lamp.
icon() {
  g=$1
  convert -size 256x256 xc:none \
    -fill '#1f4fa8' -stroke '#0b2a66' -strokewidth 6 -draw "roundrectangle 8,8 247,247 40,40" \
    -fill '#d8e6f8' -stroke '#0b2a66' -strokewidth 4 -draw "polygon 34,60 222,60 204,124 52,124" \
    -fill '#0b2a66' -stroke none \
    -draw "circle 62,80 70,80 circle 94,80 102,80 circle 128,80 136,80 circle 162,80 170,80 circle 194,80 202,80" \
    -draw "circle 78,106 86,106 circle 112,106 120,106 circle 146,106 154,106 circle 178,106 186,106" \
    -fill '#ffffff' -stroke '#0b2a66' -strokewidth 4 -draw "circle 80,188 80,152" \
    -fill '#ff0000' -draw "circle 176,188 176,152" \
    -resize "${g}x${g}" "$tmp/icon$g.png"
  mkdir -p "$res/icons/hicolor/${g}x${g}/apps"
  cp "$tmp/icon$g.png" "$res/icons/hicolor/${g}x${g}/apps/yrn-win.png"
}
for g in 16 24 32 48 64 128 256; do icon "$g"; done
