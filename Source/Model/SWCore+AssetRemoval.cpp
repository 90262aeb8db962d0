// The asset removals of the cleaning core: languages, keyboards and voices
// the user never uses, and application images made for other screens or for
// the store. Each is one run of the core, so it honours the analysis and
// test modes and logs every path it touches.
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "Categories/NSString+SWUtils.h"
#include "Foundation/NSBundle.h"
#include "Foundation/NSFileManager.h"
#include "Foundation/NSFoundationVersion.h"
#include "Foundation/NSRegularExpression.h"
#include "Foundation/NSString.h"
#include "Model/NSUserDefaults+SWPreferences.h"
#include "Model/SWApp.h"
#include "Model/SWAppList.h"
#include "Model/SWCore+Steps.h"
#include "Model/SWCore.h"
#include "Model/SWFind.h"
#include "Services/SWDeviceInformation.h"

namespace {

using Paths = std::vector<std::string>;

constexpr const char* kImageExtensions = "(png|jpg|jpeg|nib|tif|tiff|gif|bmp|bmpf|ico|cur|xbm)";
constexpr uint64_t kAllAppTypes = SWAppTypeMaskSystem | SWAppTypeMaskUser;

// The texts as the alternatives of a regular expression.
std::string alternatives(const Paths& texts) { return NSStringSWUtils::joined(texts, "|"); }

std::string asciiLower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

std::string asciiUpper(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

std::vector<std::string> wordsOf(const std::string& line) {
    std::vector<std::string> words;
    size_t pos = 0;
    while ((pos = line.find_first_not_of(" \t", pos)) != std::string::npos) {
        size_t end = line.find_first_of(" \t", pos);
        words.push_back(line.substr(pos, end == std::string::npos ? std::string::npos : end - pos));
        pos = end;
    }
    return words;
}

// The chosen languages that may really go: never English, nor the system's
// or the interface's language, even when a stored choice still names one.
std::set<std::string> languagesToRemove(const SWLanguagesSettings& settings) {
    std::set<std::string> chosen = settings.languagesToRemove().value_or(std::set<std::string>{});
    std::vector<std::string> removable = settings.removableLanguages();
    std::set<std::string> result;
    for (const auto& name : chosen)
        if (std::find(removable.begin(), removable.end(), name) != removable.end()) result.insert(name);
    return result;
}

// One search with the device's find tool, spooled; nothing when the tool is
// missing.
SWPathSpool search(const Paths& startPaths, uint64_t type, const std::string& regex, uint64_t minDepth = 0,
             uint64_t maxDepth = 0, bool caseInsensitive = false,
             const std::optional<std::string>& excludeRegex = std::nullopt) {
    auto find = SWFind::initWithPathArray(startPaths);
    if (!find) return SWPathSpool();
    find->setType(type);
    find->setRegex(regex);
    find->setMinDepth(minDepth);
    find->setMaxDepth(maxDepth);
    find->setCaseInsensitive(caseInsensitive);
    find->setExcludeRegex(excludeRegex);
    return find->matchSpooled();
}

// Hands what a search found to a primitive, batch by batch.
template <typename Primitive>
void inBatches(SWPathSpool&& found, Primitive primitive) {
    found.forEachBatch([&](const Paths& batch) { primitive(batch); });
}

// "@2x" for 2.
std::string scaleText(uint64_t scale) { return fmt::format("@{}x", scale); }

// The file an image of a higher scale stands in for: the scale marker right
// before the optional device suffix and the extension, replaced in the
// file's own name only (a folder may carry a marker in its name too). nullopt
// when the name carries none of the markers there.
std::optional<std::string> coarserTwin(const std::string& path, const Paths& markers, const std::string& replacement) {
    std::string folder = NSStringPathAdditions::stringByDeletingLastPathComponent(path);
    std::string name = NSStringPathAdditions::lastPathComponent(path);
    size_t dot = name.rfind('.');
    if (dot == std::string::npos) return std::nullopt;
    std::string lowerStem = asciiLower(name.substr(0, dot));
    size_t end = lowerStem.size();
    for (const char* device : {"~iphone", "~ipad"}) {
        if (lowerStem.ends_with(device)) {
            end -= std::char_traits<char>::length(device);
            break;
        }
    }
    for (const auto& marker : markers) {
        std::string lowerMarker = asciiLower(marker);
        if (end >= lowerMarker.size() &&
            lowerStem.compare(end - lowerMarker.size(), lowerMarker.size(), lowerMarker) == 0) {
            name.replace(end - lowerMarker.size(), lowerMarker.size(), replacement);
            return NSStringPathAdditions::stringByAppendingPathComponent(folder, name);
        }
    }
    return std::nullopt;
}

// The bundles the image removals search: every application's but Apple's,
// one jailbreak's own, and those the user left out of the image tools.
Paths imageToolBundlePaths(const std::shared_ptr<SWAppList>& appList) {
    Paths bundles;
    if (!appList) return bundles;
    for (const auto& app : appList->appListWithTypeMask(kAllAppTypes, {}, {"io.pangu.nvwastone"},
                                                        SWAppFilterMaskNoAppleApps, SWAppExclusionMaskImageTools))
        bundles.push_back(app->bundlePath());
    return bundles;
}

}  // namespace

Paths SWCore::languageRegexComponentsShort(bool shortForm, SWLanguagesSettings& settings) {
    std::set<std::string> chosen = languagesToRemove(settings);
    Paths components;
    if (chosen.empty()) return components;
    for (const auto& line : settings.langFileLines().value_or(Paths{})) {
        Paths words = wordsOf(line);
        if (words.empty() || !chosen.count(words.front())) continue;
        for (const auto& word : words) {
            NSUInteger length = NSString::length(word);
            if (shortForm) {
                if (length == 2) components.push_back(word);
            } else {
                // A code also covers its regional variants ("fr-CA", "fr_FR"),
                // within the folder's own name: a variant running on past a
                // "/" would take every localization (English's too) inside a
                // folder that merely begins with "fr-" or "it_".
                components.push_back(length < 4 ? word + "([-_][^/]+)?" : word);
            }
        }
    }
    return components;
}

void SWCore::removeLanguagesWithSettings(SWLanguagesSettings& settings) {
    run(
        [&] {
            Paths longForm = languageRegexComponentsShort(false, settings);
            if (longForm.empty()) return;
            Paths shortForm = languageRegexComponentsShort(true, settings);

            Paths exclusions;
            if (NSFoundationVersionNumber() >= kSWFoundationVersion_iOS_7_0)
                exclusions.push_back("^/System/Library/Carrier Bundles$");
            if (appList()) {
                std::set<std::string> names;
                for (const auto& path :
                     appList()->pathsForExcludedAppsWithExclusionMask(SWAppExclusionMaskLanguageTools, kAllAppTypes)) {
                    std::string name = NSStringPathAdditions::lastPathComponent(path);
                    if (!name.empty() && name != "/") names.insert(NSRegularExpression::escapedPatternForString(name));
                }
                if (!names.empty())
                    exclusions.push_back(fmt::format("^.*/({})$", alternatives(Paths(names.begin(), names.end()))));
            }
            std::optional<std::string> exclude;
            if (!exclusions.empty()) exclude = alternatives(exclusions);

            SWPathSpool found =
                search({"/"}, 2, fmt::format("^.*/({})\\.lproj$", alternatives(longForm)), 0, 0, false, exclude);
            SWPathSpool tokenizers;
            if (!shortForm.empty()) {
                tokenizers = search({"/usr/share/mecabra/", "/usr/share/tokenizer/"}, 2,
                                    fmt::format("^.*/({})$", alternatives(shortForm)), 0, 1);
            }
            for (auto* spool : {&found, &tokenizers}) spool->forEachBatch([&](const Paths& b) { quickDelLang(b); });

            // The program's own language tables of the removed languages.
            if (appList() && appList()->isAppExcluded(kSWBundleIdentifier, SWAppExclusionMaskLanguageTools)) return;
            std::set<std::string> chosen = languagesToRemove(settings);
            const std::string& bundle = NSBundle::mainBundle().bundlePath();
            Paths tables;
            for (const auto& name : NSFileManager::contentsOfDirectoryAtPath(bundle).value_or(Paths{})) {
                if (!name.ends_with(".strings")) continue;
                if (chosen.count(name.substr(0, name.find_first_of(" ."))))
                    tables.push_back(NSStringPathAdditions::stringByAppendingPathComponent(bundle, name));
            }
            del(tables);
        },
        &settings);
}

void SWCore::removeKeyboardsWithSettings(SWLanguagesSettings& settings) {
    run(
        [&] {
            Paths longForm = languageRegexComponentsShort(false, settings);
            if (longForm.empty()) return;
            Paths shortForm = languageRegexComponentsShort(true, settings);
            SWPathSpool found = search({"/System/Library/TextInput/"}, 2,
                                       fmt::format("^.*/TextInput_({})\\.bundle$", alternatives(longForm)), 0, 1);
            SWPathSpool data;
            if (!shortForm.empty()) {
                data = search(
                    {"/System/Library/LinguisticData/"}, 2,
                    fmt::format("^.*/({}|RequiredAssets_({})\\.bundle)$", alternatives(shortForm),
                                alternatives(longForm)),
                    0, 1);
            }
            for (auto* spool : {&found, &data}) spool->forEachBatch([&](const Paths& b) { quickDelLang(b); });
        },
        &settings);
}

void SWCore::removeVoiceControlLanguagesWithSettings(SWLanguagesSettings& settings) {
    run(
        [&] {
            Paths shortForm = languageRegexComponentsShort(true, settings);
            if (shortForm.empty()) return;
            const std::string codes = alternatives(shortForm);
            auto lang = [&](const Paths& found) { quickDelLang(found); };
            auto files = [&](const Paths& found) { quickDel(found); };
            inBatches(search({"/System/Library/PrivateFrameworks/VoiceServices.framework/TTSResources/"}, 2,
                             fmt::format("^.*/({})-..$", codes), 0, 1),
                      lang);
            inBatches(search({"/System/Library/PrivateFrameworks/VoiceServices.framework/RecognitionResources/Express/"},
                             1, fmt::format("^.*/({})-..\\..*\\.bin$", codes)),
                      files);
            inBatches(search({"/System/Library/PrivateFrameworks/SportsWorkout.framework/voices/"}, 2,
                             fmt::format("^.*/({})..$", asciiUpper(codes)), 2, 2),
                      lang);
        },
        &settings);
}

void SWCore::removeImagesWithScale(uint64_t scale, SWAssetsSettings& settings) {
    run(
        [&] {
            const uint64_t deviceScale = SWDeviceInformation::screenScale();
            if (deviceScale == 0 || scale < 1 || scale > 3 || deviceScale == scale) return;
            Paths bundles = imageToolBundlePaths(appList());
            if (bundles.empty()) return;
            const char* pattern = "^.*{}(~iphone|~ipad)?\\.{}$";

            if (deviceScale < scale) {
                // Images for a sharper screen than this one: never shown here.
                inBatches(search(bundles, 1, fmt::format(fmt::runtime(pattern), scaleText(scale), kImageExtensions),
                                 0, 0, true),
                          [&](const Paths& found) { quickDel(found); });
                return;
            }
            // Images for a coarser screen: each goes only where a sharper
            // version stands in for it.
            Paths markers;
            for (uint64_t s = deviceScale; s > scale; --s) markers.push_back(scaleText(s));
            std::string markerText = markers.size() == 1 ? markers.front() : fmt::format("({})", alternatives(markers));
            const std::string replacement = scale == 1 ? "" : scaleText(scale);
            SWPathSpool twins;
            std::set<std::string> seen;
            inBatches(search(bundles, 1, fmt::format(fmt::runtime(pattern), markerText, kImageExtensions), 0, 0, true),
                      [&](const Paths& found) {
                          for (const auto& path : found) {
                              auto twin = coarserTwin(path, markers, replacement);
                              if (twin && seen.insert(*twin).second) twins.add(*twin);
                          }
                      });
            inBatches(std::move(twins), [&](const Paths& found) { quickDel(found); });
        },
        &settings);
}

void SWCore::removeIPadImagesWithSettings(SWAssetsSettings& settings) {
    run(
        [&] {
            // Only a known model that is no iPad can do without them.
            if (!SWDeviceInformation::isKnownDevice() || SWDeviceInformation::isiPad() != SWDeviceAnswerNo) return;
            Paths bundles = imageToolBundlePaths(appList());
            if (bundles.empty()) return;
            inBatches(search(bundles, 1,
                             "^.*([-_~]ipad|icon-7[26]|Default-(Landscape|Portrait))(@2x)?\\.(png|jpe?g|nib|tiff?|gif|"
                             "bmpf?|ico|cur|xbm)$",
                             0, 0, true),
                      [&](const Paths& found) { quickDel(found); });
        },
        &settings);
}

void SWCore::remove4InchImagesWithSettings(SWAssetsSettings& settings) {
    run(
        [&] {
            // Only a known model without a 4-inch screen can do without them.
            if (SWDeviceInformation::is4inchDevice() != SWDeviceAnswerNo) return;
            Paths bundles = imageToolBundlePaths(appList());
            if (bundles.empty()) return;
            inBatches(search(bundles, 1, fmt::format("^.*568h@2x.*\\.{}$", kImageExtensions), 0, 0, true),
                      [&](const Paths& found) { quickDel(found); });
        },
        &settings);
}

void SWCore::removeITunesArtworksWithSettings(SWAssetsSettings& settings) {
    run(
        [&] {
            Paths bundles = imageToolBundlePaths(appList());
            if (bundles.empty()) return;
            Paths beside;
            for (const auto& bundle : bundles)
                beside.push_back(NSStringPathAdditions::stringByAppendingPathComponent(
                    NSStringPathAdditions::stringByDeletingLastPathComponent(bundle), "iTunesArtwork"));
            del(beside);
            auto find = SWFind::initWithPathArray(bundles);
            if (!find) return;
            find->setType(1);
            find->setName("iTunesArtwork");
            find->matchInBatches([&](const Paths& found) { quickDel(found); });
        },
        &settings);
}
