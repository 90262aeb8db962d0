#include "DeviceAssets.h"

#include <fmt/format.h>

#include "DeviceImage.h"

namespace DeviceAssets {

namespace {

// One blue pixel: enough for a file to be a real PNG image.
const std::string kPixelPNG(
    "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x01\x00\x00\x00\x01\x08\x06\x00"
    "\x00\x00\x1f\x15\xc4\x89\x00\x00\x00\x0d\x49\x44\x41\x54\x78\x9c\x63\x50\x48\x38\xf0\x1f\x00\x04\x24\x02\x40"
    "\xea\xa7\x61\xc6\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82",
    70);

std::string upper(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

}  // namespace

std::string addLocalization(const DeviceImage& image, const std::string& folder, const std::string& name) {
    std::string path = fmt::format("{}/{}.lproj", folder, name);
    if (!image.writeFile(path + "/Localizable.strings", fmt::format("\"LANGUAGE\" = \"{}\";\n", name))) return "";
    return path;
}

std::vector<std::string> addKeyboard(const DeviceImage& image, const std::string& code) {
    std::vector<std::string> paths = {
        fmt::format("{}/TextInput_{}.bundle", kTextInputFolder, code),
        fmt::format("{}/{}", kLinguisticDataFolder, code),
        fmt::format("{}/RequiredAssets_{}.bundle", kLinguisticDataFolder, code),
    };
    image.writeFile(paths[0] + "/Info.plist", "<plist version=\"1.0\"><dict/></plist>\n");
    image.writeFile(paths[1] + "/lexicon.dat", std::string(512, 'l'));
    image.writeFile(paths[2] + "/AssetData/model.dat", std::string(256, 'm'));
    return paths;
}

std::vector<std::string> addVoices(const DeviceImage& image, const std::string& code, const std::string& region,
                                   const std::string& workoutGroup) {
    std::vector<std::string> paths = {
        fmt::format("{}/{}-{}", kSpeechVoicesFolder, code, region),
        fmt::format("{}/{}-{}.express.bin", kRecognitionFolder, code, region),
        fmt::format("{}/{}/{}{}", kWorkoutVoicesFolder, workoutGroup, upper(code), upper(region)),
    };
    image.writeFile(paths[0] + "/voice.dat", std::string(1024, 'v'));
    image.writeFile(paths[1], std::string(768, 'r'));
    image.writeFile(paths[2] + "/Start.aiff", std::string(300, 'w'));
    return paths;
}

bool addImage(const DeviceImage& image, const std::string& path) { return image.writeFile(path, kPixelPNG); }

std::vector<std::string> imageNames(const std::string& stem, const std::string& extension, bool withDevices) {
    std::vector<std::string> names;
    for (const char* scale : {"", "@2x", "@3x"}) {
        names.push_back(fmt::format("{}{}.{}", stem, scale, extension));
        if (withDevices) {
            names.push_back(fmt::format("{}{}~iphone.{}", stem, scale, extension));
            names.push_back(fmt::format("{}{}~ipad.{}", stem, scale, extension));
        }
    }
    return names;
}

}  // namespace DeviceAssets
