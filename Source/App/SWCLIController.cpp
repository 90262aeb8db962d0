#include "App/SWCLIController.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <set>

#include "App/SWBuilder.h"
#include "App/SWStdIn.h"
#include "Categories/NSString+SWUtils.h"
#include "Dispatch/Dispatch.h"
#include "Foundation/NSBundle.h"
#include "Foundation/NSCharacterSet.h"
#include "Foundation/NSFoundationVersion.h"
#include "Foundation/NSString.h"
#include "Foundation/NSUserDefaults.h"
#include "Foundation/SWSleep.h"
#include "Model/NSUserDefaults+SWPreferences.h"
#include "Model/SWAppList.h"
#include "Model/SWCore.h"
#include "Model/SWFontsFolderMover.h"
#include "Model/SWSystemRestore.h"
#include "Services/SWDeviceInformation.h"
#include "Services/SWLogger.h"

namespace {

constexpr size_t kTitleWidth = 30;
constexpr uint64_t kExcludedEverywhere = 7;  // cleaning, image tools, language tools

SWLogger& console() { return SWStdIn::console(); }

// Outside text (identifiers from the applications' records, names) reaches
// the terminal as text only: a control character (C0, DEL, C1) or a byte
// that is no UTF-8 could steer root's terminal, so each one shows as "?".
std::string terminalText(std::string_view text) {
    std::string shown;
    shown.reserve(text.size());
    NSString::enumerateCharacters(text, [&](size_t start, size_t end, int32_t c) {
        if (c < 0x20 || c == 0x7f || (c >= 0x80 && c <= 0x9f))
            shown += '?';
        else
            shown.append(text.substr(start, end - start));
        return true;
    });
    return shown;
}

// The words on one line, as the terminal may show them.
std::string shownList(const std::vector<std::string>& words) { return terminalText(NSStringSWUtils::joined(words, " ")); }

void writeState(bool on) {
    if (on)
        console().logfc(kSWConsoleColorGreen, "on\n");
    else
        console().logfc(kSWConsoleColorRed, "off\n");
}

// The words of a line, split at every white-space character (adjacent ones
// give empty words, which the settings and the application list drop).
std::vector<std::string> wordsOfLine(const std::string& line) {
    return NSString::componentsSeparatedByCharactersInSet(line, NSCharacterSet::whitespaceAndNewlineCharacterSet());
}

// The first "PREV" is replaced by the previous list, appended at the end.
void expandPrevious(std::vector<std::string>& words, const std::vector<std::string>& previous) {
    auto prev = std::find(words.begin(), words.end(), "PREV");
    if (prev == words.end()) return;
    words.erase(prev);
    words.insert(words.end(), previous.begin(), previous.end());
}

std::string infoString(const char* key, const char* fallback) {
    const PlistValue* value = NSBundle::mainBundle().objectForInfoDictionaryKey(key);
    return value && value->isString() ? value->stringValue() : fallback;
}

// The printout a "More" operation ends with: the count, or the count and the
// freed space.
std::function<void()> resultsOf(SWCore& core, bool withSize) {
    return [&core, withSize] {
        SWCLIController::printResultsWithFileCount(
            core.fileCount(), withSize ? std::optional<std::string>(core.humanReadableFreedSpace()) : std::nullopt);
    };
}

}  // namespace

SWBuilder& SWCLIController::builder() { return SWBuilder::shared(); }

std::string SWCLIController::terminalNameOfStep(const std::string& key) {
    static const std::map<std::string, std::string> names = {
        {"ATTACHMENTS", "Message attachments"},
        {"SAFARI", "Safari"},
        {"APPLICATIONS", "Applications"},
        {"OTAUPDATES", "OTA updates"},
        {"BATTERYDATA", "Battery data"},
        {"DEPENDENCIES", "Unused dependencies"},
        {"LOGFILES", "Log files"},
        {"CACHEFILES", "Cache files"},
        {"TEMPFILES", "Temporary files"},
        {"FILETYPECLEANUP", "Filetype"},
        {"CUSTOMFILES", "Custom files and folders"},
    };
    auto found = names.find(key);
    return found != names.end() ? found->second : key;
}

std::string SWCLIController::titleLine(const std::string& name, const std::string& version) {
    const NSUInteger lengths = NSString::length(name) + NSString::length(version);
    std::string line(lengths < 28 ? (28 - lengths) / 2 : 0, ' ');
    line += name + " v" + version;
    line.resize(NSString::byteOffsetOfPosition(line, kTitleWidth));
    line.append(kTitleWidth - std::min<NSUInteger>(NSString::length(line), kTitleWidth), ' ');
    return terminalText(line);
}

