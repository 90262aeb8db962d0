// The settings as stored in the defaults' property list, read through the
// settings protocols as a run reads them. Whatever the file says, the steps
// that run are known steps, the attachments mode is one of its three values,
// and the file-type step gets only plain extensions that are not protected.
#include <algorithm>
#include <cstring>
#include <cstdint>
#include <string>

#include "Foundation/NSFileTypeNames.h"
#include "Foundation/NSFoundationVersion.h"
#include "Foundation/NSUserDefaults.h"
#include "FuzzSupport.h"
#include "Model/NSUserDefaults+SWPreferences.h"
#include "Model/SWCustomFile.h"

namespace {

const std::vector<std::string>& vocabulary() {
    static const std::vector<std::string> words = {
        "cleanupSettings", "fileTypes", "customFiles", "languagesToRemove", "testMode", "theme", "warningPopups",
        "ATTACHMENTS", "SAFARI", "APPLICATIONS", "OTAUPDATES", "BATTERYDATA", "DEPENDENCIES", "LOGFILES",
        "CACHEFILES", "TEMPFILES", "FILETYPECLEANUP", "CUSTOMFILES", "filePath", "fileType",
        "customFolderSetting", "recursive", "startPattern", "middlePattern", "endPattern", NSFileTypeDirectory,
        "NSFileTypeRegular", "log", "db", "plist", "*", "", "/", "/var/mobile/Library/Caches", "..", "English",
        "YES", "1", "2", "-1"};
    return words;
}

// What the file-type step puts into the finder's name patterns must match
// only itself: no pattern or path characters, no space or control character,
// whole UTF-8.
bool isPlainExtension(const std::string& type) {
    if (!SWFuzz::isValidUTF8(type)) return false;
    for (unsigned char c : type) {
        if (c <= 0x20 || c == 0x7F || std::strchr("*?[]{}\\/.!'\"", c)) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    SWSetFoundationVersionNumberForTesting(kSWFoundationVersion_iOS_13_0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    std::string path = SWFuzz::writeScratchFile("Preferences/settings.plist", SWFuzz::plistBytes(bytes, size, vocabulary()));
    NSUserDefaults defaults(path);
    SWPreferences::Settings settings(defaults);

    (void)settings.testMode();
    const auto all = settings.allCleanupSteps();
    uint64_t mode = settings.messageAttachmentsMode();
    SW_FUZZ_CHECK(mode <= SWMessageAttachmentsModeOn);
    for (const auto& step : settings.enabledCleanupSteps()) {
        SW_FUZZ_CHECK(std::find(all.begin(), all.end(), step) != all.end(), step);
        SW_FUZZ_CHECK(step != "ATTACHMENTS" || mode != SWMessageAttachmentsModeOff);
        SW_FUZZ_CHECK(settings.isCleanupStepEnabled(step), step);
    }

    auto types = settings.fileTypes();
    SW_FUZZ_CHECK(!types.empty());
    for (const auto& type : types) {
        SW_FUZZ_CHECK(!type.empty());
        SW_FUZZ_CHECK(SWPreferences::protectedFileTypes().count(type) == 0, type);
        SW_FUZZ_CHECK(isPlainExtension(type), type);
    }

    if (auto entries = settings.customFiles()) {
        for (const auto& entry : *entries) {
            // What the entry says survives being stored again.
            auto again = SWCustomFile::fromDictionary(PlistValue(entry.toDictionary()));
            SW_FUZZ_CHECK(again.has_value(), entry.path());
            SW_FUZZ_CHECK(again->path() == entry.path() && again->fileType() == entry.fileType(), entry.path());
            if (entry.isFolder()) {
                SW_FUZZ_CHECK(again->folderMode() == entry.folderMode() && again->recursive() == entry.recursive(),
                              entry.path());
            }
        }
    }
    (void)SWPreferences::languagesToRemove(defaults);
    (void)SWPreferences::theme(defaults);
    (void)defaults.boolForKey("warningPopups");
    return 0;
}
