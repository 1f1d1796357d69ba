#!/usr/bin/env bash
# Writes the 16-bit colour fixtures of colour16/ with ImageMagick 6.9.11-60 (Debian 12's imagemagick,
# `convert -version`): one picture of smooth colours in 16 bits a sample, as PNG and as LZW-compressed
# TIFF, and ImageMagick's own 8-bit version of it, which the 16-bit files must show as.
set -euo pipefail
cd "$(dirname "$0")"
command -v convert >/dev/null || apt-get install -y --no-install-recommends imagemagick
convert -version | head -1
mkdir -p colour16
cd colour16
rm -f ./*.tif ./*.png

# Blue to orange across, white to dark red down, multiplied: every channel takes values between the
# multiples of 257 that 8-bit samples widen to, and no two corners are alike. A red mark at the top left.
convert \( -size 19x29 gradient:"#2060ff"-"#ffe040" -rotate 90 \) \( -size 29x19 gradient:"#ffffff"-"#a01010" \) \
  -compose multiply -composite +antialias -fill red -draw "rectangle 0,0 5,3" -alpha off -depth 16 rgb16.png
convert rgb16.png -depth 16 -compress LZW rgb16-lzw.tif
convert rgb16.png -depth 8 rgb8.png

ls -l
