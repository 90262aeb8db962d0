#include "Categories/UIImage+AppIcons.h"

#include "Categories/UIImage+Tools.h"
#include "Foundation/NSFoundationVersion.h"
#include "UIKit/UIApplicationIcons.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIScreen.h"

namespace UIImageAppIcons {

namespace {

using IconCall = std::shared_ptr<UIImage> (*)(const std::string& bundleIdentifier, CGFloat scale);

// The system's private icon call, in whichever form it offers; the older
// form is preferred.
IconCall lookUpIconCall() {
    if (UIImage::respondsToSelector(kSWApplicationIconSelector)) {
        return [](const std::string& bundleIdentifier, CGFloat scale) {
            return UIImage::_applicationIconImageForBundleIdentifier(bundleIdentifier, kSWApplicationIconFormatSmall,
                                                                     scale);
        };
    }
    if (UIImage::respondsToSelector(kSWApplicationIconRoleSelector)) {
        return [](const std::string& bundleIdentifier, CGFloat scale) {
            return UIImage::_applicationIconImageForBundleIdentifier(bundleIdentifier, std::nullopt,
                                                                     kSWApplicationIconFormatSmall, scale);
        };
    }
    return nullptr;
}

}  // namespace

std::shared_ptr<UIImage> appIconForBundleIdentifier(const std::string& bundleIdentifier) {
    static const IconCall call = lookUpIconCall();
    if (!call) return nullptr;
    return call(bundleIdentifier, UIScreen::mainScreen().scale());
}

std::shared_ptr<UIImage> placeholderAppIcon() {
    // Never destroyed: a background icon check may still ask for it while the
    // process runs its static destructors on exit.
    static const auto* placeholder = new std::shared_ptr<UIImage>([] {
        if (auto icon = appIconForBundleIdentifier("com.apple.WebSheet")) return icon;
        // The corners of a small system icon: rounder from iOS 7.
        CGFloat radius = NSFoundationVersionNumber() < kSWFoundationVersion_iOS_7_0 ? 4.53125 : 6.525;
        return UIImageTools::resize(UIImage::imageNamed("PlaceholderIcon"), CGSizeMake(29, 29), radius, 0.5,
                                    UIColor::colorWithWhite(0, 0.2));
    }());
    return *placeholder;
}

}  // namespace UIImageAppIcons
