#!/usr/bin/env python3
"""Draws the settings screen's and the more-information screen's row icons at
1x, 2x and 3x (29-point squares), with the sampling and writing of
tool-icons.py:

- "TrashIcon": a white bin on a red tile (test mode);
- "RestoreIcon": a white arrow turning back on a green tile (restore backups);
- "DeleteIcon": a white cross on an orange tile (remove backups);
- "3DTouchIcon": white rings pressed into a dot on a violet tile;
- "AdsIcon": a white megaphone on a yellow tile;
- "WarningIcon": a white triangle with a mark on an amber tile;
- "WebsiteIcon": a white browser window on a blue tile;
- "CreditsIcon": a white star on a pink tile;
- "FacebookIcon": two white figures on a dark blue tile (the maker's page);
- "TwitterIcon": a white speech bubble on a light blue tile (the maker's posts);
- "MailIcon": a white envelope on a sky-blue tile.

Usage: tools/artwork/settings-icons.py RESOURCES_FOLDER
"""
import importlib.util
import math
import os
import sys

_here = os.path.dirname(__file__)
_spec = importlib.util.spec_from_file_location("menu_icons", os.path.join(_here, "menu-icons.py"))
menu_icons = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(menu_icons)
tool_icons = menu_icons.tool_icons

on_tile = menu_icons.on_tile
near_segment = menu_icons.near_segment
rounded = tool_icons.inside_rounded


def trash(x, y):
    lid = 7 <= x <= 22 and 7 <= y <= 8.6
    handle = 12 <= x <= 17 and 5 <= y <= 7
    body = 9 <= x <= 20 and 10 <= y <= 23.5
    slots = any(abs(x - c) <= 0.6 and 12 <= y <= 21.5 for c in (12, 14.5, 17))
    return lid or handle or (body and not slots)


def restore(x, y):
    dx, dy = x - 14.5, y - 15.5
    r = math.hypot(dx, dy)
    angle = math.degrees(math.atan2(dy, dx))
    ring = 6.2 <= r <= 8.4 and not (-150 <= angle <= -95)
    # The arrow head at the ring's open end, pointing back up and left.
    head = near_segment(x, y, 5, 8, 10.5, 7, 2.4) or near_segment(x, y, 5, 8, 6.8, 13, 2.4)
    return ring or head


def cross(x, y):
    return near_segment(x, y, 8.5, 8.5, 20.5, 20.5, 3) or near_segment(x, y, 20.5, 8.5, 8.5, 20.5, 3)


def press(x, y):
    r = math.hypot(x - 14.5, y - 14.5)
    return r <= 3 or 5.4 <= r <= 6.6 or 8.8 <= r <= 10


def megaphone(x, y):
    cone = 9 <= x <= 21 and abs(y - 13.5) <= 2.5 + (x - 9) * 0.45
    back = 6 <= x <= 9 and abs(y - 13.5) <= 2.5
    grip = 10 <= x <= 12.5 and 16 <= y <= 22
    return cone or back or grip


def warning(x, y):
    # Triangle with its apex at (14.5, 5) and its base at y = 23.
    inside = 5 <= y <= 23 and abs(x - 14.5) <= (y - 5) * 0.58
    mark = (abs(x - 14.5) <= 1.1 and 10 <= y <= 17.5) or (x - 14.5) ** 2 + (y - 20) ** 2 <= 1.3 ** 2
    return inside and not mark


def browser(x, y):
    frame = rounded(x, y, 5.5, 7, 23.5, 22, 2)
    pane = 7 <= x <= 22 and 11 <= y <= 20.5
    return frame and not pane


def star(x, y):
    dx, dy = x - 14.5, y - 15
    r = math.hypot(dx, dy)
    angle = math.atan2(dy, dx) + math.pi / 2
    # Five points: the rim swings between the inner and the outer radius.
    t = abs(((angle * 5 / (2 * math.pi)) % 1) - 0.5) * 2
    return r <= 4.2 + (9.5 - 4.2) * t ** 2


def figures(x, y):
    def figure(cx, top, size):
        head = (x - cx) ** 2 + (y - top - size) ** 2 <= size ** 2
        body = y >= top + 2.4 * size and (x - cx) ** 2 + (y - top - 4.6 * size) ** 2 <= (2 * size) ** 2 and y <= top + 4.6 * size
        return head or body
    return figure(11, 6, 2.6) or figure(18.5, 8, 2.2)


def bubble(x, y):
    body = (x - 14.5) ** 2 / 9.5 ** 2 + (y - 13) ** 2 / 7 ** 2 <= 1
    tail = near_segment(x, y, 9, 18, 7, 23, 2.4)
    return body or tail


def envelope(x, y):
    body = 5 <= x <= 24 and 8 <= y <= 21
    fold = near_segment(x, y, 5.5, 8.5, 14.5, 15, 1.3) or near_segment(x, y, 23.5, 8.5, 14.5, 15, 1.3)
    return body and not fold


ICONS = (
    ("TrashIcon", on_tile((225, 60, 55), trash)),
    ("RestoreIcon", on_tile((52, 170, 90), restore)),
    ("DeleteIcon", on_tile((240, 120, 40), cross)),
    ("3DTouchIcon", on_tile((130, 80, 200), press)),
    ("AdsIcon", on_tile((235, 185, 30), megaphone)),
    ("WarningIcon", on_tile((245, 150, 30), warning)),
    ("WebsiteIcon", on_tile((40, 120, 220), browser)),
    ("CreditsIcon", on_tile((230, 80, 140), star)),
    ("FacebookIcon", on_tile((60, 85, 150), figures)),
    ("TwitterIcon", on_tile((60, 165, 235), bubble)),
    ("MailIcon", on_tile((60, 150, 240), envelope)),
)


def main():
    tool_icons.write_icons(ICONS, __doc__)


if __name__ == "__main__":
    main()