void SWCLIController::printTitle() {
    SWLogger& out = console();
    std::string title = titleLine(infoString("CFBundleDisplayName", kSWBundleDisplayName),
                                  infoString("CFBundleShortVersionString", kSWBundleShortVersion));
    std::string address = "   " + std::string(kRepositoryAddress) + "   ";
    address.resize(kTitleWidth, ' ');
    out.clear();
    out.logfc(kSWConsoleColorYellow, "_------------------------------_\n_");
    out.log(title);
    out.logfc(kSWConsoleColorYellow, "_\n_");
    out.log(address);
    out.logfc(kSWConsoleColorYellow, "_\n ------------------------------\n\n");
}

void SWCLIController::printResultsWithFileCount(uint64_t fileCount,
                                                const std::optional<std::string>& freedSpaceString) {
    SWLogger& out = console();
    out.clear();
    // A run that could not do all it was asked says what instead.
    const auto& notes = builder().core().summaryNotes();
    if (notes.empty()) {
        out.logfc(kSWConsoleColorGreen, "Operation completed!\n\n");
    } else {
        for (const auto& note : notes) out.logfc(kSWConsoleColorRed, "{}\n", note);
        out.log("\n");
    }
    out.log("Processed files: ");
    out.logfc(kSWConsoleColorYellow, "{}\n", fileCount);
    if (freedSpaceString) {
        out.log("Total size: ");
        out.logfc(kSWConsoleColorYellow, "{}\n", terminalText(*freedSpaceString));
    }
    if (!builder().core().analyze() && builder().core().backup()) {
        std::string notice = keptAsideSettingsNotice();
        if (!notice.empty()) out.logfc(kSWConsoleColorRed, "\n{}", notice);
    }
    out.flush();
}

std::string SWCLIController::keptAsideSettingsNotice() {
    auto kept = builder().cleanupSettings().keptAsideSettings();
    if (!kept) return {};
    return "The stored settings did not read and are kept as " + terminalText(*kept) +
           ". Until test mode, a cleanup step, the custom files or the file types are changed in the settings, "
           "every run is a test run: files go to backups and nothing is deleted for good.\n";
}

void SWCLIController::executeBlockInBackground(const std::function<void()>& block, const std::string& waitMessage) {
    // The flag is the one thing both threads touch; release and acquire
    // order everything the block did before the caller goes on.
    auto done = std::make_shared<std::atomic<bool>>(false);
    dispatch_async(dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_HIGH, 0), [block, done] {
        block();
        done->store(true, std::memory_order_release);
    });
    SWLogger& out = console();
    unsigned step = 0;
    for (;;) {
        if (step % 4 == 0) {
            out.clear();
            out.log(waitMessage);
            step = 1;
        } else {
            out.log(" .");
            ++step;
        }
        out.flush();
        if (done->load(std::memory_order_acquire)) return;
        SWSleepForTimeInterval(0.5);
        if (done->load(std::memory_order_acquire)) return;
    }
}

