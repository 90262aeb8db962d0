#pragma once
// Attributed text: a string with fonts and colours over ranges of it (in
// UTF-16 units). Labels draw it (UILabel::setAttributedText); ranges added
// later win where they overlap earlier ones, as attributes added later
// replace earlier ones on the device.

#include <optional>
#include <string>
#include <vector>

#include "Foundation/NSRange.h"
#include "Foundation/NSString.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIFont.h"

struct NSTextAttributes {
    std::optional<UIFont> font;             // NSFontAttributeName
    std::optional<UIColor> foregroundColor;  // NSForegroundColorAttributeName
    bool operator==(const NSTextAttributes&) const = default;
};

class NSAttributedString {
public:
    struct Run {
        NSRange range;
        NSTextAttributes attributes;
        bool operator==(const Run&) const = default;
    };

    NSAttributedString() = default;
    explicit NSAttributedString(std::string string, NSTextAttributes attributes = {}) : string_(std::move(string)) {
        if (attributes.font || attributes.foregroundColor) addAttributes(attributes, NSMakeRange(0, length()));
    }

    const std::string& string() const { return string_; }
    NSUInteger length() const { return NSString::length(string_); }
    // The ranges in the order they were added, each cut to the string.
    const std::vector<Run>& runs() const { return runs_; }

    // NSMutableAttributedString's: the attributes set in the range replace
    // those set before there; a range past the end is cut to the string.
    void addAttributes(const NSTextAttributes& attributes, NSRange range) {
        const NSUInteger end = length();
        const NSUInteger from = std::min<NSUInteger>(range.location, end);
        const NSUInteger to = std::min<NSUInteger>(from + std::min<NSUInteger>(range.length, end - from), end);
        if (to > from) runs_.push_back({NSMakeRange(from, to - from), attributes});
    }

    bool operator==(const NSAttributedString&) const = default;

private:
    std::string string_;
    std::vector<Run> runs_;
};
