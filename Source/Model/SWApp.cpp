#include "Model/SWApp.h"

#include "Categories/NSString+Additions.h"
#include "Categories/UIImage+AppIcons.h"
#include "Foundation/NSFileManager.h"

namespace {

std::optional<std::string> stringValue(const PlistValue::Dictionary& info, const char* key) {
    auto it = info.find(key);
    if (it == info.end() || !it->second.isString()) return std::nullopt;
    return it->second.stringValue();
}

// A dictionary of identifier to container path; entries that are not
// usable paths are left out.
std::optional<std::map<std::string, std::string>> containerDictionary(const PlistValue::Dictionary& info,
                                                                      const char* key) {
    auto it = info.find(key);
    if (it == info.end() || !it->second.isDictionary()) return std::nullopt;
    std::map<std::string, std::string> result;
    for (const auto& [identifier, path] : it->second.dictionaryValue()) {
        if (path.isString() && SWApp::isUsableContainerPath(path.stringValue())) result.emplace(identifier, path.stringValue());
    }
    return result;
}

}  // namespace

bool SWApp::isUsableContainerPath(const std::string& path) {
    if (path.empty() || path[0] != '/') return false;
    bool hasName = false;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        std::string_view component(path.data() + start, end - start);
        if (component == "..") return false;
        if (!component.empty() && component != ".") hasName = true;
        start = end + 1;
    }
    return hasName;
}

std::shared_ptr<SWApp> SWApp::initWithType(SWAppType type, const PlistValue::Dictionary& infoDictionary) {
    auto path = stringValue(infoDictionary, kSWAppInfoPathKey);
    auto executable = stringValue(infoDictionary, kSWAppInfoExecutableKey);
    auto identifier = stringValue(infoDictionary, kSWAppInfoIdentifierKey);
    if (!path || !executable || !identifier) return nullptr;
    if (!isUsableContainerPath(*path)) return nullptr;

    std::shared_ptr<SWApp> app(new SWApp());
    auto displayName = stringValue(infoDictionary, kSWAppInfoDisplayNameKey);
    auto bundleName = stringValue(infoDictionary, kSWAppInfoNameKey);
    if (displayName && NSStringAdditions::isNotEmptyOrWhitespace(*displayName)) {
        app->displayName_ = *displayName;
    } else if (bundleName && NSStringAdditions::isNotEmptyOrWhitespace(*bundleName)) {
        app->displayName_ = *bundleName;
    } else {
        app->displayName_ =
            NSStringPathAdditions::stringByDeletingPathExtension(NSStringPathAdditions::lastPathComponent(*path));
    }

    auto container = stringValue(infoDictionary, kSWAppInfoContainerKey);
    if (container && !isUsableContainerPath(*container)) {
        // A data container that is no usable path is no data container; a
        // user application without one is left out below.
        if (type == SWAppTypeUser) return nullptr;
        container.reset();
    }
    auto bundleContainer = stringValue(infoDictionary, kSWAppInfoBundleContainerKey);
    if (bundleContainer && !isUsableContainerPath(*bundleContainer)) bundleContainer.reset();
    if (type == SWAppTypeUser) {
        if (!container) return nullptr;
        if (!bundleContainer) bundleContainer = container;
    }

    app->bundleContainer_ = std::move(bundleContainer);
    app->bundlePath_ = std::move(*path);
    app->dataContainer_ = std::move(container);
    app->executableFileName_ = std::move(*executable);
    app->groupDataContainers_ = containerDictionary(infoDictionary, kSWAppInfoGroupDataContainersKey);
    app->identifier_ = std::move(*identifier);
    app->pluginDataContainers_ = containerDictionary(infoDictionary, kSWAppInfoPluginDataContainersKey);
    app->type_ = type;
    return app;
}

bool SWApp::hasValidIcon() const {
    SWAppIconState state = iconState_.load();
    if (state != SWAppIconStateUnknown) return state == SWAppIconStateValid;

    // The placeholder, drawn once per process; an icon with the same pixels
    // (the same PNG data) is the system's stand-in for a missing one. The
    // pixels are compared as they are: encoding both cost some 3 M
    // instructions an icon, on a thread that runs beside the first frame.
    // Never destroyed: the background check may still be comparing against
    // it while a command-line run exits.
    static const std::shared_ptr<UIImage>& placeholder =
        *new std::shared_ptr<UIImage>(UIImageAppIcons::placeholderAppIcon());
    auto icon = UIImageAppIcons::appIconForBundleIdentifier(identifier_);
    if (!icon || !icon->CGImage() ||
        (placeholder && placeholder->CGImage() && SWCGImageHasSamePixels(*icon->CGImage(), *placeholder->CGImage()))) {
        state = SWAppIconStateInvalid;
    } else {
        state = SWAppIconStateValid;
    }
    // Two threads may both get here; they find and store the same answer.
    iconState_.store(state);
    return state == SWAppIconStateValid;
}
