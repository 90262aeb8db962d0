#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include <thread>
#include <vector>

#include "Foundation/NSFileManager.h"
#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSUserDefaults.h"
#include "TestSupport.h"

namespace {

class NSUserDefaultsTest : public ::testing::Test {
protected:
    SWTest::TemporaryDirectory dir;
    std::string path = dir / "Library/Preferences/com.example.test.plist";
};

TEST_F(NSUserDefaultsTest, RoundTripsEveryValueTypeThroughABinaryFile) {
    PlistValue::Dictionary values{
        {"bool", true},
        {"int", int64_t{-3}},
        {"real", 2.5},
        {"text", "Grüße"},
        {"data", PlistValue::Data{1, 2, 3}},
        {"date", PlistValue::Date{7.0e8}},
        {"array", PlistValue::Array{"a", 1}},
        {"dict", PlistValue::Dictionary{{"ATTACHMENTS", 2}}},
    };
    {
        NSUserDefaults defaults(path);
        for (const auto& [key, value] : values) defaults.setObject(value, key);
        // The folder is created on the way.
        ASSERT_TRUE(defaults.synchronize());
    }
    EXPECT_EQ(SWTest::readFile(path).substr(0, 8), "bplist00");
    NSUserDefaults reread(path);
    for (const auto& [key, value] : values) {
        SCOPED_TRACE(key);
        EXPECT_EQ(reread.objectForKey(key), value);
    }
    EXPECT_EQ(reread.stringArrayForKey("array"), std::nullopt);  // holds a number
    EXPECT_EQ(reread.dictionaryForKey("dict"), (PlistValue::Dictionary{{"ATTACHMENTS", 2}}));
    EXPECT_EQ(reread.dataForKey("data"), (PlistValue::Data{1, 2, 3}));
    EXPECT_EQ(reread.arrayForKey("text"), std::nullopt);
}

TEST_F(NSUserDefaultsTest, ReadsXMLAndRewritesItAsBinaryOnlyWhenSomethingChanged) {
    std::string xmlPath = dir / "xml.plist";
    ASSERT_TRUE(PlistValue(PlistValue::Dictionary{{"theme", "Dark"}, {"testMode", true}})
                    .writeFile(xmlPath, PlistValue::Format::XML));
    std::string original = SWTest::readFile(xmlPath);
    NSUserDefaults defaults(xmlPath);
    EXPECT_EQ(defaults.stringForKey("theme"), "Dark");
    EXPECT_TRUE(defaults.boolForKey("testMode"));
    defaults.setObject("Dark", "theme");  // the same value: no change
    EXPECT_TRUE(defaults.synchronize());
    EXPECT_EQ(SWTest::readFile(xmlPath), original);
    defaults.removeObjectForKey("testMode");
    EXPECT_TRUE(defaults.synchronize());
    EXPECT_EQ(SWTest::readFile(xmlPath).substr(0, 8), "bplist00");
    EXPECT_EQ(NSUserDefaults(xmlPath).objectForKey("testMode"), std::nullopt);

    // Nothing to write: no file appears.
    NSUserDefaults untouched(dir / "never.plist");
    EXPECT_TRUE(untouched.synchronize());
    struct stat st;
    EXPECT_NE(stat((dir / "never.plist").c_str(), &st), 0);
}

TEST_F(NSUserDefaultsTest, TheRegistrationDomainAnswersAbsentKeysAndIsNeverWritten) {
    NSUserDefaults defaults(path);
    defaults.registerDefaults({{"warningPopups", true}, {"count", 3}});
    defaults.registerDefaults({{"count", 4}});
    EXPECT_TRUE(defaults.boolForKey("warningPopups"));
    EXPECT_EQ(defaults.integerForKey("count"), 4);
    defaults.setBool(false, "warningPopups");
    EXPECT_FALSE(defaults.boolForKey("warningPopups"));
    defaults.removeObjectForKey("warningPopups");
    EXPECT_TRUE(defaults.boolForKey("warningPopups"));
    // The stored values alone: a registered one is none of them.
    EXPECT_EQ(defaults.storedObjectForKey("warningPopups"), std::nullopt);
    defaults.setInteger(9, "stored");
    EXPECT_EQ(defaults.storedObjectForKey("stored"), PlistValue(9));
    ASSERT_TRUE(defaults.synchronize());
    auto file = PlistValue::readFile(path);
    ASSERT_TRUE(file);
    EXPECT_EQ(*file, PlistValue(PlistValue::Dictionary{{"stored", 9}}));
}

TEST_F(NSUserDefaultsTest, ConvertsValuesAsThePlatformDoes) {
    struct Case {
        PlistValue value;
        bool asBool;
        int64_t asInteger;
        double asDouble;
        std::optional<std::string> asString;
    };
    const std::vector<Case> cases = {
        {true, true, 1, 1.0, "1"},
        {false, false, 0, 0.0, "0"},
        {int64_t{42}, true, 42, 42.0, "42"},
        {-2.75, true, -2, -2.75, "-2.75"},
        {0.0, false, 0, 0.0, "0"},
        {"YES", true, 0, 0.0, "YES"},
        {"true", true, 0, 0.0, "true"},
        {"no", false, 0, 0.0, "no"},
        {"  -0012abc", true, -12, -12.0, "  -0012abc"},
        {"000", false, 0, 0.0, "000"},
        {"3.5e1", true, 3, 35.0, "3.5e1"},
        {"99999999999999999999", true, INT64_MAX, 1e20, "99999999999999999999"},
        {"", false, 0, 0.0, ""},
        {PlistValue::Array{"1"}, false, 0, 0.0, std::nullopt},
        {PlistValue::Data{1}, false, 0, 0.0, std::nullopt},
        {PlistValue::Dictionary{}, false, 0, 0.0, std::nullopt},
    };
    NSUserDefaults defaults(path);
    for (const auto& c : cases) {
        SCOPED_TRACE(PlistValue(PlistValue::Array{c.value}).serialize(PlistValue::Format::XML));
        defaults.setObject(c.value, "key");
        EXPECT_EQ(defaults.boolForKey("key"), c.asBool);
        EXPECT_EQ(defaults.integerForKey("key"), c.asInteger);
        EXPECT_DOUBLE_EQ(defaults.doubleForKey("key"), c.asDouble);
        EXPECT_EQ(defaults.stringForKey("key"), c.asString);
    }
    EXPECT_FALSE(defaults.boolForKey("absent"));
    EXPECT_EQ(defaults.integerForKey("absent"), 0);
    EXPECT_EQ(defaults.stringForKey("absent"), std::nullopt);
}

// A damaged file is moved aside at the first read, so that no synchronize
// writes over what it held.
TEST_F(NSUserDefaultsTest, ADamagedFileReadsAsEmptyAndIsKeptAside) {
    std::string binary = PlistValue(PlistValue::Dictionary{{"theme", "Dark"}, {"list", PlistValue::Array{1, 2, 3}}})
                             .serialize(PlistValue::Format::Binary);
    std::string xml = PlistValue(PlistValue::Dictionary{{"theme", "Dark"}}).serialize(PlistValue::Format::XML);
    const std::vector<std::string> damaged = {
        "",
        "garbage that is no property list",
        binary.substr(0, binary.size() - 9),
        binary.substr(0, 8),
        xml.substr(0, xml.size() / 2),
        PlistValue(PlistValue::Array{"not", "a", "dictionary"}).serialize(PlistValue::Format::Binary),
    };
    for (size_t i = 0; i < damaged.size(); ++i) {
        SCOPED_TRACE(i);
        std::string file = dir / ("damaged" + std::to_string(i) + ".plist");
        SWTest::writeFile(file, damaged[i]);
        NSUserDefaults defaults(file);
        EXPECT_EQ(defaults.objectForKey("theme"), std::nullopt);
        EXPECT_EQ(defaults.setAsideFile(), file + ".unreadable");
        EXPECT_EQ(SWTest::readFile(file + ".unreadable"), damaged[i]);
        defaults.setObject("Light", "theme");
        ASSERT_TRUE(defaults.synchronize());
        auto written = PlistValue::readFile(file);
        ASSERT_TRUE(written);
        EXPECT_EQ(*written, PlistValue(PlistValue::Dictionary{{"theme", "Light"}}));
        EXPECT_EQ(SWTest::readFile(file + ".unreadable"), damaged[i]);
        EXPECT_EQ(NSUserDefaults(file).setAsideFile(), std::nullopt);
    }
}

// The file is the process's own when its user owns it and the folder it
// lies in, and nobody else may write either: then nobody else put it there or
// changed what it says, whatever other names it has (another user may give a
// file of root's a name of their own, which changes nothing in it). It is
// read, and the next write puts a file of one name in its place. A file that
// another user owns or may write, or one in a folder that another user owns
// or may write (where that user could put any file, root's included), may
// say what that user wants: it is set aside whole, as a damaged one is.
TEST_F(NSUserDefaultsTest, OnlyAFileThatNobodyElseMayWriteIsTaken) {
    const std::string bytes =
        PlistValue(PlistValue::Dictionary{{"testMode", false}, {"theme", "Dark"}}).serialize(PlistValue::Format::Binary);
    const std::string folder = dir / "Library/Preferences";
    const std::string others = dir / "others";
    const std::string elsewhere = others + "/held.plist";
    const std::string beside = folder + "/beside.plist";
    const uid_t self = geteuid();
    const uid_t other = self + 1;
    struct Case {
        const char* name;
        std::function<void()> place;
        bool taken;
        bool asRoot;  // only root gives files away
    };
    const Case cases[] = {
        {"a second name in another user's folder",
         [&] {
             ASSERT_EQ(link(path.c_str(), elsewhere.c_str()), 0);
             if (self == 0) {
                 ASSERT_EQ(chown(others.c_str(), other, other), 0);
             }
         },
         true, false},
        {"a second name beside it", [&] { ASSERT_EQ(link(path.c_str(), beside.c_str()), 0); }, true, false},
        {"writable by its owner alone", [&] { ASSERT_EQ(chmod(path.c_str(), 0600), 0); }, true, false},
        {"another user's", [&] { ASSERT_EQ(chown(path.c_str(), other, getegid()), 0); }, false, true},
        {"writable by its group", [&] { ASSERT_EQ(chmod(path.c_str(), 0664), 0); }, false, false},
        {"writable by everyone", [&] { ASSERT_EQ(chmod(path.c_str(), 0646), 0); }, false, false},
        {"in a folder its group may write", [&] { ASSERT_EQ(chmod(folder.c_str(), 0775), 0); }, false, false},
        {"in a folder everyone may write, sticky", [&] { ASSERT_EQ(chmod(folder.c_str(), 01777), 0); }, false, false},
        {"in another user's folder", [&] { ASSERT_EQ(chown(folder.c_str(), other, getegid()), 0); }, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.asRoot && self != 0) continue;
        for (const auto& name : {path, path + ".unreadable", elsewhere, beside}) unlink(name.c_str());
        ASSERT_TRUE(NSFileManager::createDirectoryAtPath(folder, true));
        ASSERT_TRUE(NSFileManager::createDirectoryAtPath(others, true));
        ASSERT_EQ(chown(folder.c_str(), self, getegid()), 0);
        ASSERT_EQ(chown(others.c_str(), self, getegid()), 0);
        ASSERT_EQ(chmod(folder.c_str(), 0755), 0);
        SWTest::writeFile(path, bytes);
        ASSERT_EQ(chmod(path.c_str(), 0644), 0);
        c.place();
        NSUserDefaults defaults(path);
        if (!c.taken) {
            EXPECT_EQ(defaults.objectForKey("theme"), std::nullopt);
            EXPECT_EQ(defaults.setAsideFile(), path + ".unreadable");
            EXPECT_EQ(SWTest::readFile(path + ".unreadable"), bytes);
            EXPECT_FALSE(NSFileManager::fileExistsAtPath(path));
            continue;
        }
        EXPECT_EQ(defaults.stringForKey("theme"), "Dark");
        EXPECT_EQ(defaults.setAsideFile(), std::nullopt);
        EXPECT_EQ(SWTest::readFile(path), bytes);
        // The next write replaces the file with one of a single name; the
        // other name keeps what was there.
        defaults.setObject("Light", "theme");
        ASSERT_TRUE(defaults.synchronize());
        struct stat st {};
        ASSERT_EQ(lstat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_nlink, 1u);
        EXPECT_EQ(st.st_uid, self);
        EXPECT_EQ(st.st_mode & 07777, 0644u);
        EXPECT_EQ(NSUserDefaults(path).stringForKey("theme"), "Light");
        for (const auto& name : {elsewhere, beside}) {
            if (NSFileManager::fileExistsAtPath(name)) {
                EXPECT_EQ(SWTest::readFile(name), bytes) << name;
            }
        }
    }
}

TEST_F(NSUserDefaultsTest, AnnouncesEverySynchronizeBeforeWriting) {
    NSUserDefaults defaults(path);
    NSUserDefaults other(dir / "other.plist");
    int announcements = 0;
    // The observer writes into the defaults that are synchronising: this only
    // reaches the file if the announcement comes first and no lock is held.
    auto token = NSNotificationCenter::defaultCenter().addObserverForName(
        SWUserDefaultsWillSynchronizeNotification, nullptr, [&](const NSNotification& n) {
            EXPECT_EQ(n.object(), nullptr);
            ++announcements;
            defaults.setInteger(announcements, "announcements");
        });
    ASSERT_TRUE(defaults.synchronize());
    EXPECT_EQ(NSUserDefaults(path).integerForKey("announcements"), 1);
    ASSERT_TRUE(other.synchronize());
    EXPECT_EQ(announcements, 2);
}

TEST_F(NSUserDefaultsTest, ReportsAFailedWrite) {
    SWTest::writeFile(dir / "file", "x");
    NSUserDefaults defaults(dir / "file/below/prefs.plist");
    defaults.setBool(true, "testMode");
    EXPECT_FALSE(defaults.synchronize());
    EXPECT_TRUE(defaults.boolForKey("testMode"));
}

// Names as the file system gives them need not be UTF-8. The reader refuses
// such texts, so a writer that encoded them its own way (an overlong NUL as
// U+0000, an overlong "/" as "/") would leave a file that no longer reads, or
// one that says something else: they are never written, and the file
// written before stays whole.
TEST_F(NSUserDefaultsTest, TextsThatAreNotUTF8AreNeverWritten) {
    using namespace std::string_literals;
    const PlistValue::Dictionary stored = {{"testMode", true}, {"steps", PlistValue::Array{"safari"}}};
    for (const std::string& name : {"Documents/\xC0\x80tail"s, "Documents/\xC0\xAFtail"s, "\xFF\xFE\xFD"s,
                                    "a\0b"s, "\xED\xA0\x80"s, "cut \xE2\x82"s}) {
        SCOPED_TRACE(::testing::PrintToString(name));
        const std::string file = dir / "written.plist";
        ASSERT_TRUE(PlistValue(stored).writeFile(file, PlistValue::Format::Binary));
        const std::string before = SWTest::readFile(file);
        for (const PlistValue& value :
             {PlistValue(name), PlistValue(PlistValue::Array{PlistValue::Dictionary{{"path", name}}}),
              PlistValue(PlistValue::Dictionary{{name, true}})}) {
            for (auto format : {PlistValue::Format::Binary, PlistValue::Format::XML}) {
                EXPECT_FALSE(PlistValue(PlistValue::Dictionary{{"entries", value}}).writeFile(file, format));
                EXPECT_EQ(SWTest::readFile(file), before);
            }
        }

        // The defaults keep what they can store: every other setting stays.
        const std::string prefs = dir / "prefs.plist";
        SWTest::writeFile(prefs, before);
        {
            NSUserDefaults defaults(prefs);
            defaults.setObject(PlistValue::Array{PlistValue::Dictionary{{"path", name}}}, "customFiles");
            defaults.setObject(true, name);
            defaults.setBool(false, "warningPopups");
            EXPECT_TRUE(defaults.synchronize());
        }
        auto read = PlistValue::readFile(prefs);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->objectForKey("customFiles"), nullptr);
        auto holds = [&](const char* key, const PlistValue& value) {
            return read->objectForKey(key) && *read->objectForKey(key) == value;
        };
        EXPECT_TRUE(holds("testMode", true));
        EXPECT_TRUE(holds("steps", PlistValue::Array{"safari"}));
        EXPECT_TRUE(holds("warningPopups", false));
    }
}

TEST_F(NSUserDefaultsTest, IsSafeToUseFromManyThreads) {
    NSUserDefaults defaults(path);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 200; ++i) {
                std::string key = "k" + std::to_string(t) + "_" + std::to_string(i);
                defaults.setInteger(i, key);
                EXPECT_EQ(defaults.integerForKey(key), i);
                if (i % 50 == 0) {
                    EXPECT_TRUE(defaults.synchronize());
                }
            }
        });
    }
    for (auto& thread : threads) thread.join();
    ASSERT_TRUE(defaults.synchronize());
    NSUserDefaults reread(path);
    for (int t = 0; t < 4; ++t) {
        for (int i = 0; i < 200; ++i) EXPECT_EQ(reread.integerForKey("k" + std::to_string(t) + "_" + std::to_string(i)), i);
    }
}

}  // namespace
