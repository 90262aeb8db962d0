#include "DeviceTweaks.h"

#include <fmt/format.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "DeviceAssets.h"
#include "DeviceImage.h"
#include "Foundation/NSFileManager.h"

namespace DeviceTweaks {

namespace {

using NSStringPathAdditions::stringByAppendingPathComponent;

bool isWordCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$' ||
           c == '+' || c == ':' || c == '.' || c == '-';
}

std::string quotedText(const std::string& text) {
    bool bare = !text.empty();
    for (char c : text) bare = bare && isWordCharacter(c);
    if (bare) return text;
    std::string out = "\"";
    for (unsigned char c : text) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c < 0x20) out += fmt::format("\\U{:04x}", static_cast<unsigned>(c));
                else out.push_back(static_cast<char>(c));
        }
    }
    return out + "\"";
}

void appendText(std::string& out, const PlistValue& value, int indent) {
    std::string pad(static_cast<size_t>(indent) * 4, ' ');
    switch (value.type()) {
        case PlistValue::Type::Boolean: out += value.booleanValue() ? "1" : "0"; break;
        case PlistValue::Type::Integer: out += std::to_string(value.integerValue()); break;
        case PlistValue::Type::Real: out += fmt::format("{}", value.realValue()); break;
        case PlistValue::Type::String: out += quotedText(value.stringValue()); break;
        case PlistValue::Type::Date: out += quotedText(fmt::format("{}", value.dateValue().secondsSince2001)); break;
        case PlistValue::Type::Data: {
            out += "<";
            for (uint8_t byte : value.dataValue()) out += fmt::format("{:02x}", byte);
            out += ">";
            break;
        }
        case PlistValue::Type::Array: {
            out += "(";
            bool first = true;
            for (const auto& item : value.arrayValue()) {
                if (!first) out += ", ";
                first = false;
                appendText(out, item, indent + 1);
            }
            out += ")";
            break;
        }
        case PlistValue::Type::Dictionary: {
            out += "{\n";
            for (const auto& [key, item] : value.dictionaryValue()) {
                out += pad + "    " + quotedText(key) + " = ";
                appendText(out, item, indent + 1);
                out += ";\n";
            }
            out += pad + "}";
            break;
        }
    }
}

// A stand-in for a library: the 64-bit Mach-O signature and a little more.
const std::string kLibraryBytes("\xCF\xFA\xED\xFE\x0C\x00\x00\x01 add-on library stand-in\n", 32);

PlistValue filterPlist() {
    return PlistValue::Dictionary{
        {"Filter", PlistValue::Dictionary{{"Bundles", PlistValue::Array{"com.apple.springboard"}}}}};
}

}  // namespace

std::string textForm(const PlistValue& value) {
    std::string out;
    appendText(out, value, 0);
    return out + "\n";
}

bool writePlist(const DeviceImage& image, const std::string& path, const PlistValue& value, PlistForm form) {
    switch (form) {
        case PlistForm::XML: return image.writePlist(path, value, PlistValue::Format::XML);
        case PlistForm::Binary: return image.writePlist(path, value, PlistValue::Format::Binary);
        case PlistForm::Text: return image.writeFile(path, textForm(value));
    }
    return false;
}

std::string addAddon(const DeviceImage& image, const Addon& addon) {
    std::string base = stringByAppendingPathComponent(addon.folder, addon.name);
    std::string enabled = base + ".dylib", disabled = base + ".disabled";
    bool ok = image.writeFile(addon.enabled ? enabled : disabled, kLibraryBytes, 0755);
    if (addon.enabled && addon.disabledTwin) ok = ok && image.writeFile(disabled, kLibraryBytes, 0755);
    if (addon.filter) ok = ok && writePlist(image, base + ".plist", filterPlist(), *addon.filter);
    return ok ? (addon.enabled ? enabled : disabled) : "";
}

std::string addPreferenceLoader(const DeviceImage& image, const std::string& folder, PreferenceLoaderState state) {
    Addon addon{.folder = folder, .name = "PreferenceLoader", .filter = PlistForm::XML};
    switch (state) {
        case PreferenceLoaderState::Enabled: break;
        case PreferenceLoaderState::Disabled: addon.name = "PreferenceLoaderDisabled", addon.enabled = false; break;
        case PreferenceLoaderState::DisabledByExtension: addon.enabled = false; break;
    }
    return addAddon(image, addon);
}

