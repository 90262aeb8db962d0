#pragma once
// A theme installed over a window for the length of a scope, as the
// application installs the chosen one at launch: the theming engine applies
// it (the colour scheme, the appearance proxies, the window's views added
// again). Leaving the scope brings back the colour scheme and the status-bar
// style that were in place and forgets the proxies.

#include <memory>
#include <optional>
#include <string>

#include "Model/NSUserDefaults+SWPreferences.h"
#include "UIKit/UIAppearance.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIWindow.h"
#include "View/Theming/SWThemingEngine.h"
#include "View/Theming/UIColor+SWColorScheme.h"

namespace SWTest {

// The themes screens are checked under: the light default and a dark one.
inline const char* const kInstalledThemes[] = {"Default (light)", "Default (dark)"};

class InstalledTheme : public SWUserInterfaceSettings {
public:
    InstalledTheme(std::shared_ptr<UIWindow> window, const std::string& name) : engine_(std::move(window), *this) {
        engine_.setCurrentTheme(name);
    }
    ~InstalledTheme() override {
        UIAppearanceRegistry::resetForTesting();
        UIColorSWColorScheme::setSW_colorScheme(scheme_);
        UIApplication::sharedApplication().setStatusBarStyle(statusBarStyle_);
    }
    InstalledTheme(const InstalledTheme&) = delete;
    InstalledTheme& operator=(const InstalledTheme&) = delete;

    // Applies the theme again: every view of the window takes the proxies anew.
    void applyAgain() { engine_.applyCurrentTheme(); }

    std::optional<std::string> theme() const override { return stored_; }
    void setTheme(const std::optional<std::string>& theme) override { stored_ = theme; }

private:
    std::shared_ptr<SWColorScheme> scheme_ = UIColorSWColorScheme::SW_colorScheme();
    UIStatusBarStyle statusBarStyle_ = UIApplication::sharedApplication().statusBarStyle();
    std::optional<std::string> stored_;
    SWThemingEngine engine_;
};

}  // namespace SWTest
