#pragma once
// A custom cleanup entry: a file or folder the user wants cleaned, kept in
// the defaults under "customFiles" in its dictionary form and applied by the
// cleanup step "CUSTOMFILES". An immutable value.

#include <cstdint>
#include <optional>
#include <string>

#include "Foundation/PropertyList.h"
#include "Model/SWCustomFileMatch.h"

// What a folder entry cleans (the rows of its settings section, in order).
enum SWCustomFolderMode : uint64_t {
    SWCustomFolderModeWholeFolder = 0,         // the folder itself
    SWCustomFolderModeFilesAndSubfolders = 1,  // its files and subfolders
    SWCustomFolderModeOnlyFiles = 2,           // only its files
};

class SWCustomFile {
public:
    // initWithPath:fileType:folderMode:recursive:match:. nullopt when the
    // path or the type is nullopt. fileType is the file manager's type value
    // (NSFileTypeDirectory for a folder, NSFileTypeRegular for a file).
    static std::optional<SWCustomFile> make(std::optional<std::string> path, std::optional<std::string> fileType,
                                            uint64_t folderMode = SWCustomFolderModeWholeFolder,
                                            bool recursive = false,
                                            std::optional<SWCustomFileMatch> match = std::nullopt);

    const std::string& path() const { return path_; }
    const std::string& fileType() const { return fileType_; }
    bool isFolder() const;
    uint64_t folderMode() const { return folderMode_; }
    bool recursive() const { return recursive_; }
    const std::optional<SWCustomFileMatch>& match() const { return match_; }

    // "filePath" and "fileType"; for a folder also "customFolderSetting",
    // "recursive" and each of "startPattern", "middlePattern", "endPattern"
    // whose text is not empty.
    PlistValue::Dictionary toDictionary() const;

    // The entry stored in a dictionary; nullopt when it cannot be built.
    static std::optional<SWCustomFile> fromDictionary(const PlistValue& dictionary);

    bool operator==(const SWCustomFile&) const = default;

private:
    SWCustomFile() = default;
    std::string path_;
    std::string fileType_;
    uint64_t folderMode_ = SWCustomFolderModeWholeFolder;
    bool recursive_ = false;
    std::optional<SWCustomFileMatch> match_;
};
