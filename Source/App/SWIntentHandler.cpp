#include "App/SWIntentHandler.h"

#include <cstdio>

#include <fmt/format.h>

#include "Foundation/NSFoundationVersion.h"
#include "Foundation/SWBuildProfile.h"

namespace {

// Texts from other applications reach the terminal: control characters
// show as "?".
std::string printable(const std::string& text) {
    std::string out;
    for (unsigned char c : text.substr(0, 2048)) out += (c < 0x20 || c == 0x7f) ? '?' : static_cast<char>(c);
    return out;
}

void note(const std::string& text) { std::fwrite(text.data(), 1, text.size(), stderr); }

}  // namespace

bool SWIntentHandler::shortcutItemsAvailable() const {
    return !SWCurrentBuildProfile().endsBefore(kSWFoundationVersion_iOS_6_0) &&
           NSFoundationVersionNumber() >= kSWFoundationVersion_iOS_9_0;
}

void SWIntentHandler::handleURL(const std::string& url, const std::optional<std::string>& sourceApplication) {
    note(fmt::format("Sweepora: URL request accepted: {} (from {})\n", printable(url),
                     sourceApplication ? printable(*sourceApplication) : std::string("an unknown application")));
}

void SWIntentHandler::handleShortcutItemWithType(const std::string& type) {
    note(fmt::format("Sweepora: shortcut item accepted: {}\n", printable(type)));
}
