#pragma once
// Moves the system's fonts folder from the system partition to the data
// partition, leaving a symbolic link in its place, and back again. The
// folder has two resting states: a real folder at "/System/Library/Fonts"
// (the system partition), or a real folder under "/var" with
// "/System/Library/Fonts" a link to it (the data partition).
//
// The fonts are never missing for longer than the renames of one move
// take, and a move that fails puts everything back: the folder first
// reaches a temporary name beside its new place (renamed there within one
// file system, copied with links, modes, owners and times between two), the
// new place is cleared, the folder renamed into it and, when the fonts went
// to the data partition, the link made; only then is the old copy removed.
// Every step is undone, in reverse, when a later one fails, and the answer
// is the failed step's error.
//
// Paths are resolved inside the device through root's links only, and every
// removal, rename and copy acts on items by name within folders opened that
// way (SWSafePath.h); the items themselves are never followed.

#include <cstdint>
#include <optional>
#include <string>

#include "Foundation/NSError.h"

// Where the fonts are.
enum SWFontsFolderLocation : unsigned {
    SWFontsFolderLocationNone = 0,    // no fonts folder found
    SWFontsFolderLocationSystem = 1,  // on the system partition
    SWFontsFolderLocationData = 2,    // on the data partition
};

inline constexpr const char* kSWErrorDomain = "Sweepora";

class SWFontsFolderMover {
public:
    static constexpr const char* kSystemFolderPath = "/System/Library/Fonts";
    static constexpr const char* kDataFolderPath = "/var/Fonts";
    // The font cache: this entry of the system folder.
    static constexpr const char* kCacheName = "Cache";
    // Appended to what stood at the new place and was moved out of the way.
    static constexpr const char* kMovedAsideSuffix = "OLD";

    virtual ~SWFontsFolderMover() = default;

    // The real folder that holds the fonts: "/System/Library/Fonts" when it
    // is a folder, where it leads when it is a link (resolved through root's
    // links only), nullopt otherwise.
    std::optional<std::string> currentFolderPath() const;
    // None for nullopt; Data for a path in "/var/" or "/private/var/";
    // System otherwise.
    static SWFontsFolderLocation locationForFolderAtPath(const std::optional<std::string>& path);
    SWFontsFolderLocation folderLocation() const;
    // The size of everything in the current folder; 0 when there is none.
    uint64_t folderSize() const;
    // That size for people, without fraction digits, in the unit that suits it.
    std::string humanReadableFolderSize() const;

    // Moves the fonts to the other partition. Answers false with the error
    // of the step that failed (the platform's file error), or with an error
    // of the domain "Sweepora" and code -1 when there is no fonts folder to
    // move; the disk is then as it was. Moving to the data partition needs a
    // real folder at the system path, the font cache ("Cache") in it, and
    // merges a folder left at "/var/Fonts" by an earlier move back into it
    // first. One failure leaves the move in place: when the old copy cannot
    // be removed after a move between file systems, the fonts are in their
    // new place and the error says what is left of the old one.
    bool moveFolderWithError(std::optional<NSError>* error);

protected:
    // The changes a move makes to the disk, in their order.
    enum class Change {
        Stage,         // the fonts renamed or copied to a temporary name beside their new place
        ClearTarget,   // a link at the new place removed, anything else there renamed with "OLD"
        Place,         // the temporary name renamed to the new place
        SetAside,      // (copied to the data partition) the system folder renamed out of the way
        Link,          // (to the data partition) the link at the system path made
        RemoveSource,  // (copied) the old copy removed
    };
    // Asked before each change; an errno other than 0 makes the change fail
    // as if the system had refused it. Tests make one change after another fail.
    virtual int injectedFailure(Change) { return 0; }
};
