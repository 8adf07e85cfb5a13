#!/usr/bin/env python3
"""make_sample.py - draws examples/sample.png, a two-column article page as a 300-dpi 1-bit scan.

The page is A4 (2480 x 3508 pixels at 300 dpi): a title and a subtitle across the page, then two
columns of serif text with a blank line between paragraphs, and a halftoned picture with its caption
at the top of the right column.  The text is the Apache License 2.0 (examples/sample-text.txt, a
verbatim copy of /usr/share/common-licenses/Apache-2.0), used here only as prose.  The page is
composed as a grey image, blurred slightly, given a little scanner noise and thresholded, as a
scanner would do.

Needs python3, ImageMagick's convert and the DejaVu fonts (Debian: imagemagick, fonts-dejavu-core).
The output is the same on every run (fixed seeds).

Usage: examples/make_sample.py [OUTPUT.png]   (default: sample.png beside this script)
"""

import os
import re
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
TEXT_FILE = os.path.join(HERE, "sample-text.txt")
FONT_DIR = "/usr/share/fonts/truetype/dejavu"
SERIF = os.path.join(FONT_DIR, "DejaVuSerif.ttf")
SERIF_BOLD = os.path.join(FONT_DIR, "DejaVuSerif-Bold.ttf")
SERIF_ITALIC = os.path.join(FONT_DIR, "DejaVuSerif-Italic.ttf")

# Page geometry, in pixels at 300 dpi.
DPI = 300
PAGE_WIDTH, PAGE_HEIGHT = 2480, 3508  # A4
MARGIN_SIDE = 240                     # 0.8 inch
MARGIN_TOP = 280
MARGIN_BOTTOM = 300
GUTTER = 110                          # white between the columns
COLUMN_WIDTH = (PAGE_WIDTH - 2 * MARGIN_SIDE - GUTTER) // 2
TITLE_GAP = 70                        # between the title and the subtitle
HEAD_GAP = 150                        # between the subtitle and the columns
PICTURE_HEIGHT = 700
CAPTION_GAP = 30                      # between the picture and its caption
FIGURE_GAP = 90                       # between the caption and the text below it
PARAGRAPH_GAP = 42                    # white between two paragraphs: about a blank line

# Type sizes in points (rendered at 300 dpi).
TITLE_POINTS = 26
SUBTITLE_POINTS = 13
BODY_POINTS = 10
CAPTION_POINTS = 9

TITLE = "Apache License, Version 2.0"
SUBTITLE = "Terms and Conditions for Use, Reproduction, and Distribution"
CAPTION = "Figure 1. A halftoned picture in the right column, as a scanner sees it."

# A grey value at or below this (of 255) becomes ink; scanner noise of this standard deviation (grey
# levels) is added after a blur of this radius (pixels).
THRESHOLD_PERCENT = 55
BLUR_SIGMA = 1.4
NOISE_ATTENUATE = 1.1


def convert(args, data=None):
    """Runs ImageMagick's convert and returns its standard output."""
    return subprocess.run(["convert"] + args, input=data, stdout=subprocess.PIPE, check=True).stdout


def parse_pgm(data):
    """Returns (width, height, pixels) of a binary 8-bit PGM (P5)."""
    match = re.match(rb"P5\s+(?:#.*\s+)*(\d+)\s+(\d+)\s+(\d+)\s", data)
    if not match:
        raise ValueError("not a binary PGM")
    width, height = int(match.group(1)), int(match.group(2))
    pixels = bytearray(data[match.end():match.end() + width * height])
    return width, height, pixels


def render_text(text, font, points, width=None):
    """Renders black text on white as a grey image; wrapped to width pixels when width is given."""
    args = ["-density", str(DPI), "-font", font, "-pointsize", str(points), "-background", "white",
            "-fill", "black"]
    if width:
        args += ["-size", "%dx" % width, "caption:" + text]
    else:
        args += ["label:" + text]
    return parse_pgm(convert(args + ["-colorspace", "gray", "-depth", "8", "pgm:-"]))


def render_picture(width, height):
    """A photograph-like picture (a blurred plasma), halftoned with an ordered dither."""
    args = ["-size", "%dx%d" % (width, height), "-seed", "11", "plasma:grey30-grey90", "-blur", "0x12",
            "-colorspace", "gray", "-auto-level", "-ordered-dither", "h6x6a", "-depth", "8", "pgm:-"]
    return parse_pgm(convert(args))


