// The package catalogue inside a device: the real package tools read the
// device's own database, made by the device builder.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <set>
#include <thread>

#include "DeviceImage.h"
#include "DevicePackages.h"
#include "DeviceTools.h"
#include "Foundation/NSFileManager.h"
#include "Model/Packages/SWPackageList.h"
#include "TestSupport.h"

namespace {

using Ids = std::set<std::string>;
// Rooted at /: the suite runs inside the device, and this writes the scripts and files into it.
const DeviceImage kDevice("/");
// Trailing slash, so file names can be appended directly.
const std::string kAddons = "/Library/MobileSubstrate/DynamicLibraries/";

// Reduces packages to a set of identifiers, so comparisons ignore order and duplicates.
Ids identifiers(const SWPackageArray& packages) {
    Ids result;
    for (const auto& package : packages) result.insert(package->identifier());
    return result;
}

// Makes a tool of the host's /usr unreachable for as long as it lives, by
// laying /dev/null over it in this process's own mount namespace (inside
// the sandbox, so nothing outside it sees any of this).
class HiddenTool {
public:
    explicit HiddenTool(std::string path) : path_(std::move(path)) {
        // static runs the unshare just once per process, and its result decides ownNamespace for
        // every later HiddenTool. Making / recursively private keeps the bind mounts below from
        // propagating out of the namespace.
        static const bool ownNamespace =
            unshare(CLONE_NEWNS) == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
        // ok_ stays false if either the namespace or the bind of /dev/null failed; tests check
        // ok() before relying on the tool being hidden.
        ok_ = ownNamespace && mount("/dev/null", path_.c_str(), nullptr, MS_BIND, nullptr) == 0;
    }
    ~HiddenTool() {
        // MNT_DETACH detaches the bind even if the path is still in use, and nothing is unmounted
        // when the bind never happened.
        if (ok_) umount2(path_.c_str(), MNT_DETACH);
    }
    bool ok() const { return ok_; }

private:
    std::string path_;
    bool ok_ = false;
};

// A stand-in answering in place of the real tool: the device's /bin comes
// first in the tool search order. Each run appends a line to its call file.
class StandIn {
public:
    // The script goes to /bin/<tool> and appends "run" to /private/var/tmp/<tool>.calls before
    // running body. The calls file is removed first so each StandIn counts from zero.
    StandIn(const std::string& tool, const std::string& body) : path_("/bin/" + tool), calls_("/private/var/tmp/" + tool + ".calls") {
        unlink(calls_.c_str());
        kDevice.writeFile(path_, "#!/bin/sh\necho run >> " + calls_ + "\n" + body, 0755);
    }
    // Only the script is removed; the calls file stays behind.
    ~StandIn() { unlink(path_.c_str()); }
    size_t calls() const {
        std::string text = SWTest::readFile(calls_);
        // One line per run, so the newline count is the number of runs.
        return static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
    }

private:
    std::string path_, calls_;
};

// Unowned paths of more argument bytes than one owner run may carry.
std::vector<std::string> moreThanOneRun() {
    std::vector<std::string> paths;
    // budget is the number of argument bytes one owner run may carry.
    const size_t budget = SWPackageList::searchArgumentBudget();
    const std::string filler = "/Library/" + std::string(3000, 'f');
    // Each path is "/Library/" plus 3000 'f' plus its index, 3009 bytes before the digits. used
    // grows by 3009 only, and paths are added while it is at most budget. With a budget of 10000
    // that gives four paths and over 12036 bytes, more than one run can take.
    for (size_t used = 0; used <= budget; used += filler.size()) paths.push_back(filler + std::to_string(paths.size()));
    return paths;
}

class PackageListTest : public ::testing::Test {
protected:
    // Runs once per suite: it resets the device's package database, then installs the default
    // packages and diversions, stopping at the first failure and reporting its message.
    static void SetUpTestSuite() {
        ASSERT_TRUE(SWTest::insideDevice()) << "runs the device's package tools";
        DevicePackages packages(kDevice);
        std::string error;
        ASSERT_TRUE(packages.reset(error) && packages.install(DevicePackages::defaultPackages(), error) &&
                    packages.addDiversions(DevicePackages::defaultDiversions(), error))
            << error;
    }
};

TEST_F(PackageListTest, OnlyInstalledPackagesAreListed) {
    SWPackageList list;
    auto packages = list.allPackages();
    const struct {
        const char* identifier;
        bool listed;
    } cases[] = {
        {"mobilesubstrate", true},          {"com.saurik.cydia", true},
        {"com.example.widgetkit-data", true}, {"com.example.brokentweak", false},  // half-installed
        {"com.example.ghost", false},         {"com.example.oldtweak", false},     // not installed, config left
    };
    // A listed identifier appears once; half-installed or merely configured packages do not
    // appear.
    for (const auto& c : cases) EXPECT_EQ(packages.count(c.identifier), c.listed ? 1u : 0u) << c.identifier;
    // The default set leaves 11 installed packages.
    EXPECT_EQ(packages.size(), 11u);
    EXPECT_EQ(list.packageWithIdentifier("com.example.statusbarclock")->name(), "Status Bar Clock");
    // A package with no name yields nullopt rather than an empty string.
    EXPECT_EQ(list.packageWithIdentifier("com.example.widgetkit-data")->name(), std::nullopt);
    EXPECT_EQ(list.packageWithIdentifier("com.example.ghost"), nullptr);
    // Unknown identifiers are skipped without failing the call.
    EXPECT_EQ(identifiers(list.packagesWithIdentifiers({"preferenceloader", "nothing", "mobilesubstrate"})),
              (Ids{"preferenceloader", "mobilesubstrate"}));
    // The result keeps the order in which the identifiers were asked.
    EXPECT_EQ(list.packagesWithIdentifiers({"preferenceloader", "nothing", "mobilesubstrate"})[0]->identifier(),
              "preferenceloader");
}

TEST_F(PackageListTest, IconsAndTheirLocalPaths) {
    SWPackageList list;
    const struct {
        const char* identifier;
        std::optional<std::string> localPath;
    } cases[] = {
        {"com.saurik.cydia", "/Applications/Cydia.app/Icon-60@2x.png"},
        {"com.example.statusbarclock", "/Library/PreferenceBundles/StatusBarClock.bundle/icon.png"},
        {"com.example.quietmode", std::nullopt},  // a web address
        {"mobilesubstrate", std::nullopt},        // none
    };
    // Only an icon that is a local file gives a path; a web address or no icon gives nullopt.
    for (const auto& c : cases) EXPECT_EQ(list.packageWithIdentifier(c.identifier)->localIconPath(), c.localPath) << c.identifier;
}

TEST_F(PackageListTest, DependenciesThroughAlternativesQualifiersAndCycles) {
    SWPackageList list;
    const struct {
        const char* identifier;
        Ids dependencies;
        Ids dependants;
    } cases[] = {
        {"com.example.statusbarclock", {"mobilesubstrate", "preferenceloader"}, {}},
        {"com.example.quietmode", {"mobilesubstrate"}, {}},  // neither the alternative nor "firmware" is installed
        {"com.example.batteryd", {"com.example.widgetkit"}, {}},  // "widgetkit:any"
        {"com.example.widgetkit", {"com.example.widgetkit-data"}, {"com.example.widgetkit-data", "com.example.batteryd"}},
        {"com.saurik.cydia", {}, {}},
        {"mobilesubstrate",
         {},
         {"com.saurik.substrate.safemode", "preferenceloader", "com.example.statusbarclock", "com.example.quietmode",
          "com.example.brackets"}},  // not the half-installed one
    };
    // Each case checks both directions, one step deep, as identifier sets.
    for (const auto& c : cases) {
        auto package = list.packageWithIdentifier(c.identifier);
        ASSERT_NE(package, nullptr) << c.identifier;
        EXPECT_EQ(identifiers(package->directDependencies()), c.dependencies) << c.identifier;
        EXPECT_EQ(identifiers(package->directDependants()), c.dependants) << c.identifier;
    }
    auto widgetkit = list.packageWithIdentifier("com.example.widgetkit");
    // widgetkit and widgetkit-data depend on each other. The recursive walk still ends, and it
    // reaches widgetkit itself through that cycle.
    EXPECT_EQ(identifiers(widgetkit->recursiveDependencies()), (Ids{"com.example.widgetkit", "com.example.widgetkit-data"}));
    EXPECT_EQ(identifiers(list.packageWithIdentifier("com.example.widgetkit-data")->recursiveDependants()),
              (Ids{"com.example.widgetkit", "com.example.widgetkit-data", "com.example.batteryd"}));
    // Here no cycle leads back, so preferenceloader is not among its own recursive dependants.
    EXPECT_EQ(identifiers(list.packageWithIdentifier("preferenceloader")->recursiveDependants()),
              (Ids{"com.example.statusbarclock"}));
}

TEST_F(PackageListTest, OwnersOfFiles) {
    SWPackageList list;
    const std::string helvetica = "/System/Library/Fonts/Core/Helvetica.ttc";
    const struct {
        std::string path;
        std::optional<Ids> owners;  // nullopt: not in the answer
    } cases[] = {
        {kAddons + "StatusBarClock.dylib", Ids{"com.example.statusbarclock"}},
        {"/Library/PreferenceLoader/Preferences", Ids{"preferenceloader", "com.example.statusbarclock", "com.example.quietmode"}},
        {kAddons + "Brackets[1].dylib", Ids{"com.example.brackets"}},
        {"/Library/Themes/Star*Glow?.theme/Info.plist", Ids{"com.example.brackets"}},
        {"/Library/Themes/Note: Dark.theme/Info.plist", Ids{"com.example.brackets"}},
        {helvetica, Ids{"com.example.fontswap"}},
        {helvetica + ".original", std::nullopt},       // only a diversion names it
        {kAddons + "*.dylib", std::nullopt},           // no file has that name
        {kAddons + "Brackets1.dylib", std::nullopt},   // "[1]" is no character class
        {kAddons + "BrokenTweak.dylib", Ids{}},        // its package is not installed
        {"/Library/nothing.dylib", std::nullopt},
        {"/Library/with\nbreak", std::nullopt},
        {"Library/relative.dylib", std::nullopt},
    };
    std::vector<std::string> paths;
    // All cases go in one call, so a single answer has to cover glob characters, a colon, a
    // newline and a relative path.
    for (const auto& c : cases) paths.push_back(c.path);
    auto owners = list.packagesForFilesAtPaths(paths);
    // An engaged optional means the owner query ran.
    ASSERT_TRUE(owners);
    for (const auto& c : cases) {
        auto found = owners->find(c.path);
        if (!c.owners) {
            // nullopt in a case means no entry at all, which differs from an entry with no owners.
            EXPECT_EQ(found, owners->end()) << c.path;
        } else if (found == owners->end()) {
            // ADD_FAILURE rather than an assertion, so the remaining paths are still checked.
            ADD_FAILURE() << "no answer for " << c.path;
        } else {
            EXPECT_EQ(identifiers(found->second), *c.owners) << c.path;
        }
    }
    // Seven cases expect an entry. BrokenTweak.dylib's entry is empty because its only owner is
    // not installed.
    EXPECT_EQ(owners->size(), 7u);
    EXPECT_EQ(identifiers(list.packagesForFileAtPath(kAddons + "PreferenceLoader.dylib")), Ids{"preferenceloader"});
    // An empty path list asks nothing and yields nullopt.
    EXPECT_EQ(list.packagesForFilesAtPaths({}), std::nullopt);
}

TEST_F(PackageListTest, ManyPathsAreAskedInSeveralRunsAndMerged) {
    // More argument bytes than one run may carry, then real paths.
    std::vector<std::string> paths = moreThanOneRun();
    paths.push_back(kAddons + "StatusBarClock.dylib");
    paths.push_back(kAddons + "Brackets[1].plist");
    // Clears the recorded tool calls, so only this list's runs are counted below.
    clearDeviceToolCalls(kDevice);
    SWPackageList list;
    auto owners = list.packagesForFilesAtPaths(paths);
    ASSERT_TRUE(owners);
    // The filler paths belong to no package and get no entry.
    EXPECT_EQ(owners->size(), 2u);
    EXPECT_EQ(identifiers(owners->at(kAddons + "StatusBarClock.dylib")), Ids{"com.example.statusbarclock"});
    EXPECT_EQ(identifiers(owners->at(kAddons + "Brackets[1].plist")), Ids{"com.example.brackets"});
    size_t runs = 0, asked = 0;
    for (const auto& call : readDeviceToolCalls(kDevice)) {
        // Counts only "dpkg -S" runs; the arguments after those two are the paths asked.
        if (call.size() < 2 || call[0] != "dpkg" || call[1] != "-S") continue;
        ++runs;
        asked += call.size() - 2;
    }
    EXPECT_GE(runs, 2u);
    // The runs together asked each path exactly once, with none lost or repeated at a run
    // boundary.
    EXPECT_EQ(asked, paths.size());
}

TEST_F(PackageListTest, AFailedQueryAnswersEmptyAndIsAskedAgainOncePerCatalogueAccess) {
    SWPackageList list;
    {
        // The script prints a catalogue line and then exits 2, so the output of a failed run must
        // not be taken.
        StandIn failing("dpkg-query", "echo 'Package=mobilesubstrate'; exit 2\n");
        EXPECT_TRUE(list.allPackages().empty());
        // Lookups after a failed query answer from the empty catalogue
        // without a process each; owners are still read.
        EXPECT_EQ(list.packageWithIdentifier("mobilesubstrate"), nullptr);
        EXPECT_TRUE(list.packagesWithIdentifiers({"mobilesubstrate", "preferenceloader"}).empty());
        // Owners come from dpkg, not from the failing query tool, so an answer still comes back.
        auto owners = list.packagesForFilesAtPaths({kAddons + "StatusBarClock.dylib", kAddons + "QuietMode.plist"});
        ASSERT_TRUE(owners);
        EXPECT_EQ(owners->size(), 2u);
        // The owners are resolved against the empty catalogue, so the checked entry names no
        // package.
        EXPECT_TRUE(owners->begin()->second.empty());
        // One run so far, from allPackages; the lookups after it did not start the tool.
        EXPECT_EQ(failing.calls(), 1u);
        // privatePackages reads the whole catalogue again, which starts a second run.
        EXPECT_TRUE(list.privatePackages().empty());
        EXPECT_EQ(failing.calls(), 2u) << "the whole catalogue is asked for again";

        // A list first used through lookups asks once for all of them.
        SWPackageList looked;
        // A fresh list whose first use is a lookup runs the query once; the second lookup uses
        // that answer.
        EXPECT_EQ(looked.packageWithIdentifier("mobilesubstrate"), nullptr);
        EXPECT_EQ(looked.packageWithIdentifier("preferenceloader"), nullptr);
        EXPECT_EQ(failing.calls(), 3u);
    }
    {
        StandIn empty("dpkg-query", "exit 0\n");
        // The tool succeeds with no packages, and each allPackages call asks again, so an empty
        // answer is not kept either.
        EXPECT_TRUE(list.allPackages().empty());
        EXPECT_TRUE(list.allPackages().empty());
        EXPECT_EQ(list.packageWithIdentifier("mobilesubstrate"), nullptr);
        EXPECT_EQ(empty.calls(), 2u);
    }
    // With the real tool back, a lookup still answers from the empty catalogue without a run.
    EXPECT_EQ(list.packageWithIdentifier("mobilesubstrate"), nullptr) << "a lookup does not ask again";
    EXPECT_EQ(list.allPackages().size(), 11u) << "read once the tool answers";
    EXPECT_NE(list.packageWithIdentifier("mobilesubstrate"), nullptr);
    {
        StandIn failing("dpkg-query", "exit 2\n");
        // A catalogue once read is kept, so allPackages does not run the failing tool.
        EXPECT_EQ(list.allPackages().size(), 11u) << "a catalogue once read is kept";
        // refreshPackages runs the query once; its failure leaves the 11 packages in place.
        list.refreshPackages();
        EXPECT_EQ(list.allPackages().size(), 11u) << "a failed refresh changes nothing";
        EXPECT_EQ(failing.calls(), 1u);
    }
}

TEST_F(PackageListTest, TwoThreadsStartOneQuery) {
    // The script sleeps before running the real query, so the two threads' requests overlap while
    // one run is in flight.
    StandIn slow("dpkg-query", "sleep 0.3\nexec /usr/bin/dpkg-query \"$@\"\n");
    SWPackageList list;
    size_t first = 0, second = 0;
    std::thread other([&] { first = list.allPackages().size(); });
    second = list.packagesWithIdentifiers({"mobilesubstrate", "preferenceloader"}).size();
    other.join();
    EXPECT_EQ(first, 11u);
    EXPECT_EQ(second, 2u);
    // Both callers got full answers from the same single run.
    EXPECT_EQ(slow.calls(), 1u);
}

TEST_F(PackageListTest, AnOwnerRunThatCannotStartLeavesNoAnswer) {
    // Two runs: the first replaces the tool with one that cannot be
    // started, so the second fails; a half answer would show the paths of
    // the second run as owned by nobody.
    std::vector<std::string> paths = moreThanOneRun();
    paths.push_back(kAddons + "StatusBarClock.dylib");
    // The real dpkg is moved aside, and /bin/dpkg becomes a script. On its first run it swaps
    // itself for a script whose interpreter does not exist, then runs the real dpkg.
    ASSERT_EQ(rename("/bin/dpkg", "/bin/.dpkg.stand-in"), 0);
    ASSERT_TRUE(kDevice.writeFile("/bin/dpkg",
                                  "#!/bin/sh\n"
                                  "printf '#!/nowhere/sh\\n' > /bin/.dpkg.next && chmod 755 /bin/.dpkg.next && "
                                  "mv /bin/.dpkg.next /bin/dpkg\n"
                                  "exec /bin/.dpkg.stand-in \"$@\"\n",
                                  0755));
    SWPackageList list;
    // The first run succeeded and the second failed, and the whole answer is nullopt rather than a
    // partial map.
    EXPECT_EQ(list.packagesForFilesAtPaths(paths), std::nullopt);
    EXPECT_EQ(SWTest::readFile("/bin/dpkg"), "#!/nowhere/sh\n") << "the first run was made";
    // The single-path form turns a failed query into an empty array.
    EXPECT_EQ(list.packagesForFileAtPath(kAddons + "StatusBarClock.dylib"), SWPackageArray{});
    // With dpkg restored the same query succeeds, so the earlier failure was not kept.
    ASSERT_EQ(rename("/bin/.dpkg.stand-in", "/bin/dpkg"), 0);
    auto owners = list.packagesForFilesAtPaths(paths);
    ASSERT_TRUE(owners);
    EXPECT_EQ(identifiers(owners->at(kAddons + "StatusBarClock.dylib")), Ids{"com.example.statusbarclock"});
}

TEST_F(PackageListTest, MissingTools) {
    {
        // Hiding the query tool leaves the catalogue empty.
        HiddenTool query("/usr/bin/dpkg-query");
        ASSERT_TRUE(query.ok()) << "cannot hide the query tool";
        SWPackageList list;
        EXPECT_TRUE(list.allPackages().empty());
    }
    // /bin/dpkg is moved aside so the hidden /usr/bin/dpkg is the one found; /bin comes first in
    // the search order.
    ASSERT_EQ(rename("/bin/dpkg", "/bin/.dpkg.stand-in"), 0);
    {
        HiddenTool dpkg("/usr/bin/dpkg");
        ASSERT_TRUE(dpkg.ok());
        SWPackageList list;
        // Owners need dpkg, so the answer is nullopt and the single-path form is empty.
        EXPECT_EQ(list.packagesForFilesAtPaths({kAddons + "StatusBarClock.dylib"}), std::nullopt);
        EXPECT_TRUE(list.packagesForFileAtPath(kAddons + "StatusBarClock.dylib").empty());
        // The catalogue comes from the query tool and is still read with dpkg hidden.
        EXPECT_EQ(list.allPackages().size(), 11u);
    }
    ASSERT_EQ(rename("/bin/.dpkg.stand-in", "/bin/dpkg"), 0);
}

// ---- editing a package's list of files -------------------------------------------------

struct ListFixture {
    std::string identifier;
    std::string path;
    struct stat before {};

