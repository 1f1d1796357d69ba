#!/usr/bin/env bash
# Writes the grey-scale fixtures of grey/, whose values lie far above 8 bits: a 16-bit grey TIFF and
# the same picture as a 16-bit PNG, with ImageMagick 6.9.11-60 (Debian 12's imagemagick, `convert
# -version`).
set -euo pipefail
cd "$(dirname "$0")"
command -v convert >/dev/null || apt-get install -y --no-install-recommends imagemagick
convert -version | head -1
mkdir -p grey
cd grey
rm -f ./*.tif ./*.png

# 10 % to 45 % grey, left to right: 6554 to 29491 of 65535, with a mark of 50 % grey at the top left.
convert -size 20x32 gradient:"gray(10%)"-"gray(45%)" -rotate -90 +antialias -fill "gray(50%)" \
  -draw "rectangle 2,2 6,5" -alpha off -depth 16 grey16.tif
convert grey16.tif -depth 16 grey16.png

ls -l
