#!/usr/bin/env python3
"""Draws the tools menu's and the language tools' row icons at 1x, 2x and 3x
(29-point squares), with the sampling and writing of tool-icons.py:

- "PreferenceBundlesIcon": three white sliders on a slate tile (settings pages);
- "PreferencesIcon": a white page on a green tile (preference files);
- "FontsIcon": a white letter A on an orange tile;
- "DictionaryIcon": a white closed book on a brown tile;
- "LanguageIcon": a white globe on a teal tile;
- "KeyboardIcon": a white keyboard on a grey tile;
- "VoiceControlIcon": a white microphone on a red tile;
- "WallpaperIcon": white mountains under a sun on a sky-blue tile.

Usage: tools/artwork/menu-icons.py RESOURCES_FOLDER
"""
import importlib.util
import math
import os
import sys

_spec = importlib.util.spec_from_file_location("tool_icons", os.path.join(os.path.dirname(__file__), "tool-icons.py"))
tool_icons = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(tool_icons)

WHITE = tool_icons.WHITE
CLEAR = tool_icons.CLEAR
tile = tool_icons.tile


def on_tile(colour, glyph):
    """A shape: the glyph in white on a tile of the colour."""
    def shape(x, y):
        if not tile(x, y):
            return CLEAR
        return WHITE if glyph(x, y) else colour + (255,)
    return shape


def near_segment(x, y, x0, y0, x1, y1, width):
    dx, dy = x1 - x0, y1 - y0
    t = max(0.0, min(1.0, ((x - x0) * dx + (y - y0) * dy) / (dx * dx + dy * dy)))
    return math.hypot(x - (x0 + t * dx), y - (y0 + t * dy)) <= width / 2


def sliders(x, y):
    for line, knob in ((9, 18), (14.5, 10), (20, 15)):
        if (x - knob) ** 2 + (y - line) ** 2 <= 2.4 ** 2:
            return True
        if abs(y - line) <= 0.7 and 6 <= x <= 23:
            return True
    return False


def sheet(x, y):
    if not (8.5 <= x <= 20.5 and 5.5 <= y <= 23.5):
        return False
    return not any(abs(y - line) <= 0.6 and 11 <= x <= 18 for line in (11, 14.5, 18))


def letter_a(x, y):
    stroke = 2.6
    return (near_segment(x, y, 14.5, 6, 8, 23, stroke) or near_segment(x, y, 14.5, 6, 21, 23, stroke)
            or (abs(y - 17) <= 1.1 and 10.5 <= x <= 18.5))


def book(x, y):
    cover = tool_icons.inside_rounded(x, y, 8, 5.5, 21.5, 23.5, 1.5)
    pages = 10.5 <= x <= 21.5 and 20 <= y <= 22
    spine = 8 <= x <= 10
    return cover and (not pages or spine)


def globe(x, y):
    dx, dy = x - 14.5, y - 14.5
    r = math.hypot(dx, dy)
    if 8.6 <= r <= 10:
        return True
    if r > 10:
        return False
    if abs(dx) <= 0.65 or abs(dy) <= 0.65:
        return True
    # The two meridians: an ellipse half as wide as the globe.
    e = (dx / 4.6) ** 2 + (dy / 9.3) ** 2
    return 0.82 <= e <= 1.0


def keyboard(x, y):
    if not tool_icons.inside_rounded(x, y, 4.5, 8.5, 24.5, 20.5, 2):
        return False
    for row_top in (10, 13.5):
        for col in range(6):
            left = 6 + col * 3.1
            if left <= x <= left + 2.1 and row_top <= y <= row_top + 2.3:
                return False
    return not (9 <= x <= 20 and 17 <= y <= 19)


def microphone(x, y):
    head = tool_icons.inside_rounded(x, y, 11, 5, 18, 17, 3.5)
    dx, dy = x - 14.5, y - 13
    cradle = 5.2 <= math.hypot(dx, dy) <= 6.6 and dy >= 0
    stem = abs(x - 14.5) <= 0.7 and 19 <= y <= 23
    foot = abs(y - 23) <= 0.7 and 11 <= x <= 18
    return head or cradle or stem or foot


def mountains(x, y):
    sun = (x - 20) ** 2 + (y - 9) ** 2 <= 2.8 ** 2
    big = y >= 22 - (7 - abs(x - 11)) * 1.4 and y <= 22 and abs(x - 11) <= 7
    small = y >= 22 - (5 - abs(x - 19)) * 1.2 and y <= 22 and abs(x - 19) <= 5
    return sun or big or small


ICONS = (
    ("PreferenceBundlesIcon", on_tile((88, 100, 122), sliders)),
    ("PreferencesIcon", on_tile((52, 170, 90), sheet)),
    ("FontsIcon", on_tile((245, 140, 40), letter_a)),
    ("DictionaryIcon", on_tile((150, 100, 60), book)),
    ("LanguageIcon", on_tile((20, 160, 170), globe)),
    ("KeyboardIcon", on_tile((120, 124, 132), keyboard)),
    ("VoiceControlIcon", on_tile((230, 60, 60), microphone)),
    ("WallpaperIcon", on_tile((70, 150, 230), mountains)),
)


def main():
    tool_icons.write_icons(ICONS, __doc__)


if __name__ == "__main__":
    main()