def paste(page, image, x0, y0, rows=None):
    """Copies the rows (start, end) of image (all by default) onto the page at (x0, y0), keeping
    the darker pixel."""
    width, height, pixels = image
    start, end = rows if rows else (0, height)
    for y in range(start, end):
        offset = (y0 + y - start) * PAGE_WIDTH + x0
        row = pixels[y * width:(y + 1) * width]
        old = page[offset:offset + width]
        page[offset:offset + width] = bytes(min(a, b) for a, b in zip(old, row))


def text_lines(image):
    """The text lines of a rendered paragraph: (top, end, white_above) for each run of rows with
    ink, white_above being the number of white rows between it and the line before (0 for the
    first)."""
    width, height, pixels = image
    inked = [min(pixels[y * width:(y + 1) * width]) <= 200 for y in range(height)]
    lines, y, previous_end = [], 0, None
    while y < height:
        if not inked[y]:
            y += 1
            continue
        top = y
        while y < height and inked[y]:
            y += 1
        lines.append((top, y, 0 if previous_end is None else top - previous_end))
        previous_end = y
    return lines


def pour(page, paras, columns, bottom):
    """Sets the paragraphs line by line into the columns ((x, top) each, in order) down to row
    bottom, PARAGRAPH_GAP rows between paragraphs; a paragraph that does not fit goes on in the next
    column.  Stops when the last column is full."""
    columns = iter(columns)
    x, y = next(columns)
    at_column_top = True
    for text in paras:
        image = render_text(text, SERIF, BODY_POINTS, COLUMN_WIDTH)
        for index, (top, end, white_above) in enumerate(text_lines(image)):
            gap = 0 if at_column_top else (PARAGRAPH_GAP if index == 0 else white_above)
            if y + gap + end - top > bottom:
                x, y = next(columns, (None, None))
                if x is None:
                    return
                gap = 0
            paste(page, image, x, y + gap, (top, end))
            y += gap + end - top
            at_column_top = False


def paragraphs(text):
    """The paragraphs of the terms (from section 1 to the end of section 9), each on one line."""
    body = text.split("TERMS AND CONDITIONS FOR USE, REPRODUCTION, AND DISTRIBUTION", 1)[1]
    body = body.split("END OF TERMS AND CONDITIONS", 1)[0]
    result = []
    for block in re.split(r"\n\s*\n", body):
        words = block.split()
        if words:
            result.append(" ".join(words))
    return result


def main():
    output = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "sample.png")
    with open(TEXT_FILE, encoding="utf-8") as f:
        paras = paragraphs(f.read())

    page = bytearray(b"\xff" * (PAGE_WIDTH * PAGE_HEIGHT))
    y = MARGIN_TOP
    for text, font, points, gap in ((TITLE, SERIF_BOLD, TITLE_POINTS, TITLE_GAP),
                                    (SUBTITLE, SERIF_ITALIC, SUBTITLE_POINTS, HEAD_GAP)):
        image = render_text(text, font, points)
        paste(page, image, (PAGE_WIDTH - image[0]) // 2, y)
        y += image[1] + gap
    columns_top = y
    columns_bottom = PAGE_HEIGHT - MARGIN_BOTTOM
    right_x = MARGIN_SIDE + COLUMN_WIDTH + GUTTER

    # The picture and its caption open the right column.
    picture = render_picture(COLUMN_WIDTH, PICTURE_HEIGHT)
    paste(page, picture, right_x, columns_top)
    caption = render_text(CAPTION, SERIF_ITALIC, CAPTION_POINTS, COLUMN_WIDTH)
    caption_top = columns_top + PICTURE_HEIGHT + CAPTION_GAP
    paste(page, caption, right_x, caption_top)
    right_top = caption_top + caption[1] + FIGURE_GAP

    # The paragraphs, a blank line apart, poured into the left column and then the right one.
    pour(page, paras, [(MARGIN_SIDE, columns_top), (right_x, right_top)], columns_bottom)

    header = b"P5 %d %d 255\n" % (PAGE_WIDTH, PAGE_HEIGHT)
    convert(["pgm:-", "-blur", "0x%g" % BLUR_SIGMA, "-seed", "5", "-attenuate", str(NOISE_ATTENUATE),
             "+noise", "Gaussian", "-threshold", "%d%%" % THRESHOLD_PERCENT, "-type", "bilevel",
             "-units", "PixelsPerInch", "-density", str(DPI), "-define", "png:bit-depth=1",
             "-define", "png:color-type=0", "-define", "png:exclude-chunks=date,time",
             "png:" + output], header + bytes(page))


if __name__ == "__main__":
    main()
