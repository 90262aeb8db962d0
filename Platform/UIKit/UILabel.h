#pragma once
// Labels: read-only text in one font and colour, centred vertically in the
// label, with an optional shadow, broken into lines or cut as its line
// break mode says, and shrunk to fit its width when asked.

#include <optional>
#include <string>

#include "UIKit/NSAttributedString.h"
#include "UIKit/NSParagraphStyle.h"
#include "UIKit/NSStringDrawing.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIView.h"

class UILabel : public UIView {
public:
    explicit UILabel(CGRect frame = CGRectZero);

    const std::string& text() const { return text_; }
    // Setting the text drops attributed text.
    virtual void setText(const std::string& text);
    // Attributed text (from iOS 6, respondsToAttributedText): its string is
    // the label's text; its ranges' fonts and colours draw over the label's
    // font and colour, and are measured so.
    static bool respondsToAttributedText();
    const std::optional<NSAttributedString>& attributedText() const { return attributedText_; }
    virtual void setAttributedText(const NSAttributedString& text);
    const UIFont& font() const { return font_; }
    virtual void setFont(const UIFont& font);
    const UIColor& textColor() const { return textColor_; }
    virtual void setTextColor(const UIColor& color);
    NSTextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(NSTextAlignment alignment);
    // 1 by default; 0 for as many lines as the text needs.
    int numberOfLines() const { return numberOfLines_; }
    void setNumberOfLines(int lines);
    NSLineBreakMode lineBreakMode() const { return lineBreakMode_; }
    void setLineBreakMode(NSLineBreakMode mode);
    const std::optional<UIColor>& shadowColor() const { return shadowColor_; }
    void setShadowColor(std::optional<UIColor> color);
    CGSize shadowOffset() const { return shadowOffset_; }
    void setShadowOffset(CGSize offset);
    const std::optional<UIColor>& highlightedTextColor() const { return highlightedTextColor_; }
    void setHighlightedTextColor(std::optional<UIColor> color);
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool highlighted);
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled);
    // Shrinking a one-line text to the width, down to the factor of the
    // font's size.
    bool adjustsFontSizeToFitWidth() const { return adjustsFontSizeToFitWidth_; }
    void setAdjustsFontSizeToFitWidth(bool adjusts);
    CGFloat minimumScaleFactor() const { return minimumScaleFactor_; }
    void setMinimumScaleFactor(CGFloat factor);
    // The older systems' form of the same limit, in points; when set (above
    // 0) it wins over the factor.
    CGFloat minimumFontSize() const { return minimumFontSize_; }
    void setMinimumFontSize(CGFloat size);

    // Where the text goes within the bounds when limited to that many lines
    // (0: any): its size at the bounds' width, at the bounds' origin.
    virtual CGRect textRectForBounds(CGRect bounds, int numberOfLines) const;
    // Draws the text into the rectangle (centred vertically in it).
    virtual void drawTextInRect(CGRect rect);
    CGSize sizeThatFits(CGSize size) const override;
    void drawRect(CGRect rect) override;
    std::string accessibilityLabel() const override;

protected:
    // The font in force at a width (shrunk to fit when asked).
    UIFont fittedFont(CGFloat width) const;

private:
    void textChanged();
    NSStringDrawing::SWTextStyle styleFor(const UIFont& font, int numberOfLines, bool withColors = true) const;
    std::string text_;
    std::optional<NSAttributedString> attributedText_;
    UIFont font_ = UIFont::systemFontOfSize(17);
    UIColor textColor_ = UIColor::blackColor();
    NSTextAlignment alignment_ = NSTextAlignmentNatural;
    int numberOfLines_ = 1;
    NSLineBreakMode lineBreakMode_ = NSLineBreakByTruncatingTail;
    std::optional<UIColor> shadowColor_;
    CGSize shadowOffset_{0, -1};
    std::optional<UIColor> highlightedTextColor_;
    bool highlighted_ = false;
    bool enabled_ = true;
    bool adjustsFontSizeToFitWidth_ = false;
    CGFloat minimumScaleFactor_ = 0;
    CGFloat minimumFontSize_ = 0;
};
