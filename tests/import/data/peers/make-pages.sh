#!/usr/bin/env bash
# Writes pages/pages-2000.tif with ImageMagick 6.9.11-60 (Debian 12's imagemagick, `convert
# -version`): 2,000 pages of one black pixel each, a long file of the kind a scanner
# or a frame grabber leaves. The fuzz corpus of the TIFF reader keeps a copy, so that every build
# reads it again.
set -euo pipefail
cd "$(dirname "$0")"
command -v convert >/dev/null || apt-get install -y --no-install-recommends imagemagick
convert -version | head -1
mkdir -p pages
cd pages
rm -f ./*.tif
convert -size 1x1 xc:"gray(0)" -duplicate 1999 -depth 8 -compress None -colorspace Gray pages-2000.tif
cp pages-2000.tif ../../../../fuzz/corpus/tiff/tiff-pages-2000.tif
ls -l
