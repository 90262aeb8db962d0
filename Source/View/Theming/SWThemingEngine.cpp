#include "View/Theming/SWThemingEngine.h"

#include <algorithm>

#include "Categories/UITextField+SWTheming.h"
#include "Categories/UITextView+SWTheming.h"
#include "Categories/UIView+SWCompatibility.h"
#include "Foundation/NSBundle.h"
#include "Foundation/NSFoundationVersion.h"
#include "Foundation/NSString.h"
#include "Foundation/SWDirectoryWalker.h"
#include "Foundation/SWFileRead.h"
#include "Foundation/SWSafePath.h"
#include "Foundation/SWSmallestNames.h"
#include "Model/NSUserDefaults+SWPreferences.h"
#include "Services/SWConfig.h"
#include "Services/SWLogger.h"
#include "UIKit/UIActivityIndicatorView.h"
#include "UIKit/UIAppearance.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIBarButtonItem.h"
#include "UIKit/UIButton.h"
#include "UIKit/UINavigationBar.h"
#include "UIKit/UIProgressView.h"
#include "UIKit/UIScrollView.h"
#include "UIKit/UISegmentedControl.h"
#include "UIKit/UISwitch.h"
#include "UIKit/UITabBar.h"
#include "UIKit/UITextField.h"
#include "UIKit/UIToolbar.h"
#include "UIKit/UIWindow.h"
#include "View/Presenters/SWFullScreenPresenter.h"
#include "View/Progress/SWDiskUsageView.h"
#include "View/SWPickerField.h"
#include "View/SWSearchView.h"
#include "View/SWTextView.h"
#include "View/Table/SWTableView.h"
#include "View/Table/SWTableViewCell.h"
#include "View/Table/SWTableViewHeaderFooterLabel.h"
#include "View/Theming/UIColor+SWColorScheme.h"

namespace {

constexpr const char* kInfoFileName = "Info.plist";
constexpr const char* kSystemThemesPath = "/Library/Themes";
constexpr const char* kThemeExtension = ".theme";

constexpr unsigned kControlStateNormal = 0;
constexpr unsigned kControlStateDisabled = 2;

// The information file inside the folder open at dirFd, read as another
// user's file; nothing when it is no regular file of a theme's size reached
// through no link but root's, or when it is larger than what is left of the
// budget, which the bytes read are taken from.
std::optional<std::string> readInfoFileAt(int dirFd, size_t& budget) {
    SWFileDescriptor file = SWOpenRegularFileAt(dirFd, kInfoFileName);
    if (!file) return std::nullopt;
    auto bytes = SWReadOpenRegularFile(file.get(), std::min(kSWThemeInfoMaximumBytes, budget));
    if (bytes) budget -= bytes->size();
    return bytes;
}

// The entries of the folder open at fd; none when it cannot be listed.
// A name that is no UTF-8 text names no theme: the device's file systems
// allow none, the settings could not keep it and the picker could not show
// it.
// Only the first kSWThemeFolderMaximumEntries by name are answered, chosen
// while the folder is read, so that no more names than those are ever held
// (the mobile user may make any number); the error log says how many were
// left out.
std::vector<std::string> entriesOf(const SWFileDescriptor& folder, const std::string& path) {
    SWSmallestNames first(kSWThemeFolderMaximumEntries);
    if (!folder || !SWDirectoryListing::forEachEntry(folder.get(), [&](const char* name, unsigned char, ino_t) {
            if (NSString::isValidUTF8(name)) first.offer(name);
        }))
        return {};
    const size_t offered = first.offered();
    std::vector<std::string> names = first.takeSorted();
    if (offered > names.size()) {
        SWLogger::error().logf("Themes: {} of the {} entries of {} were left out; the first {} by name are listed.\n",
                               offered - names.size(), offered, path, kSWThemeFolderMaximumEntries);
    }
    return names;
}

// A single folder name: a bundle identifier with a slash, or "." or "..",
// would lead elsewhere.
bool isPlainName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

// The folders of the application's themes folder holding an information
// file, each named after its folder; of all the files together no more is
// read than the folder's budget (the mobile user may link one large file
// into any number of folders).
void addUserThemes(std::vector<std::shared_ptr<SWTheme>>& themes) {
    SWFileDescriptor folder = SWSafePath::openDirectory(SWConfig::themesDirPath());
    size_t budget = kSWThemeFolderMaximumBytes;
    for (const std::string& name : entriesOf(folder, SWConfig::themesDirPath())) {
        // Opened as a folder, never through a link: a link to a folder is
        // not a theme.
        SWFileDescriptor theme = SWSafePath::openChildDirectory(folder.get(), name.c_str());
        if (!theme) continue;
        auto bytes = readInfoFileAt(theme.get(), budget);
        if (!bytes) continue;
        themes.push_back(std::make_shared<SWTheme>(name, SWTheme::parseInfo(*bytes)));
    }
}

// The "NAME.theme" folders of the device's theming add-ons that hold an
// information file for this application, each named NAME.
void addSystemThemes(std::vector<std::shared_ptr<SWTheme>>& themes) {
    std::optional<std::string> bundleIdentifier = NSBundle::mainBundle().bundleIdentifier();
    if (!bundleIdentifier || !isPlainName(*bundleIdentifier)) return;
    const size_t extensionLength = std::char_traits<char>::length(kThemeExtension);
    SWFileDescriptor folder = SWSafePath::openDirectory(kSystemThemesPath);
    size_t budget = kSWThemeFolderMaximumBytes;
    for (const std::string& name : entriesOf(folder, kSystemThemesPath)) {
        if (name.size() < extensionLength || name.compare(name.size() - extensionLength, extensionLength, kThemeExtension) != 0)
            continue;
        // "Bundles/<identifier>/Info.plist", each folder on the way opened
        // through no link: the identifier is a folder name, never a pattern.
        SWFileDescriptor theme = SWSafePath::openChildDirectory(folder.get(), name.c_str());
        if (!theme) continue;
        SWFileDescriptor bundles = SWSafePath::openChildDirectory(theme.get(), "Bundles");
        if (!bundles) continue;
        SWFileDescriptor bundle = SWSafePath::openChildDirectory(bundles.get(), bundleIdentifier->c_str());
        if (!bundle) continue;
        auto bytes = readInfoFileAt(bundle.get(), budget);
        if (!bytes) continue;
        themes.push_back(std::make_shared<SWTheme>(name.substr(0, name.size() - extensionLength), SWTheme::parseInfo(*bytes)));
    }
}

template <class V>
UIAppearanceProxy<V> appearance() {
    return UIAppearanceProxy<V>::appearance();
}

template <class V, class Container>
UIAppearanceProxy<V> appearanceIn() {
    return UIViewSWCompatibility::appearanceWhenContainedInInstancesOfClasses<V>({UIViewClass::of<Container>()});
}

}  // namespace

