#pragma once
// Resources that the device keeps per language and per screen, laid out as
// the system and applications keep them: localization folders
// ("<name>.lproj"), keyboards with their linguistic data, spoken and
// recognition voices, and application images for the screen scales
// ("icon.png", "icon@2x.png", "icon@3x~iphone.png"), the iPad, the 4-inch
// screen and the store, for the tests of the asset removals.

#include <string>
#include <vector>

class DeviceImage;
typedef struct _cairo_surface cairo_surface_t;

namespace DeviceAssets {

// Where the system keeps keyboards and voices (device paths).
inline constexpr const char* kTextInputFolder = "/System/Library/TextInput";
inline constexpr const char* kLinguisticDataFolder = "/System/Library/LinguisticData";
inline constexpr const char* kSpeechVoicesFolder =
    "/System/Library/PrivateFrameworks/VoiceServices.framework/TTSResources";
inline constexpr const char* kRecognitionFolder =
    "/System/Library/PrivateFrameworks/VoiceServices.framework/RecognitionResources/Express";
inline constexpr const char* kWorkoutVoicesFolder = "/System/Library/PrivateFrameworks/SportsWorkout.framework/voices";

// "<folder>/<name>.lproj" with a strings table in it; answers its path, or
// "" when it cannot be written.
std::string addLocalization(const DeviceImage& image, const std::string& folder, const std::string& name);

// The keyboard of a language code ("fr") and its linguistic data:
// "TextInput_<code>.bundle", "LinguisticData/<code>" and
// "LinguisticData/RequiredAssets_<code>.bundle". Answers the three paths.
std::vector<std::string> addKeyboard(const DeviceImage& image, const std::string& code);

// The voices of a language code and region ("fr", "FR"): the spoken voice
// "TTSResources/fr-FR", the recognition model "Express/fr-FR.express.bin"
// and the workout voice "voices/<group>/FRFR". Answers the three paths.
std::vector<std::string> addVoices(const DeviceImage& image, const std::string& code, const std::string& region,
                                   const std::string& workoutGroup = "Female");

// A small PNG image at the path (parents made as needed).
bool addImage(const DeviceImage& image, const std::string& path);

// A settings icon at the path, as preference bundles carry them: a rounded
// square in a colour with a white glyph, both chosen by the name, 29 points
// square at the scale the file name gives ("@2x": 58 pixels, "@3x": 87).
bool addSettingsIcon(const DeviceImage& image, const std::string& path, const std::string& name);
// The icon's PNG bytes, pixels square.
std::string settingsIconPNG(int pixels, const std::string& name);
// The PNG bytes of a cairo image surface.
std::string encodePNG(cairo_surface_t* surface);

// The file names of one image in every form an application may carry:
// plain, "@2x", "@3x", each also with "~iphone" and "~ipad" where asked.
std::vector<std::string> imageNames(const std::string& stem, const std::string& extension, bool withDevices);

}  // namespace DeviceAssets
