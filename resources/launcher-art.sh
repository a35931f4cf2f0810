#!/usr/bin/env bash
# Draws the launcher's artwork into resources/launcher/ (ImageMagick). The PNGs are committed;
# run this again only when the artwork should change, then check the launcher tests.
#   Form1.png  540 x 280 window picture: two rows with circular markers and two drawn buttons
#   KK3.png    32 x 32, 16 colours: red tick on white (the row is ticked)
#   KK2.png    32 x 32, 16 colours: white only (the row is not ticked)
# The markers and drawn buttons sit where the form places Image2, Image3, Button1 and Button2
# (the picture is stretched from 540 x 280 onto the 537 x 278 client area).
set -euo pipefail
cd "$(dirname "$0")/launcher"
BOLD=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
PLAIN=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
INK='#1c2a3a'

button() {  # caption width height file
  convert -size "$2x$3" xc:none \
    -fill '#8894a3' -draw "roundrectangle 0,0 $(($2-1)),$(($3-1)) 5,5" \
    -fill '#f3f5f8' -draw "roundrectangle 1,1 $(($2-2)),$(($3-2)) 4,4" \
    -fill '#e2e7ee' -draw "rectangle 2,$(($3/2)) $(($2-3)),$(($3-4))" \
    -font "$PLAIN" -pointsize 17 -fill '#111111' -gravity center -annotate +0+0 "$1" "$4"
}

args=()
marker() {  # cx cy: a dark disc with a soft inner ring
  args+=(-fill '#101a24' -draw "circle $1,$2 $1,$(($2+14))"
         -fill '#34485c' -draw "circle $1,$2 $1,$(($2+12))"
         -fill '#2a3b4d' -draw "circle $1,$2 $1,$(($2+9))")
}
row_text() {  # x baseline text: white bold letters with a dark outline
  args+=(-font "$BOLD" -pointsize 29 -stroke "$INK" -strokewidth 5 -fill "$INK" -annotate "+$1+$2" "$3"
         -stroke none -fill white -annotate "+$1+$2" "$3")
}

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
button Install 88 39 "$tmp/install.png"
button Cancel 88 40 "$tmp/cancel.png"

marker 72 67
marker 73 123
row_text 102 78 'USB Connector Driver'
row_text 102 134 'MX260 Program'
convert -size 540x280 gradient:'#fbfcfe'-'#dbe4ef' \
  -fill '#e9eff6' -draw 'polygon 0,280 0,200 540,150 540,280' \
  -stroke '#b9c6d4' -strokewidth 1 -draw 'line 24,186 516,186' -stroke none \
  "${args[@]}" \
  "$tmp/install.png" -geometry +309+202 -composite \
  "$tmp/cancel.png" -geometry +404+202 -composite \
  -strip PNG24:Form1.png

convert -size 32x32 xc:white +antialias -stroke none -fill red \
  -draw 'polygon 6,15 9,12 13,17 23,6 26,9 13,24' -colors 16 -strip PNG8:KK3.png
convert -size 32x32 xc:white -strip PNG8:KK2.png
