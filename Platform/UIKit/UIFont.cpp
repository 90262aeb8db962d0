#include "UIKit/UIFont.h"

#include "Foundation/NSFoundationVersion.h"
#include "UIKit/NSStringDrawing.h"

bool UIFont::respondsToFontDescriptor() { return NSFoundationVersionNumber() >= kSWFoundationVersion_iOS_7_0; }

UIFont UIFont::systemFontOfSize(CGFloat fontSize, UIFontWeight weight) {
    const char* name = weight >= UIFontWeightSemibold ? ".SFUIText-Bold"
                       : weight <= UIFontWeightLight  ? ".SFUIText-Light"
                                                      : ".SFUIText";
    return UIFont(fontSize, weight, name);
}

UIFont UIFont::fontWithName(const std::string& name, CGFloat fontSize) {
    auto endsWith = [&](const char* suffix) { return name.ends_with(suffix); };
    UIFontWeight weight = UIFontWeightRegular;
    if (endsWith("-Bold") || endsWith("-Semibold") || endsWith("-Heavy") || endsWith("-Black")) weight = UIFontWeightBold;
    if (endsWith("-Light") || endsWith("-Thin") || endsWith("-UltraLight")) weight = UIFontWeightLight;
    return UIFont(fontSize, weight, name);
}

bool UIFont::isMonospaced() const {
    // "Courier", "Courier-Bold", "Courier New", "CourierNewPSMT",
    // "CourierNewPS-BoldMT", "Menlo", "Menlo-Regular", ...
    return name_.starts_with("Courier") || name_.starts_with("Menlo");
}

CGFloat UIFont::lineHeight() const { return NSStringDrawing::fontMetrics(*this).lineHeight; }

CGFloat UIFont::ascender() const { return NSStringDrawing::fontMetrics(*this).ascent; }

CGFloat UIFont::descender() const { return -NSStringDrawing::fontMetrics(*this).descent; }
