// A theme's information file as the theming engine reads it from a folder
// the mobile user writes, and the colour scheme built from it. Whatever the
// file says, a dictionary gives a scheme whose style values are the
// platform's own enumeration values, and a colour text is taken only when it
// is "#" and 6 or 8 more characters.
#include <cstdint>
#include <string>

#include "Categories/UIColor+Additions.h"
#include "Foundation/NSFoundationVersion.h"
#include "Foundation/NSString.h"
#include "FuzzSupport.h"
#include "View/Theming/SWTheme.h"

namespace {

// Words the generated property list can draw on: the keys the theme reads, colour texts that are
// well formed, too short, bare, or end in multi-byte sequences, and small numbers for the style
// keys.
const std::vector<std::string>& vocabulary() {
    static const std::vector<std::string> words = {
        "general.tintColor", "general.inactiveColor", "general.textColor", "bar.tintColor", "bar.textColor",
        "table.backgroundColor", "table.cell.selectionColor", "table.cell.separatorColor",
        "textView.primaryHighlightColor", "activityIndicator.color", "progressView.trackColor",
        "general.userInterfaceStyle", "general.keyboardStyle", "bar.translucent", "bar.style",
        "general.statusBarStyle", "cleanup.statusBarStyle", "scrollView.indicatorStyle",
        "general.fullScreenPresenter.style", "cleanup.fullScreenPresenter.style", "#FFFFFF", "#80FF0000",
        "#12345\xC3\xA9", "#1234\xF0\x9F\x98\x80", "#FFF", "#", "0", "1", "2"};
    return words;
}

// Linear scan over a short list: true only when value equals one of the allowed values, so an
// empty list always gives false.
bool oneOf(NSInteger value, std::initializer_list<NSInteger> allowed) {
    for (NSInteger each : allowed)
        if (value == each) return true;
    return false;
}

}  // namespace

// Runs once before any input and pins the reported Foundation version, so every input takes that
// version's code paths and runs can be compared.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    SWSetFoundationVersionNumberForTesting(kSWFoundationVersion_iOS_13_0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    // Each input overwrites the same scratch Info.plist in the folder of the theme named "Fuzzed",
    // and the SWTheme below is pointed at that name and path.
    std::string path = SWFuzz::writeScratchFile("Themes/Fuzzed/Info.plist", SWFuzz::plistBytes(bytes, size, vocabulary()));
    SWTheme theme("Fuzzed", path);
    auto scheme = theme.loadColorScheme();
    // The scheme exists exactly when the info file was read: a file that gives no info must give
    // no scheme, and readable info must always give one.
    SW_FUZZ_CHECK(theme.info().has_value() == (scheme != nullptr));
    if (!scheme) return 0;
    // Each style getter must return one of its two enumeration values, whatever number or type the
    // file gave for that key.
    SW_FUZZ_CHECK(oneOf(scheme->generalUserInterfaceStyle(), {SWUserInterfaceStyleLight, SWUserInterfaceStyleDark}));
    SW_FUZZ_CHECK(oneOf(scheme->generalKeyboardStyle(), {SWKeyboardAppearanceDark, SWKeyboardAppearanceLight}));
    SW_FUZZ_CHECK(oneOf(scheme->barStyle(), {SWBarStyleDefault, SWBarStyleBlack}));
    SW_FUZZ_CHECK(oneOf(scheme->generalStatusBarStyle(), {SWStatusBarStyleLightContent, SWStatusBarStyleDarkContent}));
    SW_FUZZ_CHECK(oneOf(scheme->cleanupStatusBarStyle(), {SWStatusBarStyleLightContent, SWStatusBarStyleDarkContent}));
    SW_FUZZ_CHECK(oneOf(scheme->scrollViewIndicatorStyle(),
                        {SWScrollViewIndicatorStyleBlack, SWScrollViewIndicatorStyleWhite}));
    SW_FUZZ_CHECK(oneOf(scheme->generalFullScreenPresenterStyle(),
                        {SWFullScreenPresenterStyleDark, SWFullScreenPresenterStyleLight}));
    SW_FUZZ_CHECK(oneOf(scheme->cleanupFullScreenPresenterStyle(),
                        {SWFullScreenPresenterStyleDark, SWFullScreenPresenterStyleLight}));
    // Second pass over the raw info, strings only: any text the colour parser accepts must begin
    // with "#" and be 7 or 9 long.
    for (const auto& [key, value] : *theme.info()) {
        if (!value.isString()) continue;
        const std::string& text = value.stringValue();
        if (UIColorAdditions::colorWithHexString(text)) {
            // 7 or 9 is "#" plus 6 or 8 more; the length comes from NSString::length, not from the
            // byte size of text.
            NSUInteger length = NSString::length(text);
            SW_FUZZ_CHECK(text[0] == '#' && (length == 7 || length == 9), text);
        }
    }
    return 0;
}
