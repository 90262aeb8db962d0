// The drawn keyboard's keys as each device lays them out: the phone's (the
// older look's plane key, the strip of the phones with the sensor housing)
// and the tablet's.
#include "UIKit/SWKeyboardHost+Internal.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "Foundation/NSFoundationVersion.h"
#include "UIKit/SWInterfaceMetrics.h"
#include "UIKit/SWLook.h"

namespace {

// The characters of a UTF-8 text, one a key.
std::vector<std::string> splitCharacters(std::string_view v) {
    std::vector<std::string> out;
    for (size_t i = 0; i < v.size();) {
        size_t n = 1;
        unsigned char c = static_cast<unsigned char>(v[i]);
        if (c >= 0xF0) n = 4; else if (c >= 0xE0) n = 3; else if (c >= 0xC0) n = 2;
        out.emplace_back(v.substr(i, n));
        i += n;
    }
    return out;
}

}  // namespace

std::vector<SWKeyboardKey> SWKeyboardView::keys() const {
    if (!SWInterfaceMetrics::isPhone()) return tabletKeys();
    const CGFloat w = std::max(0.0, bounds().size.width - margins_.left - margins_.right);
    const CGFloat h = bounds().size.height - margins_.bottom;
    // Landscape keyboards are lower: shorter keys, the same gaps.
    const bool low = h < kSWKeyboardHeight - 1;
    const CGFloat gap = 6, side = 3;
    const CGFloat keyHeight = low ? 32 : 39 + (h - kSWKeyboardHeight) / 4;
    const CGFloat rowPitch = (h - 4 * keyHeight - (low ? 8 : 12)) / 3 + keyHeight;
    const CGFloat top = low ? 5 : 11;
    const CGFloat unit = (w - 2 * side + gap) / 10;  // a letter key and its gap
    const CGFloat keyWidth = unit - gap;
    std::vector<SWKeyboardKey> list;
    auto rowY = [&](int r) { return top + r * rowPitch; };
    auto addRow = [&](const std::vector<std::string>& titles, int r, CGFloat x, CGFloat width) {
        for (const auto& t : titles) {
            list.push_back({t, SWKeyboardKeyCharacter, CGRectMake(x, rowY(r), width, keyHeight)});
            x += width + gap;
        }
    };
    auto centred = [&](const std::vector<std::string>& titles, int r, CGFloat width) {
        CGFloat total = titles.size() * (width + gap) - gap;
        addRow(titles, r, std::round((w - total) / 2 * 2) / 2, width);
    };
    const CGFloat sideKey = std::round(unit * 1.35 - gap);
    // Below iOS 7 the plane key says what it leads to in full.
    const bool older = SWDrawsOlderLook();
    if (plane_ == SWKeyboardPlaneLetters) {
        std::vector<std::string> rows[3] = {splitCharacters("qwertyuiop"), splitCharacters("asdfghjkl"),
                                            splitCharacters("zxcvbnm")};
        for (auto& row : rows)
            for (auto& t : row)
                if (shifted_) t[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(t[0])));
        centred(rows[0], 0, keyWidth);
        centred(rows[1], 1, keyWidth);
        centred(rows[2], 2, keyWidth);
        list.push_back({"shift", SWKeyboardKeyShift, CGRectMake(side, rowY(2), sideKey, keyHeight)});
    } else {
        centred(plane_ == SWKeyboardPlaneNumbers ? splitCharacters("1234567890") : splitCharacters("[]{}#%^*+="), 0, keyWidth);
        centred(plane_ == SWKeyboardPlaneNumbers ? splitCharacters("-/:;()$&@\"") : splitCharacters("_\\|~<>€£¥•"), 1, keyWidth);
        // Five wider keys between the plane switch and delete.
        const CGFloat middle = w - 2 * side - 2 * (sideKey + gap);
        const CGFloat wide = (middle - gap * 6) / 5;
        addRow(splitCharacters(".,?!'"), 2, side + sideKey + 2 * gap, wide);
        list.push_back({plane_ == SWKeyboardPlaneNumbers ? "#+=" : "123", SWKeyboardKeySymbols,
                        CGRectMake(side, rowY(2), sideKey, keyHeight)});
    }
    list.push_back({"delete", SWKeyboardKeyDelete, CGRectMake(w - side - sideKey, rowY(2), sideKey, keyHeight)});
    const CGFloat planeWidth = std::round(unit * (older && plane_ == SWKeyboardPlaneLetters ? 1.6 : 1.2) - gap);
    const CGFloat globeWidth = std::round(unit * 1.2 - gap);
    const CGFloat returnWidth = std::round(unit * 2.5 - gap);
    list.push_back({plane_ != SWKeyboardPlaneLetters ? "ABC" : older ? ".?123" : "123", SWKeyboardKeyPlane,
                    CGRectMake(side, rowY(3), planeWidth, keyHeight)});
    CGFloat spaceX = side + planeWidth + gap;
    if (stripKeys_) {
        // The globe and dictation stand in the strip below the keys.
        const CGFloat stripKey = 44;
        list.push_back({"globe", SWKeyboardKeyGlobe, CGRectMake(side + 8, h + 2, stripKey, 38)});
        list.push_back({"dictation", SWKeyboardKeyDictation, CGRectMake(w - side - 8 - stripKey, h + 2, stripKey, 38)});
    } else {
        list.push_back({"globe", SWKeyboardKeyGlobe, CGRectMake(spaceX, rowY(3), globeWidth, keyHeight)});
        spaceX += globeWidth + gap;
    }
    const CGFloat returnX = w - side - returnWidth;
    list.push_back({"space", SWKeyboardKeySpace, CGRectMake(spaceX, rowY(3), returnX - gap - spaceX, keyHeight)});
    list.push_back({returnTitle(), SWKeyboardKeyReturn, CGRectMake(returnX, rowY(3), returnWidth, keyHeight)});
    // What the caps show: letters in capitals below iOS 9, from then on
    // as they type; the named keys their names (the older space bar
    // too); glyphs for shift, delete and the globe.
    const bool capitals = NSFoundationVersionNumber() < kSWFoundationVersion_iOS_9_0;
    for (auto& key : list) {
        switch (key.kind) {
            case SWKeyboardKeyCharacter:
                key.cap = key.title;
                if (capitals && key.cap.size() == 1)
                    key.cap[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(key.cap[0])));
                break;
            case SWKeyboardKeyShift:
            case SWKeyboardKeyDelete:
            case SWKeyboardKeyGlobe:
            case SWKeyboardKeyDictation: break;
            default: key.cap = key.title; break;
        }
        key.frame.origin.x += margins_.left;
    }
    return list;
}

