#!/usr/bin/env bash
# Writes the 2-D image fixtures of images/ with ImageMagick 6.9.11-60 (Debian 12's imagemagick
# package, `convert -version`): four pictures drawn as PNG, and each of them saved as BMP, TIFF and
# JPEG in the forms today's writers give, so that every form must read as the same image as the PNG.
#
# Two forms no installed writer makes are derived here from ImageMagick's own files, in Python: a
# run-length coded 4-bit BMP (RLE4; ImageMagick writes RLE8 only) and a top-down BMP (negative
# height). ImageMagick reads both back, and the script stops unless it reads them as the PNG.
set -euo pipefail
cd "$(dirname "$0")"
command -v convert >/dev/null || apt-get install -y --no-install-recommends imagemagick
convert -version | head -1
mkdir -p images
cd images
rm -f ./*.png ./*.bmp ./*.tif ./*.jpg

# The pictures. colour: 34 colours, no two corners alike, so that a picture turned or mirrored no
# longer matches; colour16: the same in 16 colours; grey: 12 grey levels; mono: black on white.
convert \( -size 17x23 gradient:"#2060ff"-"#ffe040" -rotate 90 \) \( -size 23x17 gradient:"#ffffff"-"#a01010" \) \
  -compose multiply -composite -posterize 5 +antialias -fill red -draw "rectangle 0,0 5,3" \
  -fill blue -draw "rectangle 17,12 22,16" -fill "#20c040" -draw "line 0,16 22,0" -fill black -draw "point 3,12" \
  -depth 8 colour.png
convert colour.png -colors 16 -depth 8 colour16.png
convert -size 23x17 gradient:"#101010"-"#f0f0f0" -colorspace Gray -posterize 12 +antialias \
  -fill black -draw "rectangle 0,0 4,3" -fill white -draw "rectangle 18,13 22,16" -depth 8 grey.png
convert -size 21x13 xc:white +antialias -fill black -draw "rectangle 2,2 8,4" -draw "rectangle 2,2 4,10" \
  -draw "rectangle 2,6 7,7" -draw "point 19,11" mono.png
convert colour.png PNG32:colour-alpha.png

# BMP. ImageMagick's default for a picture of up to 256 colours: a V5 header and an 8-bit palette,
# run-length coded (RLE8).
convert colour.png colour-v5-rle8.bmp
convert colour.png -compress None colour-v5-8bit.bmp
# No rendering intent: a V4 header.
convert colour.png -intent Undefined -compress None colour-v4-8bit.bmp
convert colour.png bmp3:colour-info-8bit.bmp
convert colour.png bmp2:colour-os2-8bit.bmp
convert colour.png -type TrueColor colour-v5-24bit.bmp
convert colour.png -type TrueColor bmp3:colour-info-24bit.bmp
# 32-bit pixels with colour masks (BI_BITFIELDS), alpha in the fourth.
convert colour.png -type TrueColorAlpha colour-v5-32bit.bmp
# 16-bit pixels keep 5 or 6 bits a channel: their picture is ImageMagick's own reading of them.
convert colour.png -type TrueColor -define bmp:subtype=RGB565 colour-v5-565.bmp
convert colour.png -type TrueColor -define bmp:subtype=RGB555 colour-v5-555.bmp
convert colour-v5-565.bmp colour-v5-565.png
convert colour-v5-555.bmp colour-v5-555.png
convert colour16.png -compress None colour16-v5-4bit.bmp
convert colour16.png bmp3:colour16-info-4bit.bmp
# A grey picture becomes a palette of greys.
convert grey.png grey-v4-rle8.bmp
convert mono.png mono-v4-1bit.bmp

/usr/bin/python3 - <<'PY'
import struct

def split(path):
    data = open(path, "rb").read()
    offset = struct.unpack_from("<I", data, 10)[0]
    return bytearray(data[:offset]), data[offset:]

# Top-down: the rows of ImageMagick's 24-bit file in the other order, the height negative.
head, pixels = split("colour-v5-24bit.bmp")
width, height = struct.unpack_from("<ii", head, 18)
row = (width * 24 + 31) // 32 * 4
rows = [pixels[i * row:(i + 1) * row] for i in range(height)]
struct.pack_into("<i", head, 22, -height)
open("colour-v5-24bit-topdown.bmp", "wb").write(bytes(head) + b"".join(reversed(rows)))

# RLE4: the 4-bit file's rows coded in runs of one index (the rows bottom-up, each ended by 0 0,
# the picture by 0 1), and an absolute run where no two neighbours repeat.
head, pixels = split("colour16-info-4bit.bmp")
width, height = struct.unpack_from("<ii", head, 18)
row = (width * 4 + 31) // 32 * 4
code = bytearray()
for y in range(height):
    line = pixels[y * row:(y + 1) * row]
    indices = [(line[x // 2] >> (4 if x % 2 == 0 else 0)) & 15 for x in range(width)]
    x = 0
    while x < width:
        run = 1
        while x + run < width and indices[x + run] == indices[x] and run < 255:
            run += 1
        if run >= 2 or width - x < 3:
            code += bytes([run, indices[x] << 4 | indices[x]])
            x += run
            continue
        # Absolute mode: at least three indices until the next repeat.
        end = x
        while end < width and end - x < 255 and (end + 1 >= width or indices[end + 1] != indices[end]):
            end += 1
        count = max(3, end - x)
        count = min(count, width - x)
        packed = bytearray()
        for i in range(0, count, 2):
            low = indices[x + i + 1] if i + 1 < count else 0
            packed.append(indices[x + i] << 4 | low)
        if len(packed) % 2:
            packed.append(0)
        code += bytes([0, count]) + packed
        x += count
    code += b"\x00\x00"
code += b"\x00\x01"
struct.pack_into("<I", head, 30, 2)  # BI_RLE4
struct.pack_into("<I", head, 34, len(code))
struct.pack_into("<I", head, 2, len(head) + len(code))
open("colour16-info-rle4.bmp", "wb").write(bytes(head) + bytes(code))
PY
for pair in colour-v5-24bit-topdown.bmp:colour.png colour16-info-rle4.bmp:colour16.png; do
  made=${pair%%:*} picture=${pair##*:}
  [ "$(compare -metric AE "$made" "$picture" null: 2>&1)" = 0 ] || { echo "ImageMagick reads $made otherwise" >&2; exit 1; }
done

# TIFF: RGB in strips of five rows and in 16 x 16 tiles (the last ones hang over the picture), a
# palette, rows stored bottom-up with Orientation 4 and columns as rows with Orientation 5, 8-bit and
# 1-bit grey (fax-coded, min-is-white).
convert colour.png -type TrueColor -compress LZW -define tiff:rows-per-strip=5 colour-rgb-strips.tif
convert colour.png -type TrueColor -compress Zip -define tiff:tile-geometry=16x16 colour-rgb-tiles.tif
convert colour.png -type Palette -compress None colour-palette.tif
convert colour.png -type TrueColor -flip -orient bottom-left colour-rgb-orient4.tif
convert colour.png -type TrueColor -transpose -orient left-top colour-rgb-orient5.tif
convert colour.png -type TrueColorAlpha -compress LZW colour-rgba.tif
convert grey.png grey.tif
convert mono.png -compress Group4 mono-g4.tif

# JPEG at full quality without chroma subsampling: within a few levels of the PNG.
convert colour.png -quality 100 -sampling-factor 1x1 colour.jpg

ls -l
