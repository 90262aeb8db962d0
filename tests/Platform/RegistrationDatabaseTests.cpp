// The registry answers registered applications from its database: exactly
// what reading their bundles would answer, as long as the folders they were
// read from are unchanged, and only from a database that is root's.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>

#include "DeviceAppRegistration.h"
#include "DeviceApps.h"
#include "DeviceImage.h"
#include "Foundation/NSFileManager.h"
#include "Foundation/NSFoundationVersion.h"
#include "MobileContainerManager/MCMContainer.h"
#include "MobileCoreServices/LSApplicationWorkspace.h"
#include "MobileCoreServices/LSRegistrationDatabase.h"
#include "AppFixtures.h"
#include "TestSupport.h"

namespace {

using SWTest::install;
using SWTest::userApp;

const DeviceImage kDevice("/");
const std::string kDatabase = kLSRegistrationDatabasePath;
const std::string kDatabaseFolder = NSStringPathAdditions::stringByDeletingLastPathComponent(kDatabase);

std::string iosVersion() { return SWSystemProductVersion().value_or(""); }

// Everything the registry answers of every application, one line each.
std::vector<std::string> everything() {
    std::vector<std::string> lines;
    auto text = [](const std::optional<std::string>& value) { return value ? *value : std::string("-"); };
    for (const auto& app : LSApplicationWorkspace::defaultWorkspace()->allInstalledApplications()) {
        std::string line = text(app->applicationType()) + " " + text(app->bundleIdentifier()) + " " +
                           text(app->bundleURL()) + " " + text(app->bundleContainerURL()) + " " +
                           text(app->dataContainerURL()) + " " + text(app->bundleExecutable()) + " " +
                           text(app->localizedName());
        for (const auto& [group, path] : app->groupContainerURLs()) line += " group " + group + "=" + path;
        for (const auto& plugin : app->plugInKitPlugins()) {
            line += " plugin " + text(plugin->bundleIdentifier()) + " " + text(plugin->bundleURL()) + " " +
                    text(plugin->bundleExecutable()) + " " + text(plugin->localizedName()) + " " +
                    text(plugin->dataContainerURL());
        }
        lines.push_back(line);
    }
    return lines;
}

// What reading every bundle answers: the same listing with the database
// moved away for the time being.
std::vector<std::string> everythingFromTheBundles() {
    const std::string away = kDatabase + ".away";
    EXPECT_EQ(std::rename(kDatabase.c_str(), away.c_str()), 0);
    auto lines = everything();
    EXPECT_EQ(std::rename(away.c_str(), kDatabase.c_str()), 0);
    return lines;
}

std::optional<std::string> nameOf(const std::string& identifier) {
    for (const auto& app : LSApplicationWorkspace::defaultWorkspace()->allInstalledApplications()) {
        if (app->bundleIdentifier() == identifier) return app->localizedName().value_or("");
    }
    return std::nullopt;
}

// Rewrites a file in place: same inode, and its folder's modification time
// stays as it was (what no installer does, and so what the registry does not
// see while its record stands).
void rewriteInPlace(const std::string& path, const std::string& bytes) {
    int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    ASSERT_GE(fd, 0) << path;
    ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    ::close(fd);
}

std::string infoNamed(const std::string& identifier, const std::string& name) {
    return PlistValue(PlistValue::Dictionary{{"CFBundleIdentifier", identifier},
                                             {"CFBundleExecutable", name},
                                             {"CFBundleDisplayName", name}})
        .serialize(PlistValue::Format::Binary);
}

class RegistrationDatabase : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(SWTest::insideDevice());
        ASSERT_GE(NSFoundationVersionNumber(), kSWFoundationVersion_iOS_8_0);
        std::string error;
        auto apps = DeviceApps::defaultApps(iosVersion());
        auto generated = DeviceApps::generatedApps(12);
        apps.insert(apps.end(), generated.begin(), generated.end());
        ASSERT_TRUE(DeviceApps(kDevice, iosVersion()).install(apps, error)) << error;
    }
};