SWThemingEngine::SWThemingEngine(std::shared_ptr<UIWindow> window, SWUserInterfaceSettings& settings)
    : SWThemingEngine(std::move(window), settings, SWCurrentBuildProfile()) {}

SWThemingEngine::SWThemingEngine(std::shared_ptr<UIWindow> window, SWUserInterfaceSettings& settings,
                                 const SWBuildProfile& build)
    : window_(std::move(window)), settings_(settings), build_(build) {}

const std::vector<std::shared_ptr<SWTheme>>& SWThemingEngine::themes() {
    if (!themesLoaded_) {
        themes_ = loadThemes();
        themeNames_.clear();
        for (const auto& theme : themes_) themeNames_.push_back(theme->name());
        themesLoaded_ = true;
    }
    return themes_;
}

const std::vector<std::string>& SWThemingEngine::themeNames() {
    themes();
    return themeNames_;
}

std::vector<std::shared_ptr<SWTheme>> SWThemingEngine::loadThemes() const {
    std::vector<std::shared_ptr<SWTheme>> themes;
    addUserThemes(themes);
    addSystemThemes(themes);
    // Stable, so that equal names keep the order they were found in and the
    // first of them is the one found by name.
    std::stable_sort(themes.begin(), themes.end(),
                     [](const auto& a, const auto& b) { return a->compare(*b) < 0; });
    themes.insert(themes.begin(), SWTheme::oledDarkTheme());
    themes.insert(themes.begin(), SWTheme::defaultDarkTheme());
    themes.insert(themes.begin(), SWTheme::defaultLightTheme());
    if (NSFoundationVersionNumber() >= kSWFoundationVersion_iOS_13_0 && !build_.endsBefore(kSWFoundationVersion_iOS_8_0)) {
        const bool dark = window_ && window_->traitCollection().userInterfaceStyle == UIUserInterfaceStyleDark;
        auto base = dark ? SWTheme::defaultDarkTheme() : SWTheme::defaultLightTheme();
        themes.insert(themes.begin(), base->copyWithName("Default"));
    }
    return themes;
}

