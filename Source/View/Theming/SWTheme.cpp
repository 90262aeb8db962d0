#include "View/Theming/SWTheme.h"

#include <cmath>
#include <limits>

#include "Categories/UIColor+Additions.h"
#include "Foundation/NSFoundationVersion.h"
#include "Foundation/NSStringCompare.h"
#include "Foundation/SWFileRead.h"
#include "Foundation/SWSafePath.h"

namespace {

using ColorSetter = void (SWColorScheme::*)(SWColorScheme::Color);

struct ColorKey {
    const char* key;
    ColorSetter setter;
};

// The colour keys in the order they are read.
constexpr ColorKey kColorKeys[] = {
    {"general.tintColor", &SWColorScheme::setGeneralTintColor},
    {"general.inactiveColor", &SWColorScheme::setGeneralInactiveColor},
    {"general.warningColor", &SWColorScheme::setGeneralWarningColor},
    {"general.errorColor", &SWColorScheme::setGeneralErrorColor},
    {"general.textColor", &SWColorScheme::setGeneralTextColor},
    {"bar.tintColor", &SWColorScheme::setBarTintColor},
    {"bar.textColor", &SWColorScheme::setBarTextColor},
    {"table.backgroundColor", &SWColorScheme::setTableBackgroundColor},
    {"table.cell.backgroundColor", &SWColorScheme::setTableCellBackgroundColor},
    {"table.cell.separatorColor", &SWColorScheme::setTableCellSeparatorColor},
    {"table.cell.selectionColor", &SWColorScheme::setTableCellSelectionColor},
    {"table.headerFooterLabel.color", &SWColorScheme::setTableHeaderFooterLabelColor},
    {"table.headerFooterLabel.shadowColor", &SWColorScheme::setTableHeaderFooterLabelShadowColor},
    {"table.index.backgroundColor", &SWColorScheme::setTableIndexBackgroundColor},
    {"cleanup.progress.fillColor", &SWColorScheme::setCleanupProgressFillColor},
    {"cleanup.progress.trackColor", &SWColorScheme::setCleanupProgressTrackColor},
    {"cleanup.progress.labelColor", &SWColorScheme::setCleanupProgressLabelColor},
    {"cleanup.progress.labelShadowColor", &SWColorScheme::setCleanupProgressLabelShadowColor},
    {"cleanup.label.color", &SWColorScheme::setCleanupLabelColor},
    {"cleanup.label.shadowColor", &SWColorScheme::setCleanupLabelShadowColor},
    {"textView.backgroundColor", &SWColorScheme::setTextViewBackgroundColor},
    {"textView.textColor", &SWColorScheme::setTextViewTextColor},
    {"textView.primaryHighlightColor", &SWColorScheme::setTextViewPrimaryHighlightColor},
    {"textView.secondaryHighlightColor", &SWColorScheme::setTextViewSecondaryHighlightColor},
    {"activityIndicator.color", &SWColorScheme::setActivityIndicatorColor},
    {"progressView.trackColor", &SWColorScheme::setProgressViewTrackColor},
};

// The number under the key; nothing when the key is missing or holds
// anything but a number.
std::optional<double> numberForKey(const PlistValue::Dictionary& info, const char* key) {
    auto it = info.find(key);
    if (it == info.end() || !it->second.isNumber()) return std::nullopt;
    if (it->second.isInteger()) return static_cast<double>(it->second.integerValue());
    return it->second.numberValue();
}

// A flag is a number whose integer value is not 0: 0.5 counts as 0.
std::optional<bool> flagForKey(const PlistValue::Dictionary& info, const char* key) {
    auto it = info.find(key);
    if (it == info.end() || !it->second.isNumber()) return std::nullopt;
    if (it->second.isInteger()) return it->second.integerValue() != 0;
    auto number = it->second.numberValue();
    return number && !std::isnan(*number) && std::trunc(*number) != 0;
}

PlistValue::Dictionary builtInInfo(std::initializer_list<std::pair<const char*, PlistValue>> pairs) {
    PlistValue::Dictionary info;
    for (const auto& [key, value] : pairs) info.emplace(key, value);
    return info;
}

}  // namespace