TEST_F(RegistrationDatabase, EveryInstallRegistersWithRootsDatabase) {
    struct stat st;
    ASSERT_EQ(::stat(kDatabase.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 0u);
    EXPECT_EQ(st.st_mode & 07777, 0644u);
    auto database = LSRegistrationDatabase::registered();
    ASSERT_TRUE(database);
    const size_t users = database->applications.at(MCMContainer::folderForClass(MCMContainerClass::AppBundle)).size();
    auto later = install(userApp("com.example.registered", "Registered"));
    database = LSRegistrationDatabase::registered();
    ASSERT_TRUE(database);
    const auto& now = database->applications.at(MCMContainer::folderForClass(MCMContainerClass::AppBundle));
    EXPECT_EQ(now.size(), users + 1) << "the earlier records are kept";
    auto record = now.find(NSStringPathAdditions::lastPathComponent(*later.bundleContainer));
    ASSERT_NE(record, now.end());
    EXPECT_EQ(record->second.info.identifier, "com.example.registered");
    EXPECT_EQ(record->second.bundleName, "Registered.app");
}

TEST_F(RegistrationDatabase, RegisteredApplicationsAreAnsweredAsTheirBundlesWouldBe) {
    auto fromDatabase = everything();
    EXPECT_EQ(fromDatabase, everythingFromTheBundles());
    EXPECT_GT(fromDatabase.size(), 12u);

    // The answer comes from the database: a bundle's Info.plist rewritten in
    // place is not read while its folders are unchanged...
    auto app = install(userApp("com.example.inplace", "InPlace"));
    rewriteInPlace(app.bundlePath + "/Info.plist", infoNamed("com.example.inplace", "Rewritten"));
    EXPECT_EQ(nameOf("com.example.inplace"), "InPlace");
    // ...and is once the database is gone.
    EXPECT_EQ(std::rename(kDatabase.c_str(), (kDatabase + ".away").c_str()), 0);
    EXPECT_EQ(nameOf("com.example.inplace"), "Rewritten");
    EXPECT_EQ(std::rename((kDatabase + ".away").c_str(), kDatabase.c_str()), 0);
    // Registering it again (as an installer would) brings the record up to date.
    install(userApp("com.example.inplace", "Again"));
    EXPECT_EQ(nameOf("com.example.inplace"), "Again");
}

TEST_F(RegistrationDatabase, ApplicationsChangedSinceTheirRegistrationAreReadAgain) {
    struct Change {
        const char* what;
        std::function<void(const DeviceInstalledApp&)> make;
    };
    const Change changes[] = {
        {"the Info.plist replaced",
         [](const DeviceInstalledApp& app) {
             ASSERT_TRUE(kDevice.writeFile(app.bundlePath + "/Info.plist", infoNamed(app.identifier, "Replaced")));
         }},
        {"an extension added",
         [](const DeviceInstalledApp& app) {
             ASSERT_TRUE(kDevice.writePlist(app.bundlePath + "/PlugIns/Added.appex/Info.plist",
                                            PlistValue::Dictionary{{"CFBundleIdentifier", app.identifier + ".added"}}));
         }},
        {"the extensions' folder changed",
         [](const DeviceInstalledApp& app) {
             ASSERT_TRUE(kDevice.writePlist(app.bundlePath + "/PlugIns/Late.appex/Info.plist",
                                            PlistValue::Dictionary{{"CFBundleIdentifier", app.identifier + ".late"}}));
         }},
        {"the bundle renamed",
         [](const DeviceInstalledApp& app) {
             ASSERT_EQ(std::rename(app.bundlePath.c_str(), (*app.bundleContainer + "/Renamed.app").c_str()), 0);
         }},
        {"the bundle replaced by a link",
         [](const DeviceInstalledApp& app) {
             std::string elsewhere = "/private/var/mobile/Media/Elsewhere-" + app.identifier + ".app";
             ASSERT_TRUE(kDevice.makeDirectory("/private/var/mobile/Media"));
             ASSERT_EQ(std::rename(app.bundlePath.c_str(), elsewhere.c_str()), 0);
             ASSERT_TRUE(kDevice.makeLink(app.bundlePath, elsewhere));
         }},
        {"the bundle container removed",
         [](const DeviceInstalledApp& app) { ASSERT_TRUE(NSFileManager::removeItemAtPath(*app.bundleContainer)); }},
        {"the entitlements replaced",
         [](const DeviceInstalledApp& app) {
             ASSERT_TRUE(kDevice.writePlist(
                 app.bundlePath + "/" + kLSEntitlementsFileName,
                 PlistValue::Dictionary{{kLSApplicationGroupsEntitlement, PlistValue::Array{"group.com.example.generated"}}}));
         }},
    };
    int index = 0;
    for (const auto& change : changes) {
        SCOPED_TRACE(change.what);
        const std::string number = std::to_string(++index);
        auto spec = userApp("com.example.changed" + number, "Changed" + number);
        if (index == 3) spec.extensions = {{spec.identifier + ".share", "Share"}};
        auto app = install(spec);
        change.make(app);
        EXPECT_EQ(everything(), everythingFromTheBundles());
    }
}

TEST_F(RegistrationDatabase, AnExtensionsFolderThatIsNoFolderKeepsTheRecordFromStanding) {
    // A record registered without "PlugIns" is not checked for one while its
    // bundle is unchanged. A "PlugIns" that was there but no folder (a link
    // to nothing) may become one without the bundle changing: such a record
    // never stands, so an extension appearing behind the link is seen.
    auto app = install(userApp("com.example.latelink", "LateLink"));
    const std::string target = "/private/var/mobile/Media/LateLink-PlugIns";
    ASSERT_TRUE(kDevice.makeDirectory("/private/var/mobile/Media"));
    ASSERT_TRUE(kDevice.makeLink(app.bundlePath + "/PlugIns", target));
    std::string error;
    ASSERT_TRUE(registerInstalledApps(kDevice, NSFoundationVersionNumber(), {app}, error)) << error;
    EXPECT_EQ(everything(), everythingFromTheBundles());
    ASSERT_TRUE(kDevice.writePlist(target + "/Late.appex/Info.plist",
                                   PlistValue::Dictionary{{"CFBundleIdentifier", "com.example.latelink.late"}}));
    auto lines = everything();
    EXPECT_EQ(lines, everythingFromTheBundles());
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
        return line.find("plugin com.example.latelink.late ") != std::string::npos;
    }));
}

