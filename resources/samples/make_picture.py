#!/usr/bin/python3
"""Writes the tutorial's picture: a 240 x 160 PNG of a grey ramp with a bright ring and a dark
disc, which opens as an image page or, with Create Lithophane, as a relief. Usage: make_picture.py
OUTPUT_FILE"""
import sys

from PIL import Image, ImageDraw

image = Image.new("L", (240, 160))
draw = ImageDraw.Draw(image)
for x in range(240):
    draw.line([(x, 0), (x, 159)], fill=40 + x * 180 // 240)
draw.ellipse([30, 30, 130, 130], outline=255, width=14)
draw.ellipse([160, 50, 220, 110], fill=0)
draw.text((150, 130), "Zeblin", fill=255)
image.save(sys.argv[1])
