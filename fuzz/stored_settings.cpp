// The settings as stored in the defaults' property list, read through the
// settings protocols as a run reads them. Whatever the file says, the steps
// that run are known steps, the attachments mode is one of its three values,
// and the file-type step gets only plain extensions that are not protected.
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "Categories/NSUserDefaults+SWPreferences.h"
#include "Foundation/NSFileTypeNames.h"
#include "Foundation/NSFoundationVersion.h"
#include "Foundation/NSUserDefaults.h"
#include "FuzzSupport.h"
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

bool isPlainExtension(const std::string& type) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(type.data());
    int32_t length = static_cast<int32_t>(type.size());
    for (int32_t i = 0; i < length;) {
        UChar32 c;
        U8_NEXT(bytes, i, length, c);
        if (c < 0) return false;
        if (c == '_' || c == '-' || c == '%') continue;
        if (!(U_MASK(u_charType(c)) & (U_GC_L_MASK | U_GC_M_MASK | U_GC_N_MASK))) return false;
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