SWTheme::SWTheme(std::string name, std::optional<PlistValue::Dictionary> info)
    : name_(std::move(name)), info_(std::move(info)) {}

SWTheme::SWTheme(std::string name, const std::string& infoPath) : name_(std::move(name)) {
    if (auto bytes = readInfoFile(infoPath)) info_ = parseInfo(*bytes);
}

std::optional<std::string> SWTheme::readInfoFile(const std::string& infoPath) {
    // The folders on the way are reached through no link but root's; the
    // file itself must be a regular file (a FIFO cannot hold the open) that
    // is no larger than any theme needs.
    std::string name;
    SWFileDescriptor folder = SWSafePath::openParent(infoPath, name);
    if (!folder) return std::nullopt;
    SWFileDescriptor file = SWOpenRegularFileAt(folder.get(), name.c_str());
    if (!file) return std::nullopt;
    return SWReadOpenRegularFile(file.get(), kSWThemeInfoMaximumBytes);
}

std::optional<PlistValue::Dictionary> SWTheme::parseInfo(const std::string& bytes) {
    auto value = PlistValue::parse(bytes);
    if (!value || !value->isDictionary()) return std::nullopt;
    return std::move(value->dictionaryValue());
}

std::shared_ptr<SWTheme> SWTheme::copyWithName(const std::string& name) const {
    return std::make_shared<SWTheme>(name, info_);
}

int SWTheme::compare(const SWTheme& other) const {
    return NSStringCompare::compare(name_, other.name_, NSStringCompare::None);
}

std::shared_ptr<SWColorScheme> SWTheme::colorScheme() const {
    if (!colorSchemeLoaded_) {
        colorScheme_ = loadColorScheme();
        colorSchemeLoaded_ = true;
    }
    return colorScheme_;
}

std::shared_ptr<SWColorScheme> SWTheme::loadColorScheme() const { return loadColorScheme(SWCurrentBuildProfile()); }

std::shared_ptr<SWColorScheme> SWTheme::loadColorScheme(const SWBuildProfile& build) const {
    if (!info_) return nullptr;
    const PlistValue::Dictionary& info = *info_;
    auto scheme = std::make_shared<SWColorScheme>(build);

    for (const ColorKey& entry : kColorKeys) {
        std::optional<UIColor> color;
        auto it = info.find(entry.key);
        if (it != info.end() && it->second.isString()) color = UIColorAdditions::colorWithHexString(it->second.stringValue());
        ((*scheme).*entry.setter)(color);
    }

    const bool flatDesign = NSFoundationVersionNumber() >= kSWFoundationVersion_iOS_7_0;
    const bool light = flagForKey(info, "general.userInterfaceStyle").value_or(flatDesign);
    scheme->applyGeneralUserInterfaceStyle(light);
    scheme->applyGeneralKeyboardStyle(flagForKey(info, "general.keyboardStyle").value_or(light));
    if (auto translucent = numberForKey(info, "bar.translucent")) {
        // The number's boolean value: any number but 0 (2 as well).
        scheme->setBarIsTranslucent(*translucent != 0);
    }
    scheme->applyBarStyle(flagForKey(info, "bar.style").value_or(light));
    scheme->applyGeneralStatusBarStyle(flagForKey(info, "general.statusBarStyle").value_or(!light));
    scheme->applyCleanupStatusBarStyle(flagForKey(info, "cleanup.statusBarStyle").value_or(flatDesign));
    scheme->applyScrollViewIndicatorStyle(flagForKey(info, "scrollView.indicatorStyle").value_or(!light));
    scheme->setGeneralFullScreenPresenterStyle(
        flagForKey(info, "general.fullScreenPresenter.style").value_or(light) ? SWFullScreenPresenterStyleLight
                                                                             : SWFullScreenPresenterStyleDark);
    scheme->setCleanupFullScreenPresenterStyle(
        flagForKey(info, "cleanup.fullScreenPresenter.style").value_or(false) ? SWFullScreenPresenterStyleLight
                                                                             : SWFullScreenPresenterStyleDark);
    return scheme;
}