std::vector<SWCLIController::MoreOperation> SWCLIController::moreOperations() {
    SWBuilder& builder = SWCLIController::builder();
    SWCore& core = builder.core();
    core.setAnalyze(false);
    SWAssetsSettings& assets = builder.assetsSettings();
    SWLanguagesSettings& languages = builder.languagesSettings();

    const std::string unsupported = "The selected operation is not supported on this device.";
    const std::string noLanguage = "You haven't selected any language to remove.";
    std::optional<std::set<std::string>> chosen = languages.languagesToRemove();
    const bool anyLanguage = chosen && !chosen->empty();

    std::vector<MoreOperation> table;
    table.push_back({"Restore backup files", "Restoring backup files", [&core] { core.restoreBackupFiles(); }, true,
                     "", resultsOf(core, false)});
    table.push_back({"Remove backup files", "Removing backup files", [&core] { core.removeBackupFiles(); }, true, "",
                     resultsOf(core, false)});
    struct Scale {
        uint64_t scale;
        uint64_t kind;
    };
    for (Scale each : {Scale{1, SWDeviceInformation::isNonRetinaDevice()},
                       Scale{2, SWDeviceInformation::isRetina2xDevice()},
                       Scale{3, SWDeviceInformation::isRetina3xDevice()}}) {
        table.push_back({fmt::format("Remove @{}x images", each.scale), fmt::format("Removing @{}x images", each.scale),
                         [&core, &assets, scale = each.scale] { core.removeImagesWithScale(scale, assets); },
                         each.kind == 0, unsupported, resultsOf(core, true)});
    }
    table.push_back({"Remove iPad images", "Removing iPad images",
                     [&core, &assets] { core.removeIPadImagesWithSettings(assets); },
                     SWDeviceInformation::isiPad() == 0, unsupported, resultsOf(core, true)});
    table.push_back({"Remove 4'' display images", "Removing 4'' display images",
                     [&core, &assets] { core.remove4InchImagesWithSettings(assets); },
                     SWDeviceInformation::is4inchDevice() == 0, unsupported, resultsOf(core, true)});
    table.push_back({"Remove iTunesArtwork files", "Removing iTunesArtwork files",
                     [&core, &assets] { core.removeITunesArtworksWithSettings(assets); }, true, "",
                     resultsOf(core, true)});
    table.push_back({"Remove languages", "Removing languages",
                     [&core, &languages] { core.removeLanguagesWithSettings(languages); }, anyLanguage, noLanguage,
                     resultsOf(core, true)});
    table.push_back({"Remove keyboards", "Removing keyboards",
                     [&core, &languages] { core.removeKeyboardsWithSettings(languages); }, anyLanguage, noLanguage,
                     resultsOf(core, true)});
    table.push_back({"Remove voice control languages", "Removing voice control languages",
                     [&core, &languages] { core.removeVoiceControlLanguagesWithSettings(languages); }, anyLanguage,
                     noLanguage, resultsOf(core, true)});

    // The mover and the move's error are shared by the operation and its
    // completion, which runs once the operation has ended.
    std::shared_ptr<SWFontsFolderMover> mover = builder.fontsFolderMover();
    auto error = std::make_shared<std::optional<NSError>>();
    table.push_back({"Move fonts folder", "Moving fonts folder",
                     [mover, error] {
                         error->reset();
                         if (!mover->moveFolderWithError(error.get()) && !*error)
                             *error = NSError(kSWErrorDomain, -1, {});
                     },
                     NSFoundationVersionNumber() < kSWFoundationVersion_iOS_7_0,
                     "The fonts folder can only be moved on iOS 6.1 and earlier.",
                     [mover, error] { printFontsReport(*error, mover->folderLocation()); }});

    // Made here, on the main thread, with its collaborators from the builder.
    std::shared_ptr<SWSystemRestore> restore = builder.systemRestore();
    table.push_back({"Restore launch daemons, Cydia Substrate addons and Preference Bundles",
                     "Restoring launch daemons, Cydia Substrate addons and Preference Bundles",
                     [restore] { restore->restore(); }, true, "", [] { printRestoreReport(); }});
    return table;
}

void SWCLIController::printFontsReport(const std::optional<NSError>& error, uint64_t folderLocation) {
    SWLogger& out = console();
    out.clear();
    if (error) {
        out.log("An error occurred while moving the fonts folder.\n\n");
        out.logf("Error description:\n{}\n\n", terminalText(error->localizedDescription()));
        out.logf("Please email at '{}' if you need assistance.\n", kSupportAddress);
    } else if (folderLocation == 2) {
        out.logfc(kSWConsoleColorGreen, "Fonts folder moved from '{}' to '{}'.\n", "system", "data");
    } else {
        out.logfc(kSWConsoleColorGreen, "Fonts folder moved from '{}' to '{}'.\n", "data", "system");
    }
}

void SWCLIController::printRestoreReport() {
    SWLogger& out = console();
    out.clear();
    out.logfc(kSWConsoleColorGreen, "Operation completed!\n\n");
    out.log("Please reboot your device for changes to take effect.\n");
}

bool SWCLIController::showMoreMenu() {
    std::vector<MoreOperation> table = moreOperations();
    SWLogger& out = console();
    for (;;) {
        out.clear();
        out.logfc(kSWConsoleColorYellow, "What do you want to do?\n\n");
        for (size_t i = 0; i < table.size(); ++i) {
            out.logfc(kSWConsoleColorYellow, "{}) ", i + 1);
            out.logf("{}\n", table[i].name);
        }
        out.logfc(kSWConsoleColorYellow, "\n0) ");
        out.log("Back to main menu\n\nChoice = ");
        out.flush();

        std::optional<uint64_t> choice = SWStdIn::getUnsigned();
        if (!choice) return false;
        if (*choice == 0) return true;
        if (*choice > table.size()) continue;
        const MoreOperation& entry = table[*choice - 1];
        if (entry.available) {
            executeBlockInBackground(entry.operation, entry.waitMessage + ", please wait");
            if (entry.completion) entry.completion();
        } else {
            out.clear();
            out.logfc(kSWConsoleColorRed, "{}", entry.errorMessage);
        }
        if (!SWStdIn::pause()) return false;
    }
}

