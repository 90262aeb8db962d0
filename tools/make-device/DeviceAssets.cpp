/*
 * Writes per-language and per-screen resources into a DeviceImage and renders settings icons with
 * cairo. An icon is drawn in a 29-unit square scaled to the requested pixel size, filled with a
 * colour chosen by the name and stamped with one of five glyph functions. encodePNG then turns the
 * surface into PNG bytes through a stream callback. The other helpers only build device paths with
 * fmt, write small fixed contents through the image and answer the paths they used.
 */
#include "DeviceAssets.h"

#include <cairo.h>

#include <cmath>
#include <functional>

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

// Upper-cases ASCII only: bytes outside 'a'–'z', non-ASCII included, pass through unchanged, so
// "fr" becomes "FR" with no locale involved.
std::string upper(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

// Cairo's PNG stream callback; the closure is the std::string that encodePNG passes, and each
// chunk is appended in order, so the string ends up holding the whole file.
cairo_status_t appendBytes(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

// The settings icons' glyphs, drawn white in a 29-unit square.
void gear(cairo_t* cr) {
    // The origin moves to the square's centre, and the eight teeth are placed every 45 degrees;
    // save/restore undoes only the rotation, so all eight stay in one path and are filled
    // together.
    cairo_translate(cr, 14.5, 14.5);
    for (int i = 0; i < 8; ++i) {
        cairo_save(cr);
        cairo_rotate(cr, i * M_PI / 4);
        cairo_rectangle(cr, -1.8, -10, 3.6, 5);
        cairo_restore(cr);
    }
    cairo_fill(cr);
    // The ring is stroked, leaving its centre in the background colour; its outer edge at 7.4
    // units (5.8 plus half of 3.2) overlaps the teeth, whose inner ends lie 5 units out.
    cairo_set_line_width(cr, 3.2);
    cairo_arc(cr, 0, 0, 5.8, 0, 2 * M_PI);
    cairo_stroke(cr);
}

void bell(cairo_t* cr) {
    // The body is two mirrored curves from the bottom corners up to the top at (14.5, 7), closed
    // along the bottom; the clapper below it is a separate filled circle.
    cairo_move_to(cr, 7, 20);
    cairo_curve_to(cr, 9.5, 17, 8.5, 8, 14.5, 7);
    cairo_curve_to(cr, 20.5, 8, 19.5, 17, 22, 20);
    cairo_close_path(cr);
    cairo_fill(cr);
    cairo_arc(cr, 14.5, 21.5, 2.4, 0, 2 * M_PI);
    cairo_fill(cr);
}

void star(cairo_t* cr) {
    // Ten vertices alternate between radius 10.5 and 4.6, 36 degrees apart, starting straight up
    // at -pi/2; the first line_to has no current point, so it acts as a move.
    for (int i = 0; i < 10; ++i) {
        double r = i % 2 ? 4.6 : 10.5, a = -M_PI / 2 + i * M_PI / 5;
        cairo_line_to(cr, 14.5 + r * std::cos(a), 15.2 + r * std::sin(a));
    }
    cairo_close_path(cr);
    cairo_fill(cr);
}

void clock(cairo_t* cr) {
    cairo_set_line_width(cr, 2.4);
    cairo_arc(cr, 14.5, 14.5, 9, 0, 2 * M_PI);
    cairo_stroke(cr);
    // Round caps apply to the hands only, which run from 12 o'clock to the centre and then toward
    // the lower right.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_move_to(cr, 14.5, 8.5);
    cairo_line_to(cr, 14.5, 14.5);
    cairo_line_to(cr, 19, 17);
    cairo_stroke(cr);
}

void sliders(cairo_t* cr) {
    cairo_set_line_width(cr, 2);
    for (int i = 0; i < 3; ++i) {
        // Three tracks at y 8.5, 14.5 and 20.5, with knobs at x 10, 18 and 14.
        double y = 8.5 + i * 6, knob = i == 1 ? 18 : i == 0 ? 10 : 14;
        cairo_move_to(cr, 6, y);
        cairo_line_to(cr, 23, y);
        cairo_stroke(cr);
        cairo_arc(cr, knob, y, 2.6, 0, 2 * M_PI);
        cairo_fill(cr);
    }
}

}  // namespace

std::string encodePNG(cairo_surface_t* surface) {
    std::string png;
    cairo_surface_write_to_png_stream(surface, appendBytes, &png);
    return png;
}

std::string settingsIconPNG(int pixels, const std::string& name) {
    // Colours of the system's own settings icons.
    static const double kColours[][3] = {{0.56, 0.56, 0.58}, {1.0, 0.23, 0.19}, {1.0, 0.58, 0.0}, {0.3, 0.85, 0.39},
                                         {0.0, 0.48, 1.0},   {0.35, 0.34, 0.84}, {1.0, 0.18, 0.33}, {0.2, 0.67, 0.86}};
    static void (*const kGlyphs[])(cairo_t*) = {gear, bell, star, clock, sliders};
    // One hash makes both choices: the remainder by eight picks the colour and the quotient's
    // remainder by five picks the glyph, so the same name always gets the same icon from a given
    // standard library.
    const size_t hash = std::hash<std::string>{}(name);
    const double* colour = kColours[hash % std::size(kColours)];
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pixels, pixels);
    cairo_t* cr = cairo_create(surface);
    // From here on, coordinates are icon units; for 58 pixels the factor is 2.
    cairo_scale(cr, pixels / 29.0, pixels / 29.0);
    // The rounded square, a little lighter at the top.
    const double r = 6.5;
    cairo_new_sub_path(cr);
    // Four quarter arcs of radius 6.5, clockwise from the top-right corner, trace the rounded
    // square; new_sub_path keeps the first arc from joining an earlier point.
    cairo_arc(cr, 29 - r, r, r, -M_PI / 2, 0);
    cairo_arc(cr, 29 - r, 29 - r, r, 0, M_PI / 2);
    cairo_arc(cr, r, 29 - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, r, r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
    cairo_pattern_t* ground = cairo_pattern_create_linear(0, 0, 0, 29);
    // The top stop moves each channel 15% toward white and the bottom stop scales it to 90%: the
    // red {1.0, 0.23, 0.19} runs from {1.0, 0.3455, 0.3115} down to {0.9, 0.207, 0.171}.
    cairo_pattern_add_color_stop_rgb(ground, 0, colour[0] + (1 - colour[0]) * 0.15, colour[1] + (1 - colour[1]) * 0.15,
                                     colour[2] + (1 - colour[2]) * 0.15);
    cairo_pattern_add_color_stop_rgb(ground, 1, colour[0] * 0.9, colour[1] * 0.9, colour[2] * 0.9);
    cairo_set_source(cr, ground);
    cairo_fill(cr);
    cairo_pattern_destroy(ground);
    cairo_set_source_rgb(cr, 1, 1, 1);
    // The glyph uses the white source set above, so it has to come after the background fill.
    kGlyphs[(hash / std::size(kColours)) % std::size(kGlyphs)](cr);
    cairo_destroy(cr);
    std::string png = encodePNG(surface);
    cairo_surface_destroy(surface);
    return png;
}

bool addSettingsIcon(const DeviceImage& image, const std::string& path, const std::string& name) {
    const int pixels = path.find("@3x") != std::string::npos ? 87 : path.find("@2x") != std::string::npos ? 58 : 29;
    return image.writeFile(path, settingsIconPNG(pixels, name));
}

std::string addLocalization(const DeviceImage& image, const std::string& folder, const std::string& name) {
    std::string path = fmt::format("{}/{}.lproj", folder, name);
    // The single entry's value is the folder's name, so each localization's table is different.
    if (!image.writeFile(path + "/Localizable.strings", fmt::format("\"LANGUAGE\" = \"{}\";\n", name))) return "";
    return path;
}

std::vector<std::string> addKeyboard(const DeviceImage& image, const std::string& code) {
    std::vector<std::string> paths = {
        fmt::format("{}/TextInput_{}.bundle", kTextInputFolder, code),
        fmt::format("{}/{}", kLinguisticDataFolder, code),
        fmt::format("{}/RequiredAssets_{}.bundle", kLinguisticDataFolder, code),
    };
    // Filler of a fixed size gives each item a non-empty payload; the answer lists bundle, data
    // folder and required assets in that order.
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