std::shared_ptr<SWTheme> SWTheme::defaultLightTheme() {
    static auto* theme = new std::shared_ptr<SWTheme>(std::make_shared<SWTheme>(
        "Default (light)", builtInInfo({
                               {"general.userInterfaceStyle", 1},
                               {"general.textColor", "#000000"},
                               {"activityIndicator.color", "#000000"},
                               {"table.backgroundColor", "#F2F2F6"},
                               {"table.cell.backgroundColor", "#FAFAFF"},
                               {"table.cell.selectionColor", "#10000000"},
                               {"table.cell.separatorColor", "#30000000"},
                               {"table.headerFooterLabel.color", "#4C566C"},
                               {"table.headerFooterLabel.shadowColor", "#00000000"},
                               {"table.index.backgroundColor", "#80FFFFFF"},
                               {"textView.backgroundColor", "#FAFAFF"},
                               {"textView.primaryHighlightColor", "#96C8FF"},
                               {"textView.secondaryHighlightColor", "#D5E9FF"},
                               {"textView.textColor", "#000000"},
                           })));
    return *theme;
}

std::shared_ptr<SWTheme> SWTheme::defaultDarkTheme() {
    static auto* theme = new std::shared_ptr<SWTheme>(std::make_shared<SWTheme>(
        "Default (dark)", builtInInfo({
                              {"general.userInterfaceStyle", 0},
                              {"general.textColor", "#FFFFFF"},
                              {"activityIndicator.color", "#FFFFFF"},
                              {"progressView.trackColor", "#25FFFFFF"},
                              {"table.backgroundColor", "#202020"},
                              {"table.cell.backgroundColor", "#0AFFFFFF"},
                              {"table.cell.selectionColor", "#18FFFFFF"},
                              {"table.cell.separatorColor", "#25FFFFFF"},
                              {"table.headerFooterLabel.color", "#FFFFFF"},
                              {"table.headerFooterLabel.shadowColor", "#00000000"},
                              {"table.index.backgroundColor", "#80000000"},
                              {"textView.backgroundColor", "#202020"},
                              {"textView.primaryHighlightColor", "#4887B4"},
                              {"textView.secondaryHighlightColor", "#284B64"},
                              {"textView.textColor", "#FFFFFF"},
                          })));
    return *theme;
}

std::shared_ptr<SWTheme> SWTheme::oledDarkTheme() {
    static auto* theme = new std::shared_ptr<SWTheme>(std::make_shared<SWTheme>(
        "Default (black)", builtInInfo({
                               {"general.userInterfaceStyle", 0},
                               {"bar.translucent", false},
                               {"bar.tintColor", "#000000"},
                               {"general.textColor", "#FFFFFF"},
                               {"activityIndicator.color", "#FFFFFF"},
                               {"progressView.trackColor", "#28FFFFFF"},
                               {"table.backgroundColor", "#000000"},
                               {"table.cell.backgroundColor", "#000000"},
                               {"table.cell.selectionColor", "#1BFFFFFF"},
                               {"table.cell.separatorColor", "#28FFFFFF"},
                               {"table.headerFooterLabel.color", "#FFFFFF"},
                               {"table.headerFooterLabel.shadowColor", "#00000000"},
                               {"table.index.backgroundColor", "#80000000"},
                               {"textView.backgroundColor", "#000000"},
                               {"textView.primaryHighlightColor", "#4887B4"},
                               {"textView.secondaryHighlightColor", "#284B64"},
                               {"textView.textColor", "#FFFFFF"},
                           })));
    return *theme;
}