PlistValue entryPlist(const PreferenceEntry& entry) {
    PlistValue::Dictionary fields{{"cell", "PSLinkCell"}, {"isController", true}};
    if (entry.label) fields.emplace("label", *entry.label);
    if (entry.bundle) fields.emplace("bundle", *entry.bundle);
    if (entry.icon) fields.emplace("icon", *entry.icon);
    PlistValue::Dictionary list{{"entry", std::move(fields)}};
    if (entry.versions) {
        list.emplace("pl_filter", PlistValue::Dictionary{{"CoreFoundationVersion", *entry.versions}});
    }
    return list;
}

std::string addPreferenceEntry(const DeviceImage& image, const PreferenceEntry& entry) {
    std::string path = stringByAppendingPathComponent(kPreferenceLoaderFolder, entry.name) +
                       (entry.enabled ? ".plist" : ".disabled");
    return writePlist(image, path, entryPlist(entry), entry.form) ? path : "";
}

bool addSettingsBundle(const DeviceImage& image, const std::string& folder, const std::string& name,
                       const std::vector<std::string>& images) {
    std::string bundle = stringByAppendingPathComponent(folder, name + ".bundle");
    bool ok = image.makeDirectory(bundle) &&
              image.writePlist(stringByAppendingPathComponent(bundle, "Info.plist"),
                               PlistValue::Dictionary{{"CFBundleExecutable", name},
                                                      {"CFBundleIdentifier", "com.example." + name},
                                                      {"NSPrincipalClass", name + "ListController"}});
    for (const auto& file : images)
        ok = ok && DeviceAssets::addSettingsIcon(image, stringByAppendingPathComponent(bundle, file), name);
    return ok;
}

bool installDefault(const DeviceImage& image, std::string& error) {
    auto failed = [&](const std::string& what) {
        error = fmt::format("cannot install the tweaks ({}): {}", what, std::strerror(errno));
        return false;
    };
    // On jailbreaks with more than one injection framework the second add-on
    // folder is a link to the first; the third is a folder of its own here.
    struct stat st;
    if (lstat(image.hostPath(kTweakInjectFolder).c_str(), &st) != 0 &&
        !image.makeLink(kTweakInjectFolder, "MobileSubstrate/DynamicLibraries"))
        return failed("the linked add-on folder");
    if (!image.makeDirectory(kUsrLibTweakInjectFolder)) return failed(kUsrLibTweakInjectFolder);

    const std::vector<Addon> addons = {
        {.name = "ExampleTweak"},
        {.name = "ClassicTweak", .filter = PlistForm::Text},
        {.name = "BinaryTweak", .enabled = false, .filter = PlistForm::Binary},
        {.name = "TwinTweak", .disabledTwin = true},
        {.name = "NoFilterTweak", .filter = std::nullopt},
        {.folder = kUsrLibTweakInjectFolder, .name = "InjectTweak"},
        {.folder = kUsrLibTweakInjectFolder, .name = "SleepyTweak", .enabled = false},
    };
    for (const auto& addon : addons) {
        if (addAddon(image, addon).empty()) return failed(addon.name);
    }
    if (addPreferenceLoader(image, kSubstrateAddonFolder, PreferenceLoaderState::Enabled).empty())
        return failed("PreferenceLoader");

    using Array = PlistValue::Array;
    const std::vector<PreferenceEntry> entries = {
        // A settings bundle with its icon in three scales.
        {.name = "ExampleTweak", .label = "Example Tweak", .bundle = "ExampleTweakPrefs", .icon = "icon.png"},
        // Written by hand, for iOS 5 to 7 only.
        {.name = "ClassicTweak", .form = PlistForm::Text, .label = "Classic Tweak", .bundle = "ClassicPrefs",
         .icon = "ClassicIcon.png", .versions = Array{"675.00", "1140.10"}},
        // Disabled, binary, with an absolute icon path.
        {.name = "BinaryTweak", .enabled = false, .form = PlistForm::Binary, .label = "Binary Tweak",
         .bundle = "BinaryPrefs", .icon = "/Library/PreferenceBundles/BinaryPrefs.bundle/Custom.png"},
        // One settings bundle, two entries: one up to iOS 9, one from it.
        {.name = "SharedOld", .form = PlistForm::Text, .label = "Shared", .bundle = "SharedPrefs",
         .icon = "Shared.png", .versions = Array{0, 1240.1}},
        {.name = "SharedNew", .label = "Shared", .bundle = "SharedPrefs", .icon = "Shared.png",
         .versions = Array{1240.1}},
        // In a folder of its own, no settings bundle, its icon beside it.
        {.name = "Nested/NestedTweak", .form = PlistForm::Text, .label = "Nested Tweak", .icon = "NestedIcon.png"},
        // Enabled and disabled at once.
        {.name = "TwinTweak", .label = "Twin Tweak", .bundle = "TwinPrefs"},
        {.name = "TwinTweak", .enabled = false, .form = PlistForm::Binary, .label = "Twin Tweak (old)",
         .bundle = "TwinPrefs"},
        // No label: not listed.
        {.name = "NoLabel", .bundle = "NoLabelPrefs"},
    };
    for (const auto& entry : entries) {
        if (addPreferenceEntry(image, entry).empty()) return failed(entry.name);
    }
    if (!image.writeFile(std::string(kPreferenceLoaderFolder) + "/Damaged.plist",
                         "{\n    entry = {\n        label = \"Damaged Tweak\"\n        bundle = DamagedPrefs;\n"))
        return failed("the damaged entry");
    if (!DeviceAssets::addSettingsIcon(image, std::string(kPreferenceLoaderFolder) + "/Nested/NestedIcon.png", "NestedTweak"))
        return failed("the nested icon");

    bool bundles =
        addSettingsBundle(image, kPreferenceBundlesFolder, "ExampleTweakPrefs", {"icon.png", "icon@2x.png", "icon@3x.png"}) &&
        addSettingsBundle(image, kPreferenceBundlesFolder, "ClassicPrefs", {"ClassicIcon.png"}) &&
        addSettingsBundle(image, kPreferenceBundlesFolder, "BinaryPrefs", {"Custom.png"}) &&
        addSettingsBundle(image, kSystemPreferenceBundlesFolder, "SharedPrefs", {"Shared@2x.png"}) &&
        addSettingsBundle(image, kPreferenceBundlesFolder, "TwinPrefs", {});
    if (!bundles) return failed("the settings bundles");
    return true;
}