// The tablet's keyboard: taller keys in four rows, delete and return at
// the ends of the first two, shift at both ends of the third (the
// numbers planes' symbols key there instead), and below the plane key
// (".?123" on both sides of the space bar), the globe and the key that
// hides the keyboard.
std::vector<SWKeyboardKey> SWKeyboardView::tabletKeys() const {
    if (plane_ == SWKeyboardPlaneLetters && SWInterfaceMetrics::hasFullSizeKeyboard()) return fullSizeKeys();
    const CGFloat w = bounds().size.width, h = bounds().size.height;
    const CGFloat side = std::round(w * 0.008), gap = std::round(w * 0.0156), top = 8, bottom = 8, rowGap = 10;
    const CGFloat keyHeight = std::floor((h - top - bottom - 3 * rowGap) / 4);
    const CGFloat unit = (w - 2 * side + gap) / 11.6;  // a letter key and its gap
    const CGFloat keyWidth = std::round(unit - gap);
    std::vector<SWKeyboardKey> list;
    auto rowY = [&](int r) { return top + r * (keyHeight + rowGap); };
    auto addRow = [&](const std::vector<std::string>& titles, int r, CGFloat x) {
        for (const auto& t : titles) {
            list.push_back({t, SWKeyboardKeyCharacter, CGRectMake(std::round(x), rowY(r), keyWidth, keyHeight)});
            x += unit;
        }
        return std::round(x);
    };
    const bool letters = plane_ == SWKeyboardPlaneLetters;
    std::vector<std::string> rows[3];
    if (letters) {
        rows[0] = splitCharacters("qwertyuiop"), rows[1] = splitCharacters("asdfghjkl");
        rows[2] = splitCharacters("zxcvbnm,.");
        if (shifted_)
            for (auto& row : rows)
                for (auto& t : row) t[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(t[0])));
    } else if (plane_ == SWKeyboardPlaneNumbers) {
        rows[0] = splitCharacters("1234567890"), rows[1] = splitCharacters("-/:;()$&@");
        rows[2] = splitCharacters(".,?!'\"");
    } else {
        rows[0] = splitCharacters("[]{}#%^*+="), rows[1] = splitCharacters("_\\|~<>€£¥");
        rows[2] = splitCharacters(".,?!'\"");
    }
    CGFloat x = addRow(rows[0], 0, side);
    list.push_back({"delete", SWKeyboardKeyDelete, CGRectMake(x, rowY(0), w - side - x, keyHeight)});
    x = addRow(rows[1], 1, side + std::round(unit * 0.5));
    list.push_back({returnTitle(), SWKeyboardKeyReturn, CGRectMake(x, rowY(1), w - side - x, keyHeight)});
    // The third row's end keys share what the characters leave.
    const CGFloat characters = rows[2].size() * unit - gap;
    const CGFloat end = std::round((w - 2 * side - characters - 2 * gap) / 2);
    const SWKeyboardKeyKind endKind = letters ? SWKeyboardKeyShift : SWKeyboardKeySymbols;
    const std::string endTitle = letters ? "shift" : plane_ == SWKeyboardPlaneNumbers ? "#+=" : "123";
    list.push_back({endTitle, endKind, CGRectMake(side, rowY(2), end, keyHeight)});
    x = addRow(rows[2], 2, side + end + gap);
    list.push_back({endTitle, endKind, CGRectMake(x, rowY(2), w - side - x, keyHeight)});
    // The bottom row: plane, globe, space, plane, hide.
    const std::string planeTitle = letters ? ".?123" : "ABC";
    const CGFloat planeWidth = std::round(unit * 1.6 - gap), small = keyWidth;
    list.push_back({planeTitle, SWKeyboardKeyPlane, CGRectMake(side, rowY(3), planeWidth, keyHeight)});
    const CGFloat globeX = side + planeWidth + gap;
    list.push_back({"globe", SWKeyboardKeyGlobe, CGRectMake(globeX, rowY(3), small, keyHeight)});
    const CGFloat hideX = w - side - small, rightPlaneX = hideX - gap - planeWidth;
    const CGFloat spaceX = globeX + small + gap;
    list.push_back({"space", SWKeyboardKeySpace, CGRectMake(spaceX, rowY(3), rightPlaneX - gap - spaceX, keyHeight)});
    list.push_back({planeTitle, SWKeyboardKeyPlane, CGRectMake(rightPlaneX, rowY(3), planeWidth, keyHeight)});
    list.push_back({"hide", SWKeyboardKeyDismiss, CGRectMake(hideX, rowY(3), small, keyHeight)});
    const bool capitals = NSFoundationVersionNumber() < kSWFoundationVersion_iOS_9_0;
    for (auto& key : list) {
        if (key.kind == SWKeyboardKeyCharacter) {
            key.cap = key.title;
            if (capitals && key.cap.size() == 1)
                key.cap[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(key.cap[0])));
        } else if (key.kind != SWKeyboardKeyShift && key.kind != SWKeyboardKeyDelete && key.kind != SWKeyboardKeyGlobe &&
                   key.kind != SWKeyboardKeyDismiss) {
            key.cap = key.title;
        }
    }
    return list;
}