std::shared_ptr<SWTheme> SWThemingEngine::themeWithName(const std::string& name) {
    for (const auto& theme : themes()) {
        if (theme->name() == name) return theme;
    }
    return nullptr;
}

std::string SWThemingEngine::currentTheme() {
    const auto& names = themeNames();
    if (auto stored = settings_.theme()) {
        if (std::find(names.begin(), names.end(), *stored) != names.end()) return *stored;
    }
    return names.front();
}

void SWThemingEngine::setCurrentTheme(const std::string& name) {
    std::optional<std::string> stored = settings_.theme();
    settings_.setTheme(name);
    if (!stored || *stored != name) applyCurrentTheme();
}

void SWThemingEngine::applyCurrentTheme() {
    std::shared_ptr<SWTheme> theme = themeWithName(currentTheme());
    applyColorScheme(theme ? theme->colorScheme() : nullptr);
    if (!window_) return;
    // Added again, the views take the new appearance values.
    std::vector<std::shared_ptr<UIView>> subviews = window_->subviews();
    for (const auto& view : subviews) {
        view->removeFromSuperview();
        window_->addSubview(view);
    }
}

void SWThemingEngine::applyColorScheme(std::shared_ptr<SWColorScheme> scheme) {
    const double version = NSFoundationVersionNumber();
    if (version < kSWFoundationVersion_iOS_5_0) return;
    const bool flatDesign = version >= kSWFoundationVersion_iOS_7_0;
    // A theme without a scheme (its file held no dictionary) looks like the
    // default one: an empty scheme would take every colour away.
    if (!scheme) scheme = std::make_shared<SWColorScheme>(build_);
    const SWColorScheme& s = *scheme;

    UIColorSWColorScheme::setSW_colorScheme(scheme);
    SWFullScreenPresenter::setSW_colorScheme(scheme);

    if (window_ && !build_.endsBefore(kSWFoundationVersion_iOS_8_0) && UIView::respondsToSetOverrideUserInterfaceStyle()) {
        window_->setOverrideUserInterfaceStyle(static_cast<UIUserInterfaceStyle>(s.generalUserInterfaceStyle()));
    }

    if (flatDesign) {
        appearance<UITextField>().set(&UITextInputTraits::setKeyboardAppearance,
                                      static_cast<UIKeyboardAppearance>(s.generalKeyboardStyle()));
    }

    // Tint.
    const UIColor tint = s.generalTintColor();
    if (window_ && flatDesign) window_->setTintColor(tint);
    if (flatDesign) {
        appearance<UITabBar>().set(&UIView::setTintColor, std::optional<UIColor>(tint));
        UIBarButtonItem::setAppearanceTitleTextColor(tint, kControlStateNormal);
    } else if (build_.endsBefore(kSWFoundationVersion_iOS_8_0)) {
        appearance<UITabBar>().set(&UITabBar::setSelectedImageTintColor, std::optional<UIColor>(tint));
    }
    if (UIBarButtonItem::respondsToSetTintColor()) UIBarButtonItem::setAppearanceTintColor(tint);
    appearance<UIButton>().set(&UIView::setTintColor, std::optional<UIColor>(tint));
    appearance<UISegmentedControl>().set(&UIView::setTintColor, std::optional<UIColor>(tint));
    appearance<UIProgressView>().set(&UIProgressView::setProgressTintColor, std::optional<UIColor>(tint));
    appearance<UISwitch>().set(&UISwitch::setOnTintColor, std::optional<UIColor>(tint));
    appearance<SWDiskUsageView>().set(&SWDiskUsageView::setProgressTintColor, std::optional<UIColor>(tint));

    // Text.
    const UIColor text = s.generalTextColor();
    appearance<SWTableViewCell>().set(&SWTableViewCell::setThemeTextColor, text);
    appearanceIn<UITextField, SWTableViewCell>().set(&UITextFieldSWTheming::setThemeTextColor, text);
    if (flatDesign) appearanceIn<UITextField, SWSearchView>().set(&UITextFieldSWTheming::setThemeTextColor, text);
    appearance<SWDiskUsageView>().set(&SWDiskUsageView::setTextColor, text);

    // Inactive.
    const UIColor inactive = s.generalInactiveColor();
    appearance<SWTableViewCell>().set(&SWTableViewCell::setThemeDetailTextColor, inactive);
    appearance<SWPickerField>().set(&SWPickerField::setTextColor, inactive);
    if (flatDesign) UIBarButtonItem::setAppearanceTitleTextColor(inactive, kControlStateDisabled);
    appearanceIn<UITextField, SWTableViewCell>().set(&UITextFieldSWTheming::setThemePlaceholderColor, inactive);
    appearanceIn<UITextField, SWSearchView>().set(&UITextFieldSWTheming::setThemePlaceholderColor, inactive);

    // Warning and error.
    appearance<SWDiskUsageView>().set(&SWDiskUsageView::setAlmostFullTintColor, std::optional<UIColor>(s.generalWarningColor()));
    appearance<SWDiskUsageView>().set(&SWDiskUsageView::setFullTintColor, std::optional<UIColor>(s.generalErrorColor()));

    // Bars.
    if (version >= kSWFoundationVersion_iOS_8_0) {
        appearance<UINavigationBar>().set(&UINavigationBar::setTranslucent, s.barIsTranslucent());
        appearance<UITabBar>().set(&UITabBar::setTranslucent, s.barIsTranslucent());
        appearance<UIToolbar>().set(&UIToolbar::setTranslucent, s.barIsTranslucent());
    }
    if (flatDesign) {
        const auto barStyle = static_cast<UIBarStyle>(s.barStyle());
        appearance<UINavigationBar>().set(&UINavigationBar::setBarStyle, barStyle);
        appearance<UITabBar>().set(&UITabBar::setBarStyle, barStyle);
        appearance<UIToolbar>().set(&UIToolbar::setBarStyle, barStyle);
        appearance<UINavigationBar>().set(&UINavigationBar::setBarTintColor, s.barTintColor());
        appearance<UITabBar>().set(&UITabBar::setBarTintColor, s.barTintColor());
        appearance<UIToolbar>().set(&UIToolbar::setBarTintColor, s.barTintColor());
        appearance<UINavigationBar>().set(&UINavigationBar::setTitleTextColor, s.barTextColor());
    }

    // Tables.
    const UIColor tableBackground = s.tableBackgroundColor();
    if (window_) window_->setBackgroundColor(flatDesign ? tableBackground : UIColor::blackColor());
    appearance<SWTableView>().set(&UIView::setBackgroundColor, std::optional<UIColor>(tableBackground));
    appearance<SWTableView>().set(&SWTableView::setThemeBackgroundColor, std::optional<UIColor>(tableBackground));
    appearance<SWTableView>().set(&UITableView::setSeparatorColor, s.tableCellSeparatorColor());
    appearance<SWTableView>().set(&SWTableView::setThemeIndexBackgroundColor,
                                  std::optional<UIColor>(s.tableIndexBackgroundColor()));
    appearance<SWTableViewHeaderFooterLabel>().set(&SWTableViewHeaderFooterLabel::setThemeTextColor,
                                                   s.tableHeaderFooterLabelColor());
    appearance<SWTableViewHeaderFooterLabel>().set(&SWTableViewHeaderFooterLabel::setThemeShadowColor,
                                                   std::optional<UIColor>(s.tableHeaderFooterLabelShadowColor()));
    appearance<SWTableViewCell>().set(&SWTableViewCell::setThemeBackgroundColor,
                                      std::optional<UIColor>(s.tableCellBackgroundColor()));
    // Set also when the theme leaves it out, so the previous theme's colour
    // does not stay: nothing is the platform's own selection.
    if (flatDesign) appearance<SWTableViewCell>().set(&SWTableViewCell::setThemeSelectionColor, s.tableCellSelectionColor());

    // Text views.
    appearance<SWTextView>().set(&UITextViewSWTheming::setThemeBackgroundColor,
                                 std::optional<UIColor>(s.textViewBackgroundColor()));
    appearance<SWTextView>().set(&UITextViewSWTheming::setThemeTextColor, s.textViewTextColor());
    appearance<SWTextView>().set(&SWTextView::setPrimaryHighlightColor, s.textViewPrimaryHighlightColor());
    appearance<SWTextView>().set(&SWTextView::setSecondaryHighlightColor, s.textViewSecondaryHighlightColor());

    // Activity indicators and progress tracks; nothing (the platform's own
    // look) when the theme leaves them out, for the same reason.
    appearance<UIActivityIndicatorView>().set(&UIActivityIndicatorView::setColor, s.activityIndicatorColor());
    appearance<UIProgressView>().set(&UIProgressView::setTrackTintColor, s.progressViewTrackColor());

    appearance<UIScrollView>().set(&UIScrollView::setIndicatorStyle,
                                   static_cast<UIScrollViewIndicatorStyle>(s.scrollViewIndicatorStyle()));

    UIApplication::sharedApplication().setStatusBarStyle(static_cast<UIStatusBarStyle>(s.generalStatusBarStyle()), true);
}
