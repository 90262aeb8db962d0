/*
 * Checks custom cleanup entries: building them from a path, a file type and optional folder
 * settings and name match, writing them to a plist dictionary, and reading them back. make returns
 * nothing without a path or a type, and a match needs at least one of its three texts.
 * toDictionary chooses per entry which keys to write. fromDictionary rejects dictionaries whose
 * required or pattern values have the wrong kind, so comparing key sets and whole optionals covers
 * both directions.
 */
#include <gtest/gtest.h>

#include <set>

#include "Foundation/NSFileTypeNames.h"
#include "Model/SWCustomFile.h"

namespace {

// Collects only the key names, so a case can state which keys were written regardless of their
// values or order.
std::set<std::string> keysOf(const PlistValue::Dictionary& dictionary) {
    std::set<std::string> keys;
    for (const auto& [key, value] : dictionary) keys.insert(key);
    return keys;
}

TEST(SWCustomFile, NeedsAPathAndATypeAndAMatchNeedsOneText) {
    EXPECT_FALSE(SWCustomFile::make(std::nullopt, NSFileTypeRegular));
    EXPECT_FALSE(SWCustomFile::make("/var/mobile/x", std::nullopt));
    // With all three texts absent there is no match, but an empty text counts as given, so the
    // next match exists and reports an empty prefix.
    EXPECT_FALSE(SWCustomFileMatch::make(std::nullopt, std::nullopt, std::nullopt));
    auto empty = SWCustomFileMatch::make("", std::nullopt, std::nullopt);
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->prefix(), "");

    // The named folder mode reads back as 2, the same number the later cases pass as a bare
    // integer.
    auto folder = SWCustomFile::make("/var/mobile/Downloads", NSFileTypeDirectory, SWCustomFolderModeOnlyFiles, true,
                                     SWCustomFileMatch::make("a", "b", "c"));
    ASSERT_TRUE(folder);
    EXPECT_TRUE(folder->isFolder());
    EXPECT_EQ(folder->folderMode(), 2u);
    EXPECT_TRUE(folder->recursive());
    EXPECT_EQ(folder->match()->containing(), "b");
    // A regular file is no folder, even with default folder settings.
    EXPECT_FALSE(SWCustomFile::make("/var/mobile/a.log", NSFileTypeRegular)->isFolder());
}

TEST(SWCustomFile, WritesOnlyTheKeysThatApply) {
    struct Case {
        std::string name;
        std::optional<SWCustomFile> entry;
        std::set<std::string> keys;
    };
    // Folders write customFolderSetting and recursive even without a match. A pattern key appears
    // only for a non-empty text, so empty prefix and containing texts are left out. A regular file
    // writes only its path and type, whatever folder settings it was given.
    const std::vector<Case> cases = {
        {"folder with a suffix only",
         SWCustomFile::make("/var/mobile/Downloads", NSFileTypeDirectory, 1, false,
                            SWCustomFileMatch::make(std::nullopt, std::nullopt, ".tmp")),
         {"filePath", "fileType", "customFolderSetting", "recursive", "endPattern"}},
        {"folder with empty texts",
         SWCustomFile::make("/var/mobile/Downloads", NSFileTypeDirectory, 2, true, SWCustomFileMatch::make("", "", "x")),
         {"filePath", "fileType", "customFolderSetting", "recursive", "endPattern"}},
        {"folder without a match",
         SWCustomFile::make("/var/mobile/Downloads", NSFileTypeDirectory),
         {"filePath", "fileType", "customFolderSetting", "recursive"}},
        {"file with folder settings",
         SWCustomFile::make("/var/mobile/a.log", NSFileTypeRegular, 2, true, SWCustomFileMatch::make("a", "b", "c")),
         {"filePath", "fileType"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.entry);
        PlistValue::Dictionary dictionary = c.entry->toDictionary();
        EXPECT_EQ(keysOf(dictionary), c.keys);
        // Both required keys are written in every case and hold the entry's own values.
        EXPECT_EQ(dictionary.at("filePath"), PlistValue(c.entry->path()));
        EXPECT_EQ(dictionary.at("fileType"), PlistValue(c.entry->fileType()));
    }
    // A folder with all three texts shows the full mapping: the file type is written as its name,
    // prefix goes to startPattern, containing to middlePattern and suffix to endPattern.
    auto dictionary = SWCustomFile::make("/d", NSFileTypeDirectory, 2, true,
                                         SWCustomFileMatch::make("pre", "mid", "suf"))->toDictionary();
    EXPECT_EQ(dictionary, (PlistValue::Dictionary{{"filePath", "/d"},
                                                  {"fileType", "NSFileTypeDirectory"},
                                                  {"customFolderSetting", 2},
                                                  {"recursive", true},
                                                  {"startPattern", "pre"},
                                                  {"middlePattern", "mid"},
                                                  {"endPattern", "suf"}}));
}

TEST(SWCustomFile, ReadsStoredDictionaries) {
    using D = PlistValue::Dictionary;
    struct Case {
        std::string name;
        PlistValue stored;
        std::optional<SWCustomFile> expected;
    };
    // Reading needs a dictionary with a text path and a type. A missing customFolderSetting reads
    // as mode 0, a missing recursive as false, and the text YES as true. Folder keys on a regular
    // file are still read into the entry.
    const std::vector<Case> cases = {
        {"only a path", D{{"filePath", "/var/mobile/a.log"}}, std::nullopt},
        {"only a type", D{{"fileType", "NSFileTypeRegular"}}, std::nullopt},
        {"a path that is no text", D{{"filePath", 1}, {"fileType", "NSFileTypeRegular"}}, std::nullopt},
        {"no dictionary", PlistValue::Array{"/var/mobile/a.log"}, std::nullopt},
        {"a file", D{{"filePath", "/var/mobile/a.log"}, {"fileType", "NSFileTypeRegular"}},
         SWCustomFile::make("/var/mobile/a.log", NSFileTypeRegular)},
        {"a folder, defaults for the rest", D{{"filePath", "/d"}, {"fileType", "NSFileTypeDirectory"}},
         SWCustomFile::make("/d", NSFileTypeDirectory, 0, false)},
        {"a folder with a pattern",
         D{{"filePath", "/d"}, {"fileType", "NSFileTypeDirectory"}, {"customFolderSetting", 1},
           {"recursive", "YES"}, {"middlePattern", "cache"}},
         SWCustomFile::make("/d", NSFileTypeDirectory, 1, true, SWCustomFileMatch::make(std::nullopt, "cache", std::nullopt))},
        {"a file keeps folder keys without effect",
         D{{"filePath", "/f"}, {"fileType", "NSFileTypeRegular"}, {"customFolderSetting", 2}, {"startPattern", "x"}},
         SWCustomFile::make("/f", NSFileTypeRegular, 2, false, SWCustomFileMatch::make("x", std::nullopt, std::nullopt))},
        // Damaged entries never widen what is deleted: a mode that is no
        // number would mean the whole folder, a pattern that is no text would
        // match more names.
        {"a mode that is no number",
         D{{"filePath", "/d"}, {"fileType", "NSFileTypeDirectory"}, {"customFolderSetting", "2"}}, std::nullopt},
        {"a pattern that is no text",
         D{{"filePath", "/d"}, {"fileType", "NSFileTypeDirectory"}, {"customFolderSetting", 2}, {"endPattern", 5}},
         std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A rejected dictionary must give an empty optional, and an accepted one must equal the
        // entry made directly.
        EXPECT_EQ(SWCustomFile::fromDictionary(c.stored), c.expected);
    }
}

}  // namespace