namespace {

// The two list prompts: the prompt in yellow, then one line. An empty line
// changes nothing, "DEL" clears the list; any other line is split into words
// with the first "PREV" replaced by the list so far, and handed to store.
// Answers false when the input has ended.
bool editList(std::string_view prompt, const std::function<std::vector<std::string>()>& current,
              const std::function<void()>& clear, const std::function<void(const std::vector<std::string>&)>& store) {
    console().logfc(kSWConsoleColorYellow, "{}", prompt);
    console().flush();
    std::optional<std::string> line = SWStdIn::getString();
    if (!line) return false;
    if (line->empty()) return true;
    if (*line == "DEL") {
        clear();
        return true;
    }
    std::vector<std::string> words = wordsOfLine(*line);
    expandPrevious(words, current());
    store(words);
    return true;
}

}  // namespace

bool SWCLIController::showFileTypesMenu() {
    SWCleanupSettings& settings = builder().cleanupSettings();
    return editList(
        "\n\nFiletypes to clean (separated by space. \"PREV\" expands to the previous filetypes, \"DEL\" deletes all "
        "filetypes): ",
        [&settings] { return settings.fileTypes(); },
        // An empty list stands for the default types.
        [&settings] { settings.setFileTypes(PlistValue::Array{}); },
        [&settings](const std::vector<std::string>& words) {
            settings.setFileTypes(PlistValue::Array(words.begin(), words.end()));
        });
}

bool SWCLIController::showExcludedAppsMenu() {
    std::shared_ptr<SWAppList> apps = builder().appList();
    return editList(
        "\n\nExcluded apps bundle IDs (separated by space. \"PREV\" expands to the previous excluded apps, \"DEL\" "
        "deletes all excluded apps): ",
        [&apps] { return apps->excludedAppsIdentifiers(); }, [&apps] { apps->removeAllExcludedApps(); },
        [&apps](const std::vector<std::string>& identifiers) {
            // Identifiers not named keep their masks; unknown ones are
            // ignored by the list.
            if (identifiers.empty()) apps->removeAllExcludedApps();
            for (const std::string& identifier : identifiers) apps->setExclusionMask(kExcludedEverywhere, identifier);
        });
}

bool SWCLIController::showLanguagesToRemoveMenu() {
    SWLanguagesSettings& settings = builder().languagesSettings();
    const std::vector<std::string> removable = settings.removableLanguages();
    const uint64_t selectAll = removable.size() + 1;
    SWLogger& out = console();
    for (;;) {
        std::set<std::string> chosen = settings.languagesToRemove().value_or(std::set<std::string>{});
        out.clear();
        out.logfc(kSWConsoleColorYellow, "Languages to remove:\n\n");
        for (size_t i = 0; i < removable.size(); ++i) {
            out.logfc(kSWConsoleColorYellow, "{}", i + 1);
            out.logf(") {}", terminalText(removable[i]));
            if (chosen.count(removable[i])) out.logfc(kSWConsoleColorGreen, " v");
            out.log("\n");
        }
        out.logfc(kSWConsoleColorYellow, "\n{}) ", selectAll);
        out.log("Select/unselect all\n\n");
        out.logfc(kSWConsoleColorYellow, "0) ");
        out.log("Back to settings menu\n\nChoice = ");
        out.flush();

        std::optional<uint64_t> choice = SWStdIn::getUnsigned();
        if (!choice) return false;
        if (*choice == 0) return true;
        if (*choice < selectAll) {
            const std::string& name = removable[*choice - 1];
            if (chosen.count(name))
                settings.removeLanguageToRemove(name);
            else
                settings.addLanguageToRemove(name);
        } else if (*choice == selectAll) {
            // Everything offered already chosen: choose none; otherwise
            // exactly what is offered.
            bool allChosen = std::all_of(removable.begin(), removable.end(),
                                         [&chosen](const std::string& name) { return chosen.count(name) > 0; });
            if (allChosen)
                settings.removeAllLanguagesToRemove();
            else
                settings.setLanguagesToRemove(std::set<std::string>(removable.begin(), removable.end()));
        }
    }
}

