/*
 * Acts on the first command-line option. Each known option does its work and exits the process
 * with status 0, and an unknown one prints usage and exits with 1. With no option it returns to
 * the caller.
 */
#include "App/SWArgvParser.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <fmt/format.h>

#include <unistd.h>

#include "App/SWBuilder.h"
#include "App/SWCLIController.h"
#include "Model/NSUserDefaults+SWPreferences.h"
#include "Model/Plugins/SWPluginLoader.h"
#include "Model/SWCore.h"
#include "Model/SWSystemRestore.h"
#include "Services/SWLocalizationManager.h"
#include "Services/SWLogger.h"
#include "Services/UIDevice+Actions.h"

namespace {

// Writes raw bytes to stderr, so braces or percent signs in the text go out unchanged.
void writeError(const std::string& text) { std::fwrite(text.data(), 1, text.size(), stderr); }

[[noreturn]] void usage(const char* program, const char* option) {
    writeError(fmt::format(
        "{}: illegal option {}\nusage: {} [-clean [-respring | -autorespring] | -cli | -respring | "
        "-restore-togglable-items]\n",
        program, option, program));
    std::exit(1);
}

// The word after "-clean" chooses what follows the cleaning.
unsigned long cleanAction(const char* word) {
    // A missing or unknown word gives 0, which means clean only. For example, "-clean -respring"
    // gives 3.
    if (!word) return 0;
    if (std::strcmp(word, "-printresults") == 0) return 1;
    if (std::strcmp(word, "-autorespring") == 0) return 2;
    if (std::strcmp(word, "-respring") == 0) return 3;
    return 0;
}

}  // namespace

bool SWArgvParser::cleanWithAction(unsigned long action) {
    SWBuilder& builder = SWBuilder::shared();
    SWCore& core = builder.core();
    SWCleanupSettings& settings = builder.cleanupSettings();
    core.setAnalyze(false);
    // Standard error: what "-printresults" writes is read by other programs.
    writeError(SWCLIController::keptAsideSettingsNotice());
    core.cleanWithSettings(settings);
    bool shouldRespring = false;
    // Only modes 1 and 2 judge whether a respring is due, from the two cache steps being enabled.
    // Mode 3 always resprings, and mode 0 neither prints nor resprings.
    if (action == 1 || action == 2)
        shouldRespring = settings.isCleanupStepEnabled("CACHEFILES") || settings.isCleanupStepEnabled("TEMPFILES");
    if (action == 1) {
        // Prints key=value lines through the console logger, flushed because exit follows.
        SWLogger::console().logf("success=true\nfreed={}\ndeleted={}\nshouldrespring={}\n",
                                 core.humanReadableFreedSpace(), core.fileCount(), shouldRespring ? "true" : "false");
        SWLogger::console().flush();
    } else if ((action == 2 && shouldRespring) || action == 3) {
        UIDeviceActions::rebuildUICacheAndRespring();
    }
    // Always true, and the caller ignores it.
    return true;
}

void SWArgvParser::printSettings() {
    SWBuilder& builder = SWBuilder::shared();
    // For example, "en" with plugins a and b prints "language=en" and then "plugins=a,b". With no
    // plugins, the second line is left out.
    std::string text = "language=" + builder.localizationManager()->userLanguage();
    std::vector<std::string> plugins = builder.pluginLoader()->pluginIdentifiersToLoadIntoSpringBoard();
    if (!plugins.empty()) {
        text += "\nplugins=";
        for (size_t i = 0; i < plugins.size(); ++i) text += (i ? "," : "") + plugins[i];
    }
    SWLogger::console().logln(text);
    SWLogger::console().flush();
}

void SWArgvParser::parseArgumentVector(char* argv[], int argc) {
    if (argc <= 1) return;
    // A null argv entry reads as empty, so the strcmp calls below never see null, and an empty
    // option falls through to usage.
    const char* program = argv[0] ? argv[0] : "";
    const char* option = argv[1] ? argv[1] : "";
    if (std::strcmp(option, "-clean") == 0) {
        cleanWithAction(cleanAction(argc > 2 ? argv[2] : nullptr));
        std::exit(0);
    }
    if (std::strcmp(option, "-respring") == 0) {
        UIDeviceActions::rebuildUICacheAndRespring();
        // The home screen going down may well have ended this process too.
        std::exit(0);
    }
    if (std::strcmp(option, "-printsettings") == 0) {
        printSettings();
        std::exit(0);
    }
    if (std::strcmp(option, "-cli") == 0) {
        // Interactive mode needs a terminal on standard input, so piped input is refused with
        // status 1.
        if (!::isatty(STDIN_FILENO)) {
            writeError(kSWCLINeedsTerminalMessage);
            std::exit(1);
        }
        SWCLIController::startCLI();
        std::exit(0);
    }
    if (std::strcmp(option, "-restore-togglable-items") == 0) {
        SWBuilder::shared().systemRestore()->restore();
        std::exit(0);
    }
    // Any other option ends here with status 1, including "-printresults" given first.
    usage(program, option);
}
