#include "UIKit/UIApplicationIcons.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <set>
#include <string_view>
#include <vector>

#include "CoreGraphics/CGContext.h"
#include "CoreGraphics/CGImageSource.h"
#include "CoreGraphics/SWImageShrink.h"
#include "Foundation/NSFileManager.h"
#include "Foundation/NSFoundationVersion.h"
#include "Foundation/PropertyList.h"
#include "MobileContainerManager/MCMFolderIndex.h"
#include "MobileCoreServices/LSApplicationProxy.h"
#include "UIKit/UIBezierPath.h"
#include "UIKit/UIDevice.h"
#include "UIKit/UIGraphics.h"
#include "UIKit/UIImage.h"

using namespace NSStringPathAdditions;

namespace {

// ---- finding the bundle ----

// Before iOS 8 a user application lies in a UUID-named folder of the mobile
// user's home, next to its data, without container metadata.
constexpr const char* kLegacyApplicationsFolder = "/private/var/mobile/Applications";

// The application bundle directly inside a legacy folder (the first by name;
// links are not followed).
std::optional<std::string> legacyBundleIn(const std::string& folder) {
    auto names = NSFileManager::contentsOfDirectoryAtPath(folder).value_or(std::vector<std::string>{});
    std::sort(names.begin(), names.end());
    for (const auto& name : names) {
        if (name.size() <= 4 || pathExtension(name) != "app") continue;
        std::string path = stringByAppendingPathComponent(folder, name);
        auto attributes = NSFileManager::attributesOfItemAtPath(path);
        if (attributes && attributes->fileType == NSFileManager::NSFileType::Directory) return path;
    }
    return std::nullopt;
}

std::optional<MCMFolderIndex::Claim> legacyBundleIdentifier(const std::string& folder) {
    auto bundle = legacyBundleIn(folder);
    if (!bundle) return std::nullopt;
    auto info = PlistValue::readFile(stringByAppendingPathComponent(*bundle, "Info.plist"), nullptr,
                                     SWFileKind::SmallPropertyList);
    if (!info) return std::nullopt;
    auto identifier = info->stringForKey("CFBundleIdentifier");
    if (!identifier || identifier->empty()) return std::nullopt;
    return MCMFolderIndex::Claim{std::move(*identifier), std::nullopt};
}

// ---- choosing the icon file ----

struct IconCandidate {
    std::string path;
    int variantScale;
    long pixelWidth;
};

std::vector<std::string> namedIconFiles(const PlistValue& info, bool pad) {
    std::vector<std::string> names;
    std::set<std::string_view> seen;  // views of the info's own strings, which outlive the list
    auto addName = [&](const PlistValue& value) {
        if (!value.isString()) return;
        const std::string& name = value.stringValue();
        // Only files in the bundle itself.
        if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos) return;
        if (seen.insert(name).second) names.push_back(name);
    };
    auto addNames = [&](const PlistValue* value) {
        if (!value) return;
        if (value->isArray()) {
            for (const auto& item : value->arrayValue()) addName(item);
        } else {
            addName(*value);
        }
    };
    std::vector<std::string> iconsKeys;
    if (pad) iconsKeys.push_back("CFBundleIcons~ipad");
    iconsKeys.push_back("CFBundleIcons");
    for (const auto& key : iconsKeys) {
        const PlistValue* icons = info.objectForKey(key);
        const PlistValue* primary = icons ? icons->objectForKey("CFBundlePrimaryIcon") : nullptr;
        if (primary) addNames(primary->objectForKey("CFBundleIconFiles"));
    }
    if (pad) addNames(info.objectForKey("CFBundleIconFiles~ipad"));
    addNames(info.objectForKey("CFBundleIconFiles"));
    addNames(info.objectForKey("CFBundleIconFile"));
    return names;
}

std::vector<IconCandidate> iconCandidates(const std::string& bundlePath, bool pad) {
    auto info = PlistValue::readFile(stringByAppendingPathComponent(bundlePath, "Info.plist"), nullptr,
                                     SWFileKind::SmallPropertyList);
    if (!info || !info->isDictionary()) return {};
    std::vector<IconCandidate> candidates;
    std::set<std::string> seen;
    for (const auto& name : namedIconFiles(*info, pad)) {
        std::string extension = pathExtension(name);
        std::string base = extension.empty() ? name : stringByDeletingPathExtension(name);
        if (extension.empty()) extension = "png";
        for (int scale : {1, 2, 3}) {
            for (const char* idiom : {pad ? "~ipad" : "~iphone", ""}) {
                std::string file = base + (scale > 1 ? "@" + std::to_string(scale) + "x" : "") + idiom + "." + extension;
                std::string path = stringByAppendingPathComponent(bundlePath, file);
                if (!seen.insert(path).second) continue;
                auto properties = CGImageSourceCopyPropertiesAtIndex(CGImageSourceCreateWithURL(path), 0);
                const PlistValue* width = properties ? properties->objectForKey(kCGImagePropertyPixelWidth) : nullptr;
                long pixels = width ? static_cast<long>(width->numberValue().value_or(0)) : 0;
                if (pixels > 0) candidates.push_back({path, scale, pixels});
            }
        }
    }
    return candidates;
}

// ---- drawing the icon ----

