/*
 * Converts custom cleanup entries to and from their stored dictionary form. make builds the value
 * and refuses a missing path or type. toDictionary writes only path and type for a file, and for a
 * folder adds mode, recursion and non-empty patterns. fromDictionary reads them back, refusing an
 * entry whose pattern or mode has the wrong type, and ends in make so the same missing-field rule
 * applies.
 */
#include "Model/SWCustomFile.h"

#include "Foundation/NSFileTypeNames.h"
#include "Foundation/NSObjectValue.h"

namespace {

// The dictionary keys, shared by toDictionary and fromDictionary so that a stored entry reads back
// under the same names.
constexpr const char* kFilePath = "filePath";
constexpr const char* kFileType = "fileType";
constexpr const char* kFolderMode = "customFolderSetting";
constexpr const char* kRecursive = "recursive";
constexpr const char* kStartPattern = "startPattern";
constexpr const char* kMiddlePattern = "middlePattern";
constexpr const char* kEndPattern = "endPattern";

// A pattern as stored: absent is nullopt; a value that is no text makes the
// whole entry unusable (outer nullopt), since ignoring it would widen what
// the entry deletes.
std::optional<std::optional<std::string>> storedPattern(const PlistValue& dictionary, const char* key) {
    const PlistValue* value = dictionary.objectForKey(key);
    if (!value) return std::optional<std::string>();
    if (!value->isString()) return std::nullopt;
    return std::optional<std::string>(value->stringValue());
}

}  // namespace

std::optional<SWCustomFile> SWCustomFile::make(std::optional<std::string> path, std::optional<std::string> fileType,
                                               uint64_t folderMode, bool recursive,
                                               std::optional<SWCustomFileMatch> match) {
    if (!path || !fileType) return std::nullopt;
    SWCustomFile entry;
    entry.path_ = std::move(*path);
    entry.fileType_ = std::move(*fileType);
    entry.folderMode_ = folderMode;
    entry.recursive_ = recursive;
    entry.match_ = std::move(match);
    return entry;
}

bool SWCustomFile::isFolder() const { return fileType_ == NSFileTypeDirectory; }

PlistValue::Dictionary SWCustomFile::toDictionary() const {
    PlistValue::Dictionary dictionary{{kFilePath, path_}, {kFileType, fileType_}};
    // A file entry stores no mode, recursion or pattern, so reading it back gives the defaults:
    // whole folder, not recursive, no match.
    if (!isFolder()) return dictionary;
    dictionary[kFolderMode] = folderMode_;
    dictionary[kRecursive] = recursive_;
    if (match_) {
        for (const auto& [key, text] : {std::pair{kStartPattern, &match_->prefix()},
                                        std::pair{kMiddlePattern, &match_->containing()},
                                        std::pair{kEndPattern, &match_->suffix()}}) {
            // An empty text is left out, so it reads back as absent; a match whose three texts are
            // all empty therefore comes back as no match at all.
            if (*text && !(*text)->empty()) dictionary[key] = **text;
        }
    }
    return dictionary;
}

std::optional<SWCustomFile> SWCustomFile::fromDictionary(const PlistValue& dictionary) {
    if (!dictionary.isDictionary()) return std::nullopt;
    auto prefix = storedPattern(dictionary, kStartPattern);
    auto containing = storedPattern(dictionary, kMiddlePattern);
    auto suffix = storedPattern(dictionary, kEndPattern);
    // A single pattern of the wrong type refuses the whole entry before any other field is read.
    if (!prefix || !containing || !suffix) return std::nullopt;

    uint64_t folderMode = SWCustomFolderModeWholeFolder;
    if (const PlistValue* mode = dictionary.objectForKey(kFolderMode)) {
        // A mode that is no number would otherwise read as 0, the whole
        // folder: more than the entry was ever meant to delete.
        auto value = NSObjectValue::unsignedIntegerValue(*mode);
        if (!value) return std::nullopt;
        folderMode = *value;
    }
    bool recursive = false;
    if (const PlistValue* flag = dictionary.objectForKey(kRecursive)) {
        // Unlike the mode, a flag that reads as no boolean falls back to not recursive, which
        // deletes less rather than more.
        recursive = NSObjectValue::boolValue(*flag).value_or(false);
    }
    // Whatever stringForKey gives for the path and type goes to make, which refuses nullopt; with
    // all three patterns absent, the match passed is nullopt.
    return make(dictionary.stringForKey(kFilePath), dictionary.stringForKey(kFileType), folderMode, recursive,
                SWCustomFileMatch::make(std::move(*prefix), std::move(*containing), std::move(*suffix)));
}