bool SWCLIController::showSettingsMenu() {
    SWBuilder& builder = SWCLIController::builder();
    SWLogger& out = console();
    for (;;) {
        SWCleanupSettings& settings = builder.cleanupSettings();
        const std::vector<std::string> steps = settings.allCleanupSteps();
        const uint64_t n = steps.size();
        out.clear();
        out.logfc(kSWConsoleColorYellow, "Settings:\n\n");
        out.logfc(kSWConsoleColorYellow, "1) ");
        out.log("Test mode: ");
        // Settings kept aside make every run a test run: shown as test mode.
        const bool testRuns = settings.runsAreTestRuns();
        writeState(testRuns);
        out.logfc(kSWConsoleColorYellow, "2) ");
        out.logf("{}: ", terminalNameOfStep("ATTACHMENTS"));
        switch (settings.messageAttachmentsMode()) {
            case SWMessageAttachmentsModeSmart: out.logfc(kSWConsoleColorGreen, "{}\n", "smart"); break;
            case SWMessageAttachmentsModeOn: out.logfc(kSWConsoleColorGreen, "{}\n", "on"); break;
            default: out.logfc(kSWConsoleColorRed, "off\n"); break;
        }
        for (uint64_t i = 1; i < n; ++i) {
            out.logfc(kSWConsoleColorYellow, "{}) ", i + 2);
            out.logf("{}: ", terminalNameOfStep(steps[i]));
            writeState(settings.isCleanupStepEnabled(steps[i]));
        }
        out.logfc(kSWConsoleColorYellow, "{}) ", n + 2);
        out.log("Filetypes to clean: ");
        out.logfc(kSWConsoleColorYellow, "{}\n", shownList(settings.fileTypes()));
        out.logfc(kSWConsoleColorYellow, "{}) ", n + 3);
        out.log("Excluded apps: ");
        out.logfc(kSWConsoleColorYellow, "{}\n", shownList(builder.appList()->excludedAppsIdentifiers()));
        out.logfc(kSWConsoleColorYellow, "{}) ", n + 4);
        out.log("Languages to remove...\n\n");
        out.logfc(kSWConsoleColorYellow, "0) ");
        out.log("Back to main menu\n\nChoice = ");
        out.flush();

        std::optional<uint64_t> choice = SWStdIn::getUnsigned();
        bool inputGoesOn = true;
        if (!choice) {
            inputGoesOn = false;
        } else if (*choice == 1) {
            settings.setTestMode(!testRuns);
        } else if (*choice == 2) {
            settings.setMessageAttachmentsMode((settings.messageAttachmentsMode() + 1) % 3);
        } else if (*choice >= 3 && *choice <= n + 1) {
            const std::string& key = steps[*choice - 2];
            settings.setCleanupStep(key, !settings.isCleanupStepEnabled(key));
        } else if (*choice == n + 2) {
            inputGoesOn = showFileTypesMenu();
        } else if (*choice == n + 3) {
            inputGoesOn = showExcludedAppsMenu();
        } else if (*choice == n + 4) {
            inputGoesOn = showLanguagesToRemoveMenu();
        }
        builder.defaults().synchronize();
        if (!inputGoesOn) return false;
        if (*choice == 0) return true;
    }
}

void SWCLIController::startCLI() {
    SWBuilder& builder = SWCLIController::builder();
    SWCore& core = builder.core();
    SWCleanupSettings& settings = builder.cleanupSettings();
    SWLogger& out = console();
    for (;;) {
        printTitle();
        out.logfc(kSWConsoleColorYellow, "What do you want to do?\n\n1) ");
        out.log("Analyze\n");
        out.logfc(kSWConsoleColorYellow, "2) ");
        out.log("Clean up\n\n");
        out.logfc(kSWConsoleColorYellow, "3) ");
        out.log("More ...\n\n");
        out.logfc(kSWConsoleColorYellow, "9) ");
        out.log("Settings\n\n");
        out.logfc(kSWConsoleColorYellow, "0) ");
        out.log("Exit\n\nChoice = ");
        out.flush();

        std::optional<uint64_t> choice = SWStdIn::getUnsigned();
        bool inputGoesOn = choice.has_value();
        if (inputGoesOn) {
            out.clear();
            if (*choice == 0) {
                out.clear();
                out.flush();
                return;
            }
            if (*choice == 1 || *choice == 2) {
                core.setAnalyze(*choice == 1);
                core.cleanWithSettings(settings);
                printResultsWithFileCount(core.fileCount(), core.humanReadableFreedSpace());
                inputGoesOn = SWStdIn::pause();
            } else if (*choice == 3) {
                inputGoesOn = showMoreMenu();
            } else if (*choice == 9) {
                inputGoesOn = showSettingsMenu();
            }
        }
        if (!inputGoesOn) {
            out.log("\n");
            out.flush();
            return;
        }
    }
}