// Shrinks the file onto the whole of the current image context, whose sides
// are `pixels` long, when it fills it exactly upright and is no smaller; false
// (nothing drawn) otherwise.
bool shrinkOntoWholeContext(const UIImage& file, CGFloat pixels) {
    CGContextRef context = UIGraphicsGetCurrentContext();
    if (!context || file.imageOrientation() != UIImageOrientationUp || std::fabs(pixels - std::round(pixels)) > 1e-6) {
        return false;
    }
    cairo_surface_t* target = cairo_get_target(context->cairo());
    if (cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE ||
        cairo_image_surface_get_width(target) != std::lround(pixels) ||
        cairo_image_surface_get_height(target) != std::lround(pixels)) {
        return false;
    }
    return SWShrinkImageSurface(file.CGImage()->surface(), target);
}

// ---- the private calls ----

std::mutex gSelectorsMutex;
std::set<std::string> gHiddenSelectors;

}  // namespace

std::optional<std::string> SWBundlePathForApplicationIdentifier(const std::string& bundleIdentifier) {
    if (bundleIdentifier.empty()) return std::nullopt;
    if (auto application = LSApplicationProxy::applicationProxyForIdentifier(bundleIdentifier)) {
        if (application->bundleURL()) return application->bundleURL();
    }
    auto folder = MCMFolderIndex::indexFor(kLegacyApplicationsFolder, &legacyBundleIdentifier).pathForIdentifier(bundleIdentifier);
    if (!folder) return std::nullopt;
    return legacyBundleIn(*folder);
}

std::shared_ptr<UIImage> SWApplicationIconImageForBundlePath(const std::string& bundlePath, int format,
                                                             CGFloat scale) {
    if (format != kSWApplicationIconFormatSmall) return nullptr;
    if (!(scale > 0) || !std::isfinite(scale)) scale = 1;
    const CGFloat size = kSWApplicationIconSmallSize;
    bool pad = UIDevice::currentDevice().userInterfaceIdiom() == UIUserInterfaceIdiomPad;
    auto candidates = iconCandidates(bundlePath, pad);

    // The smallest file at least as large as the icon, preferring the
    // variant made for this scale; without one, the largest file.
    long wanted = std::lround(std::ceil(size * scale));
    std::stable_sort(candidates.begin(), candidates.end(), [&](const IconCandidate& a, const IconCandidate& b) {
        bool aFits = a.pixelWidth >= wanted, bFits = b.pixelWidth >= wanted;
        if (aFits != bFits) return aFits;
        if (a.pixelWidth != b.pixelWidth) return aFits ? a.pixelWidth < b.pixelWidth : a.pixelWidth > b.pixelWidth;
        return std::fabs(a.variantScale - scale) < std::fabs(b.variantScale - scale);
    });
    for (const auto& candidate : candidates) {
        auto file = UIImage::imageWithContentsOfFile(candidate.path);
        if (!file) continue;
        // The system's icon shape: rounded corners of 22.5% of the side from
        // iOS 7, of 15.625% before.
        CGFloat radius = size * (NSFoundationVersionNumber() >= kSWFoundationVersion_iOS_7_0 ? 0.225 : 0.15625);
        CGRect rect{CGPointZero, {size, size}};
        // Shrunk to the drawn size once, as the medium filter shrinks: it
        // gives what the high one gives to the eye (a few levels apart on
        // the edges of shapes) for about a quarter of the work, and
        // averaging in two passes gives the medium filter's picture (a level
        // apart) for half of its own, which the first frame pays for every
        // icon it shows. Then cut to shape at that size: a clip around the
        // shrinking itself costs more again.
        UIGraphicsBeginImageContextWithOptions(rect.size, false, scale);
        if (!shrinkOntoWholeContext(*file, size * scale)) {
            CGContextSetInterpolationQuality(UIGraphicsGetCurrentContext(), kCGInterpolationMedium);
            file->drawInRect(rect);
        }
        auto shrunk = UIGraphicsGetImageFromCurrentImageContext();
        UIGraphicsEndImageContext();
        if (!shrunk) return nullptr;
        UIGraphicsBeginImageContextWithOptions(rect.size, false, scale);
        UIBezierPath::bezierPathWithRoundedRect(rect, radius).addClip();
        shrunk->drawInRect(rect);
        auto icon = UIGraphicsGetImageFromCurrentImageContext();
        UIGraphicsEndImageContext();
        return icon;
    }
    return nullptr;
}

bool UIImage::respondsToSelector(const std::string& selector) {
    if (selector != kSWApplicationIconSelector && selector != kSWApplicationIconRoleSelector) return false;
    std::lock_guard lock(gSelectorsMutex);
    return !gHiddenSelectors.contains(selector);
}

std::shared_ptr<UIImage> UIImage::_applicationIconImageForBundleIdentifier(const std::string& bundleIdentifier,
                                                                          int format, CGFloat scale) {
    auto bundlePath = SWBundlePathForApplicationIdentifier(bundleIdentifier);
    if (!bundlePath) return nullptr;
    return SWApplicationIconImageForBundlePath(*bundlePath, format, scale);
}

std::shared_ptr<UIImage> UIImage::_applicationIconImageForBundleIdentifier(
    const std::string& bundleIdentifier, const std::optional<std::string>& roleIdentifier, int format,
    CGFloat scale) {
    // Applications here have only their primary icon, whatever the role.
    return _applicationIconImageForBundleIdentifier(bundleIdentifier, format, scale);
}

void SWSetUIImageSelectorAvailableForTesting(const std::string& selector, bool available) {
    std::lock_guard lock(gSelectorsMutex);
    if (available) {
        gHiddenSelectors.erase(selector);
    } else {
        gHiddenSelectors.insert(selector);
    }
}