// The 12.9-inch tablet's letters from iOS 9, in five rows as wide as each
// other (14.5 letter keys): the numbers, "-" and "=" after "`" and delete
// at the end; tab, "q" to "p" and the brackets and backslash; caps lock,
// "a" to "l", the semicolon and quote, return; shift at both ends of "z" to
// "/"; and the globe, a plane key, dictation, space, a plane key and the
// hide key. Shift (not caps lock) shows the symbols the number and
// punctuation keys type with it. The keys stand as tall as the 9.7-inch
// keyboard's.
std::vector<SWKeyboardKey> SWKeyboardView::fullSizeKeys() const {
    const CGFloat w = bounds().size.width, h = bounds().size.height;
    const CGFloat side = std::round(w * 0.006), gap = std::round(w * 0.0117), top = 8, bottom = 8, rowGap = 10;
    const CGFloat keyHeight = std::floor((h - top - bottom - 4 * rowGap) / 5);
    const CGFloat unit = (w - 2 * side + gap) / 14.5;  // a letter key and its gap
    const CGFloat keyWidth = std::round(unit - gap);
    const bool symbols = shifted_ && !capsLocked_;
    std::vector<SWKeyboardKey> list;
    auto rowY = [&](int r) { return top + r * (keyHeight + rowGap); };
    auto add = [&](std::string title, SWKeyboardKeyKind kind, int r, CGFloat x, CGFloat right) {
        list.push_back({std::move(title), kind, CGRectMake(std::round(x), rowY(r), std::round(right) - std::round(x), keyHeight)});
    };
    // The characters from x, each with the symbol shift gives it; answers
    // where the next key starts.
    auto addRow = [&](std::string_view plain, std::string_view shifted, int r, CGFloat x) {
        const auto lower = splitCharacters(plain), upper = splitCharacters(shifted);
        for (size_t i = 0; i < lower.size(); ++i) {
            std::string t = lower[i];
            if (shifted_ && t.size() == 1 && std::isalpha(static_cast<unsigned char>(t[0])))
                t[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(t[0])));
            else if (symbols && i < upper.size())
                t = upper[i];
            add(t, SWKeyboardKeyCharacter, r, x, x + keyWidth);
            x += unit;
        }
        return x;
    };
    const CGFloat right = w - side;
    CGFloat x = addRow("`1234567890-=", "~!@#$%^&*()_+", 0, side);
    add("delete", SWKeyboardKeyDelete, 0, x, right);
    add("tab", SWKeyboardKeyTab, 1, side, side + 1.5 * unit - gap);
    addRow("qwertyuiop[]\\", "QWERTYUIOP{}|", 1, side + 1.5 * unit);
    add("caps lock", SWKeyboardKeyCapsLock, 2, side, side + 1.75 * unit - gap);
    x = addRow("asdfghjkl;'", "ASDFGHJKL:\"", 2, side + 1.75 * unit);
    add(returnTitle(), SWKeyboardKeyReturn, 2, x, right);
    add("shift", SWKeyboardKeyShift, 3, side, side + 2.25 * unit - gap);
    x = addRow("zxcvbnm,./", "ZXCVBNM<>?", 3, side + 2.25 * unit);
    add("shift", SWKeyboardKeyShift, 3, x, right);
    // The bottom row: globe, plane, dictation, space, plane, hide.
    const CGFloat small = keyWidth, planeWidth = std::round(unit * 1.75 - gap);
    x = side;
    add("globe", SWKeyboardKeyGlobe, 4, x, x + small);
    x += small + gap;
    add(".?123", SWKeyboardKeyPlane, 4, x, x + planeWidth);
    x += planeWidth + gap;
    add("dictation", SWKeyboardKeyDictation, 4, x, x + small);
    x += small + gap;
    const CGFloat hideX = right - small, rightPlaneX = hideX - gap - planeWidth;
    add("space", SWKeyboardKeySpace, 4, x, rightPlaneX - gap);
    add(".?123", SWKeyboardKeyPlane, 4, rightPlaneX, rightPlaneX + planeWidth);
    add("hide", SWKeyboardKeyDismiss, 4, hideX, right);
    for (auto& key : list)
        if (key.kind != SWKeyboardKeyShift && key.kind != SWKeyboardKeyDelete && key.kind != SWKeyboardKeyGlobe &&
            key.kind != SWKeyboardKeyDismiss && key.kind != SWKeyboardKeyDictation)
            key.cap = key.title;
    return list;
}

std::string SWKeyboardView::returnTitle() const {
    switch (returnKeyType_) {
        case UIReturnKeyGo: return "Go";
        case UIReturnKeyGoogle: return "Search";
        case UIReturnKeyJoin: return "Join";
        case UIReturnKeyNext: return "Next";
        case UIReturnKeyRoute: return "Route";
        case UIReturnKeySearch: return "Search";
        case UIReturnKeySend: return "Send";
        case UIReturnKeyYahoo: return "Search";
        case UIReturnKeyDone: return "Done";
        default: return "return";
    }
}
