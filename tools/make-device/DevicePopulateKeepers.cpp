// What no step may touch: photos, documents, databases, preferences.

#include "DevicePlanter.h"

namespace DevicePopulateSteps {

// Every entry here carries Tag::Keep, whether planted through bulkFile or file, and the paths span
// the home folder, the library and system folders.
void plantKeepers(Planter& p) {
    Tags keep = {Tag::Keep};
    p.bulkFile(home("Documents/Important.pdf"), keep);
    // Numbering starts at 10, so the names never meet IMG_0001.JPG from the file-types step. For
    // example, a bulk of 3 gives six photos, IMG_0010.JPG to IMG_0015.JPG.
    for (size_t i = 0; i < p.bulk() * 2; ++i) p.bulkFile(home(fmt::format("Media/DCIM/100APPLE/IMG_{:04}.JPG", 10 + i)), keep);
    p.bulkFile(home("Media/iTunes_Control/Music/F00/ABCD.mp3"), keep);
    p.bulkFile(lib("AddressBook/AddressBook.sqlitedb"), keep);
    p.file(lib("Preferences/com.apple.springboard.plist"), keep);
    p.bulkFile(lib("Notes/notes.sqlite"), keep);
    p.bulkFile(lib("Mail/Envelope Index"), keep);
    p.file(lib("Mail/Downloads/attachment.pdf"), keep);
    p.file("/private/etc/apt/sources.list.d/example.list", keep);
    p.file("/Library/MobileSubstrate/DynamicLibraries/StatusBarClock.dylib", keep);
    p.file("/Library/MobileSubstrate/DynamicLibraries/StatusBarClock.plist", keep);
    p.file("/Library/Caches/com.apple.xpcd/cache.plist", keep);
}

}  // namespace DevicePopulateSteps