TEST_F(RegistrationDatabase, ARecordNotOlderThanTheDatabaseIsReadFromTheBundle) {
    // A change in the same tick of the file system's clock as the database's
    // writing leaves the folders' times as registered: such records are not
    // taken.
    auto app = install(userApp("com.example.sametick", "SameTick"));
    rewriteInPlace(app.bundlePath + "/Info.plist", infoNamed("com.example.sametick", "Changed"));
    EXPECT_EQ(nameOf("com.example.sametick"), "SameTick");
    struct stat bundle;
    ASSERT_EQ(::stat(app.bundlePath.c_str(), &bundle), 0);
    const struct timespec times[2] = {bundle.st_mtim, bundle.st_mtim};
    ASSERT_EQ(utimensat(AT_FDCWD, kDatabase.c_str(), times, 0), 0);
    EXPECT_EQ(nameOf("com.example.sametick"), "Changed");
}

TEST_F(RegistrationDatabase, OnlyADatabaseOfRootsIsUsed) {
    // Each way of handing the registry a database that is not root's alone:
    // it reads the bundles instead, so the rewritten name shows.
    auto app = install(userApp("com.example.trusted", "Trusted"));
    rewriteInPlace(app.bundlePath + "/Info.plist", infoNamed("com.example.trusted", "FromTheBundle"));
    ASSERT_EQ(nameOf("com.example.trusted"), "Trusted");
    const std::string saved = "/private/var/db/registrations.saved";
    struct stat db;
    ASSERT_EQ(::stat("/private/var/db", &db), 0);
    ASSERT_EQ(std::rename(kDatabase.c_str(), saved.c_str()), 0);
    auto copySaved = [&] {
        ASSERT_TRUE(NSFileManager::writeAtomically(kDatabase, SWTest::readFile(saved), 0644));
    };
    struct Case {
        const char* what;
        std::function<void()> make;
        std::function<void()> undo;
    };
    const Case cases[] = {
        {"the mobile user's file", [&] { copySaved(); ASSERT_EQ(::chown(kDatabase.c_str(), 501, 501), 0); }, [] {}},
        {"a file others may write", [&] { copySaved(); ASSERT_EQ(::chmod(kDatabase.c_str(), 0666), 0); }, [] {}},
        {"a file in the mobile user's folder",
         [&] { copySaved(); ASSERT_EQ(::chown(kDatabaseFolder.c_str(), 501, 501), 0); },
         [] { ASSERT_EQ(::chown(kDatabaseFolder.c_str(), 0, 0), 0); }},
        {"a folder on the way others may write",
         [&] { copySaved(); ASSERT_EQ(::chmod("/private/var/db", 0777), 0); },
         [&] { ASSERT_EQ(::chmod("/private/var/db", db.st_mode & 07777), 0); }},
        {"the mobile user's link to root's file",
         [&] {
             ASSERT_EQ(::symlink(saved.c_str(), kDatabase.c_str()), 0);
             ASSERT_EQ(::lchown(kDatabase.c_str(), 501, 501), 0);
         },
         [] {}},
        {"a pipe", [&] { ASSERT_EQ(::mkfifo(kDatabase.c_str(), 0644), 0); }, [] {}},
        {"a damaged file", [&] { ASSERT_TRUE(NSFileManager::writeAtomically(kDatabase, "bplist00\x01", 0644)); }, [] {}},
        {"a file of another form",
         [&] {
             ASSERT_TRUE(NSFileManager::writeAtomically(
                 kDatabase, PlistValue(PlistValue::Dictionary{{"Version", 2}}).serialize(PlistValue::Format::XML), 0644));
         },
         [] {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.make();
        EXPECT_EQ(nameOf("com.example.trusted"), "FromTheBundle");
        c.undo();
        ::unlink(kDatabase.c_str());
    }
    ASSERT_EQ(std::rename(saved.c_str(), kDatabase.c_str()), 0);
    EXPECT_EQ(nameOf("com.example.trusted"), "Trusted");
}

TEST(RegistrationDatabaseForm, RecordsOfTheWrongShapeAreLeftOut) {
    using Dictionary = PlistValue::Dictionary;
    using Array = PlistValue::Array;
    const Dictionary good{{"Bundle", "Good.app"},
                          {"BundleFolder", Array{7, 100}},
                          {"PlugInsFolder", Array{8, 100}},
                          {"CFBundleIdentifier", "com.example.good"},
                          {"CFBundleExecutable", "Good"},
                          {"ApplicationGroups", Array{"group.a"}},
                          {"PlugIns", Array{Dictionary{{"Bundle", "Share.appex"}, {"CFBundleIdentifier", "com.example.good.share"}}}}};
    auto with = [&](const char* key, PlistValue value) {
        Dictionary record = good;
        record[key] = std::move(value);
        return record;
    };
    auto without = [&](const char* key) {
        Dictionary record = good;
        record.erase(key);
        return record;
    };
    const std::pair<const char*, PlistValue> bad[] = {
        {"no bundle identifier", without("CFBundleIdentifier")},
        {"an empty identifier", with("CFBundleIdentifier", "")},
        {"a number as the executable", with("CFBundleExecutable", 5)},
        {"a bundle name with a slash", with("Bundle", "../Other.app")},
        {"a bundle that is no application", with("Bundle", "Good")},
        {"a stamp of one number", with("BundleFolder", Array{7})},
        {"a stamp of texts", with("BundleFolder", Array{"7", "100"})},
        {"a group that is no text", with("ApplicationGroups", Array{"group.a", 3})},
        {"groups that are no list", with("SystemGroups", "group.b")},
        {"extensions without their folder", without("PlugInsFolder")},
        {"an extension outside its folder",
         with("PlugIns", Array{Dictionary{{"Bundle", ".."}, {"CFBundleIdentifier", "com.example.x"}}})},
        {"a record that is no dictionary", PlistValue("Good.app")},
    };
    for (const auto& [what, record] : bad) {
        SCOPED_TRACE(what);
        PlistValue file(Dictionary{{"Version", 1},
                                   {"Applications", Dictionary{{"/Applications", Dictionary{{"Bad.app", record},
                                                                                            {"Good.app", good}}}}}});
        auto database = LSRegistrationDatabase::fromPropertyList(file);
        ASSERT_TRUE(database);
        const auto& entries = database->applications.at("/Applications");
        EXPECT_EQ(entries.count("Bad.app"), 0u);
        ASSERT_EQ(entries.count("Good.app"), 1u);
        // What is kept is written back as it was read.
        EXPECT_EQ(LSRegistrationDatabase::fromPropertyList(database->propertyList())->propertyList(),
                  database->propertyList());
    }
    EXPECT_FALSE(LSRegistrationDatabase::fromPropertyList(PlistValue(Dictionary{{"Version", 2}})));
    EXPECT_FALSE(LSRegistrationDatabase::fromPropertyList(PlistValue(Array{})));
    EXPECT_FALSE(LSRegistrationDatabase::fromPropertyList(PlistValue(Dictionary{{"Version", 1}, {"Applications", 3}})));
}

}  // namespace
