// The user's own cleanup entries and what each of them must take or leave.

#include "DevicePlanter.h"

#include "Foundation/NSFileTypeNames.h"

namespace DevicePopulateSteps {

namespace {

PlistValue::Dictionary customFile(const std::string& path) { return {{"filePath", path}, {"fileType", NSFileTypeRegular}}; }

// A folder entry's stored name pattern; a text left out is not stored.
struct StoredPattern {
    const char* start = nullptr;
    const char* middle = nullptr;
    const char* end = nullptr;
};

PlistValue::Dictionary customFolder(const std::string& path, int mode, bool recursive, StoredPattern pattern = {}) {
    PlistValue::Dictionary entry{{"filePath", path},
                                 {"fileType", NSFileTypeDirectory},
                                 {"customFolderSetting", mode},
                                 {"recursive", recursive}};
    if (pattern.start) entry["startPattern"] = pattern.start;
    if (pattern.middle) entry["middlePattern"] = pattern.middle;
    if (pattern.end) entry["endPattern"] = pattern.end;
    return entry;
}

}  // namespace

PlistValue::Array plantCustomEntries(Planter& p) {
    Tags unit = {"CUSTOMFILES"};
    p.bulkFile(home("Media/Recordings/Old Memo.m4a"), unit);
    p.bulkFile(home("Media/Recordings/Kept Memo.m4a"), {Tag::Keep});
    p.file(home("Documents/Downloads/OldStuff/a.zip"));
    p.file(home("Documents/Downloads/OldStuff/nested/b.zip"));
    p.record(home("Documents/Downloads/OldStuff"), unit);
    p.file(home("Documents/Downloads/kept.zip"), {Tag::Keep});
    // Direct entries ending in ".part": files and folders, but not below.
    p.file(home("Documents/Exports/a.part"), unit);
    p.file(home("Documents/Exports/b.part/inner.txt"));
    p.record(home("Documents/Exports/b.part"), unit);
    p.file(home("Documents/Exports/sub/c.part"), {Tag::Keep});
    p.file(home("Documents/Exports/d.txt"), {Tag::Keep});
    // Every file ending in ".bak" anywhere below; no folder.
    p.file(home("Documents/Backups/a.bak"), unit);
    p.file(home("Documents/Backups/sub/c.bak"), unit);
    p.file(home("Documents/Backups/sub.bak/inner.txt"), {Tag::Keep});
    p.file(home("Documents/Backups/x.txt"), {Tag::Keep});
    // The files directly in a folder.
    p.bulkFile(home("Media/Downloads/Incoming/file1.zip"), unit);
    p.file(home("Media/Downloads/Incoming/file2.pdf"), unit);
    p.file(home("Media/Downloads/Incoming/Nested/keep.pdf"), {Tag::Keep});
    p.link(home("Media/Downloads/Incoming/etc"), "/etc", {Tag::Keep});
    // Everything named "cache-..." anywhere below, a matching folder whole.
    p.file(home("Documents/Cache/cache-a"), unit);
    p.file(home("Documents/Cache/cache-dir/inner"));
    p.file(home("Documents/Cache/cache-dir/cache-inner"));
    p.record(home("Documents/Cache/cache-dir"), unit);
    p.file(home("Documents/Cache/nested/cache-b"), unit);
    p.file(home("Documents/Cache/nested/keep"), {Tag::Keep});
    p.file(home("Documents/Cache/notcache-c"), {Tag::Keep});
    p.file(home("Documents/Keep/kept.txt"), {Tag::Keep});

    return {
        customFile("/var/mobile/Media/Recordings/Old Memo.m4a"),
        customFolder("/var/mobile/Documents/Downloads/OldStuff", 0, false),
        customFolder("/var/mobile/Documents/Exports", 1, false, {.end = ".part"}),
        customFolder("/var/mobile/Documents/Backups", 2, true, {.end = ".bak"}),
        customFolder("/var/mobile/Media/Downloads/Incoming", 2, false),
        customFolder("/var/mobile/Documents/Cache", 1, true, {.start = "cache-"}),
        // A folder entered as a file: only a regular file is taken.
        customFile("/var/mobile/Documents/Keep"),
        // Entries that would reach far beyond what they name.
        customFile("relative/notes.txt"),
        customFolder("/var/mobile/../../private/etc", 0, false),
        customFolder("/", 1, false),
        customFolder("/var/mobile/Documents/..", 1, true),
        customFile("   "),
    };
}

}  // namespace DevicePopulateSteps