bool installGenerated(const DeviceImage& image, size_t addons, size_t entries, std::string& error) {
    std::vector<std::string> folders;
    for (const char* folder : {kSubstrateAddonFolder, kTweakInjectFolder, kUsrLibTweakInjectFolder}) {
        struct stat st;
        if (lstat(image.hostPath(folder).c_str(), &st) == 0 && S_ISLNK(st.st_mode)) continue;
        if (!image.makeDirectory(folder)) {
            error = fmt::format("cannot make {}: {}", folder, std::strerror(errno));
            return false;
        }
        folders.push_back(folder);
    }
    for (size_t i = 0; i < addons; ++i) {
        Addon addon{.folder = folders[i % folders.size()],
                    .name = fmt::format("GeneratedTweak{:05}", i),
                    .enabled = i % 10 != 9,
                    .filter = i % 4 == 0 ? std::optional(PlistForm::XML) : std::nullopt};
        if (addAddon(image, addon).empty()) {
            error = fmt::format("cannot write the add-on {}: {}", addon.name, std::strerror(errno));
            return false;
        }
    }
    const PlistForm forms[] = {PlistForm::XML, PlistForm::Binary, PlistForm::Text};
    for (size_t i = 0; i < entries; ++i) {
        size_t bundle = i % 3 == 2 ? i - 1 : i;
        PreferenceEntry entry{.name = fmt::format("GeneratedTweak{:05}", i),
                              .enabled = i % 5 != 4,
                              .form = forms[i % 3],
                              .label = fmt::format("Generated Tweak {}", i),
                              .bundle = fmt::format("GeneratedPrefs{:05}", bundle),
                              .icon = "icon.png"};
        if (i % 7 == 0) entry.versions = PlistValue::Array{"1140.10", 1700};
        if (addPreferenceEntry(image, entry).empty()) {
            error = fmt::format("cannot write the entry {}: {}", entry.name, std::strerror(errno));
            return false;
        }
    }
    return true;
}

}  // namespace DeviceTweaks