    ListFixture(const std::string& id, const std::string& bytes, mode_t mode = 0644) : identifier(id) {
        path = "/var/lib/dpkg/info/" + id + ".list";
        unlink(path.c_str());
        SWTest::writeFile(path, bytes);
        chmod(path.c_str(), mode);
        chown(path.c_str(), 0, 501);
        // old[0] sets the access time and old[1] the modification time; the 123 nanoseconds mark
        // the modification time so a kept date is recognisable.
        const struct timespec old[2] = {{1500000000, 0}, {1500000000, 123}};
        utimensat(AT_FDCWD, path.c_str(), old, AT_SYMLINK_NOFOLLOW);
        lstat(path.c_str(), &before);
    }
    struct stat now() const {
        struct stat st {};
        lstat(path.c_str(), &st);
        return st;
    }
    std::string bytes() const { return SWTest::readFile(path); }
};

TEST(PackageFileListTest, AddAndRemoveKeepTheFileAndItsDate) {
    ListFixture list("com.example.edit", "/.\n/Library\n/Library/a.dylib\n", 0640);
    SWPackage package("com.example.edit");
    EXPECT_EQ(package.pathsOfInstalledFiles(), (std::vector<std::string>{"/.", "/Library", "/Library/a.dylib"}));

    // A path already listed causes no write, so the inode and nanoseconds are unchanged.
    EXPECT_FALSE(package.addFilePath("/Library/a.dylib")) << "already listed";
    EXPECT_EQ(list.now().st_ino, list.before.st_ino) << "nothing written";
    EXPECT_EQ(list.now().st_mtim.tv_nsec, 123);

    EXPECT_TRUE(package.addFilePath("/Library/a.disabled"));
    EXPECT_EQ(list.bytes(), "/.\n/Library\n/Library/a.dylib\n/Library/a.disabled\n");
    struct stat after = list.now();
    // A new inode shows the list was written to another file and renamed over the old one.
    EXPECT_NE(after.st_ino, list.before.st_ino) << "replaced by a renamed file";
    // The rewritten file still carries the old modification time, mode 0640 and group 501.
    EXPECT_EQ(after.st_mtim.tv_sec, 1500000000);
    EXPECT_EQ(after.st_mtim.tv_nsec, 123);
    EXPECT_EQ(after.st_mode & 07777, 0640u);
    EXPECT_EQ(after.st_gid, 501u);

    EXPECT_TRUE(package.removeFilePath("/Library/a.disabled"));
    EXPECT_EQ(list.bytes(), "/.\n/Library\n/Library/a.dylib\n");
    // Removing a path that is not listed returns false.
    EXPECT_FALSE(package.removeFilePath("/Library/a.disabled"));
    EXPECT_EQ(list.now().st_mtim.tv_sec, 1500000000);

    // Nothing else is left beside the list.
    auto names = *NSFileManager::contentsOfDirectoryAtPath("/var/lib/dpkg/info");
    for (const auto& name : names) EXPECT_EQ(name.find("com.example.edit.list."), std::string::npos) << name;
}

TEST(PackageFileListTest, OtherLinesAreKeptByteForByte) {
    // Other files of the package: a name ending in a carriage return, an
    // empty line, trailing white space.
    const std::string others = "/.\r\n/Library/a b.dylib\r\n\n/Library/c.plist \n/Library/d\n";
    ListFixture list("com.example.raw", others);
    SWPackage package("com.example.raw");
    // Only the added path loses its trailing CR and LF; the other lines keep their CRs, the empty
    // line and the trailing space.
    EXPECT_TRUE(package.addFilePath("/Library/a.disabled\r\n"));
    EXPECT_EQ(list.bytes(), others + "/Library/a.disabled\n") << "only the path added is trimmed";
    EXPECT_TRUE(package.removeFilePath("/Library/a.disabled"));
    EXPECT_EQ(list.bytes(), others);
    // Removing the last line leaves the preceding lines' bytes intact.
    EXPECT_TRUE(package.removeFilePath("/Library/d"));
    EXPECT_EQ(list.bytes(), "/.\r\n/Library/a b.dylib\r\n\n/Library/c.plist \n");
    EXPECT_FALSE(package.removeFilePath("")) << "an empty line is no path";

    // A list without a final newline gets one before the appended path.
    ListFixture unterminated("com.example.unterminated", "/.\n/a");
    EXPECT_TRUE(SWPackage("com.example.unterminated").addFilePath("/b"));
    EXPECT_EQ(unterminated.bytes(), "/.\n/a\n/b\n");
}

TEST(PackageFileListTest, BytesThatAreNotUTF8AreKept) {
    const std::string latin = "/Library/Caf\xe9.dylib";
    ListFixture list("com.example.latin", "/.\n" + latin + "\n");
    SWPackage package("com.example.latin");
    NSStringEncoding encoding = 0;
    // A byte that is not valid UTF-8 makes the list read as ISO Latin 1, and the encoding used is
    // reported.
    auto paths = package.fileListWithUsedEncoding(&encoding, nullptr);
    ASSERT_TRUE(paths);
    EXPECT_EQ(encoding, NSISOLatin1StringEncoding);
    EXPECT_EQ(*paths, (std::vector<std::string>{"/.", latin}));
    EXPECT_TRUE(package.addFilePath("/Library/Caf\xc3\xa9.disabled"));
    // A UTF-8 path is added while the existing line keeps its original byte.
    EXPECT_EQ(list.bytes(), "/.\n" + latin + "\n/Library/Caf\xc3\xa9.disabled\n");
    EXPECT_TRUE(package.removeFilePath(latin));
    EXPECT_EQ(list.bytes(), "/.\n/Library/Caf\xc3\xa9.disabled\n");
    package.fileListWithUsedEncoding(&encoding, nullptr);
    EXPECT_EQ(encoding, NSUTF8StringEncoding);
}

TEST(PackageFileListTest, WritesOnlyWhatIsAList) {
    ListFixture list("com.example.write", "/.\n/a\n");
    SWPackage package("com.example.write");
    std::optional<NSError> error;
    // Writing the same paths succeeds without a write, so the inode is unchanged.
    EXPECT_TRUE(package.writeFileList({"/.", "/a"}, NSUTF8StringEncoding, &error)) << "already so";
    EXPECT_EQ(list.now().st_ino, list.before.st_ino);
    // Entries that are empty or only a newline leave no path, so nothing is written.
    EXPECT_FALSE(package.writeFileList({"\n", ""}, NSUTF8StringEncoding, &error)) << "no path left";
    // A path with an embedded newline is refused and the file stays as it was.
    EXPECT_FALSE(package.addFilePath("/b\n/etc/passwd")) << "one path may not become two";
    EXPECT_EQ(list.bytes(), "/.\n/a\n");
    // Surrounding newlines and CRs are stripped and empty entries dropped; the old modification
    // time is kept.
    EXPECT_TRUE(package.writeFileList({"/.\n", "\r/a", "", "/b"}, NSUTF8StringEncoding, &error));
    EXPECT_EQ(list.bytes(), "/.\n/a\n/b\n");
    EXPECT_EQ(list.now().st_mtim.tv_nsec, 123);
}

TEST(PackageFileListTest, ListsThatAreNoFilesAreLeftAlone) {
    // Missing, empty, a link (root's or not), a folder, a FIFO.
    SWPackage missing("com.example.missing");
    unlink("/var/lib/dpkg/info/com.example.missing.list");
    std::optional<NSError> error;
    // A missing list gives nullopt and ENOENT in the error.
    EXPECT_EQ(missing.fileListWithUsedEncoding(nullptr, &error), std::nullopt);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), ENOENT);
    EXPECT_FALSE(missing.addFilePath("/a"));
    EXPECT_FALSE(missing.removeFilePath("/a"));

    ListFixture empty("com.example.empty", "");
    // An empty list is refused and stays empty.
    EXPECT_FALSE(SWPackage("com.example.empty").addFilePath("/a"));
    EXPECT_EQ(empty.bytes(), "");

    SWTest::writeFile("/private/var/tmp/target.list", "/.\n/a\n");
    // The list is a link to a file outside the folder; it is neither read nor written, and its
    // target keeps its bytes.
    symlink("/private/var/tmp/target.list", "/var/lib/dpkg/info/com.example.link.list");
    SWPackage linked("com.example.link");
    EXPECT_EQ(linked.pathsOfInstalledFiles(), std::nullopt);
    EXPECT_FALSE(linked.addFilePath("/b"));
    EXPECT_FALSE(linked.removeFilePath("/a"));
    EXPECT_EQ(SWTest::readFile("/private/var/tmp/target.list"), "/.\n/a\n");

    mkdir("/var/lib/dpkg/info/com.example.folder.list", 0755);
    // A folder in the list's place is refused.
    EXPECT_FALSE(SWPackage("com.example.folder").addFilePath("/a"));
    // A FIFO in its place is refused without blocking on the open.
    mkfifo("/var/lib/dpkg/info/com.example.fifo.list", 0644);
    EXPECT_EQ(SWPackage("com.example.fifo").pathsOfInstalledFiles(), std::nullopt) << "no wait on a FIFO";
}

}  // namespace
