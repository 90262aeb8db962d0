// The package catalogue's reading of the package tools' output, and the
// package graph, on the host: no tool runs here.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "Foundation/NSException.h"
#include "Model/Packages/SWPackageList.h"

namespace {

using Names = std::vector<std::string>;

// Builds one record in the shape packageQueryArguments asks the tool to print, ending with the
// delimiter line. Any extra lines come after the empty Pre-depends and Depends lines, and the
// dependency tests show the parser keeps those later values.
std::string record(const std::string& package, const std::string& status, const std::string& extra = "") {
    return "Package=" + package + "\nStatus=" + status + "\nName=\nIcon=\nPre-depends=\nDepends=\n" + extra +
           kSWPackageQueryDelimiter + "\n";
}

// Collects identifiers into a set, so graph checks ignore walk order and any repeats.
std::set<std::string> identifiers(const SWPackageArray& packages) {
    std::set<std::string> result;
    for (const auto& package : packages) result.insert(package->identifier());
    return result;
}

TEST(PackageQueryTest, AsksForSixFieldsAndTheDelimiter) {
    // The \\n pairs are passed to the tool as a literal backslash and n, which its format string
    // turns into line breaks. The delimiter line is how the parser tells one record from the next.
    EXPECT_EQ(SWPackageList::packageQueryArguments(),
              (Names{"-W", "-f=Package=${Package}\\nStatus=${Status}\\nName=${Name}\\nIcon=${Icon}\\n"
                           "Pre-depends=${Pre-depends}\\nDepends=${Depends}\\n<SweeporaQueryPackageDelimiter>\\n"}));
}

// Every case is consistent with a status counting as installed only when its last blank-separated
// word is exactly "installed". So trailing spaces and a one-word status still count, but
// "half-installed" and "not-installed" do not.
TEST(PackageQueryTest, OnlyFullyInstalledRecordsCount) {
    const struct {
        const char* status;
        bool installed;
    } cases[] = {
        {"install ok installed", true},
        {"hold ok installed", true},
        {"install ok installed  ", true},
        {"install reinstreq half-installed", false},
        {"purge ok not-installed", false},
        {"deinstall ok config-files", false},
        {"install ok unpacked", false},
        {"installed", true},
        {"", false},
    };
    for (const auto& c : cases) {
        // Each case parses a one-record output, so the count of "pkg" is 1 or 0.
        auto packages = SWPackageList::packagesFromQueryOutput(record("pkg", c.status));
        EXPECT_EQ(packages.count("pkg"), c.installed ? 1u : 0u) << "status \"" << c.status << "\"";
    }
}

TEST(PackageQueryTest, ReadsFieldsLineByLine) {
    // There are three records. The first has a Name line with leading blanks and a second '='. The
    // second has an empty Name, a line with no '=', a line with no key and an icon that is no URL.
    // The third has no Package line at all.
    std::string output = "Package=a\nStatus=install ok installed\n  Name=The A=Package \t\nIcon=file:///a.png\n"
                         "Pre-depends=\nDepends=\n" + std::string(kSWPackageQueryDelimiter) + "\n" +
                         "Package=b\nStatus=install ok installed\nName=\nno equals sign\n=orphan value\nIcon=not a url\n" +
                         kSWPackageQueryDelimiter + "\n" + "Status=install ok installed\nName=nameless\n" +
                         kSWPackageQueryDelimiter + "\n";
    auto packages = SWPackageList::packagesFromQueryOutput(output);
    ASSERT_EQ(packages.size(), 2u) << "a record without a package adds nothing, nor does the last lone line break";
    // Only the first '=' splits key from value, and blanks around both are trimmed. So "  Name=The
    // A=Package \t" keys on "Name" and keeps "The A=Package".
    EXPECT_EQ(packages["a"]->name(), "The A=Package");
    ASSERT_TRUE(packages["a"]->iconURL());
    EXPECT_EQ(packages["a"]->iconURL()->absoluteString(), "file:///a.png");
    EXPECT_EQ(packages["b"]->name(), std::nullopt) << "a Name line with nothing after '='";
    EXPECT_EQ(packages["b"]->iconURL(), std::nullopt) << "a text that is no URL gives no icon";
}

// Values split at both ',' and '|'. Parenthesised version constraints are dropped even with no
// space before them, blanks and tabs are trimmed, empty pieces vanish, and a ":any" qualifier
// stays in the name.
TEST(PackageQueryTest, DependencyNames) {
    const struct {
        const char* value;
        Names names;
    } cases[] = {
        {"a (>= 1.0), b | c, d:any", {"a", "b", "c", "d:any"}},
        {"a(>=1)|b  (<< 2)", {"a", "b"}},
        {"  ,, |", {}},
        {"\tx\t,y", {"x", "y"}},
        {"", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(SWPackageList::dependencyNames(c.value), c.names) << c.value;
}

TEST(PackageQueryTest, LinksInstalledDependenciesBothWays) {
    // app depends on lib, on missing-or-alt and on tool:any, and pre-depends on base. lib depends
    // back on app, closing a two-package cycle. missing only has config files, so it is not in the
    // list.
    std::string output = record("app", "install ok installed", "Depends=lib (>= 1), missing | alt, tool:any\nPre-depends=base\n") +
                         record("lib", "install ok installed", "Depends=app\n") +
                         record("alt", "install ok installed") + record("tool", "install ok installed") +
                         record("base", "install ok installed") + record("missing", "deinstall ok config-files");
    auto packages = SWPackageList::packagesFromQueryOutput(output);
    auto app = packages.at("app");
    EXPECT_EQ(identifiers(app->directDependencies()), (std::set<std::string>{"base", "lib", "alt", "tool"}))
        << "alternatives count, qualified names reach their package, uninstalled names lead nowhere";
    // Links are stored on both ends: tool's dependants come from app's Depends line.
    EXPECT_EQ(identifiers(packages.at("tool")->directDependants()), std::set<std::string>{"app"});
    EXPECT_EQ(identifiers(packages.at("lib")->directDependants()), std::set<std::string>{"app"});
    // A cycle: each is among its own recursive dependencies.
    EXPECT_EQ(identifiers(app->recursiveDependencies()), (std::set<std::string>{"app", "lib", "alt", "tool", "base"}));
    EXPECT_EQ(identifiers(packages.at("lib")->recursiveDependencies()),
              (std::set<std::string>{"app", "lib", "alt", "tool", "base"}));
    // base's dependants are app, which pre-depends on it, and lib, which reaches it through app.
    EXPECT_EQ(identifiers(packages.at("base")->recursiveDependants()), (std::set<std::string>{"app", "lib"}));
    // A package with no dependencies yields an empty walk; the start package appears only when a
    // cycle leads back to it.
    EXPECT_TRUE(packages.at("alt")->recursiveDependencies().empty());
}

TEST(PackageGraphTest, LongChainsAndRepeatedLinks) {
    std::vector<std::shared_ptr<SWPackage>> chain;
    // One hundred thousand packages, each linked to the next.
    for (int i = 0; i < 100000; ++i) chain.push_back(std::make_shared<SWPackage>("p" + std::to_string(i)));
    for (size_t i = 1; i < chain.size(); ++i) {
        chain[i - 1]->addDependency(chain[i]);
        // The second identical link must not add a second entry.
        chain[i - 1]->addDependency(chain[i]);
    }
    EXPECT_EQ(chain[0]->directDependencies().size(), 1u) << "a package is linked once";
    // The walk covers the whole chain and leaves out chain[0], since nothing leads back to it.
    EXPECT_EQ(chain[0]->recursiveDependencies().size(), chain.size() - 1) << "no recursion depth limit";
    chain[0]->removeAllDependencies();
    EXPECT_TRUE(chain[0]->directDependencies().empty());
}

TEST(PackageTest, IdentifierRulesAndDescription) {
    // Only the empty identifier throws at construction. The other rejected identifiers still
    // construct, but they have no list file path and refuse file paths.
    EXPECT_THROW(SWPackage(""), NSException);
    const struct {
        const char* identifier;
        bool valid;
    } cases[] = {{"com.example.tweak", true}, {"libc++", true}, {"a_b-c.d", true}, {"Mixed.Case", true},
                 {"../etc/passwd", false}, {"a/b", false}, {".hidden", false}, {"-opt", false}, {"a b", false},
                 {"a\nb", false}};
    for (const auto& c : cases) {
        SWPackage package(c.identifier);
        EXPECT_EQ(package.listFilePath().has_value(), c.valid) << c.identifier;
        if (c.valid) {
            // The list file path is the dpkg info folder, the identifier, then ".list".
            EXPECT_EQ(*package.listFilePath(), std::string("/var/lib/dpkg/info/") + c.identifier + ".list");
        } else {
            EXPECT_FALSE(package.addFilePath("/x")) << c.identifier;
        }
    }
    SWPackage package("com.example.tweak");
    // Only fields that are set are described, one per line, in the order identifier, name, icon.
    EXPECT_EQ(package.description(), "Identifier: com.example.tweak");
    package.setName("Tweak");
    package.setIconURL(NSURL::URLWithString("file:///icon.png"));
    EXPECT_EQ(package.description(), "Identifier: com.example.tweak\nName: Tweak\nIcon: file:///icon.png");
}

// A local path comes only from a file URL whose host is empty or localhost, with any case of
// scheme, percent-decoded, or from a bare absolute path. A network path such as "//host/..." gives
// none.
TEST(PackageTest, LocalIconOnlyForFileURLsAndAbsolutePaths) {
    const struct {
        const char* icon;
        std::optional<std::string> path;
    } cases[] = {
        {"file:///Applications/Cydia.app/icon.png", "/Applications/Cydia.app/icon.png"},
        {"FILE://localhost/Library/icon%20one.png", "/Library/icon one.png"},
        {"/Library/PreferenceBundles/A.bundle/icon.png", "/Library/PreferenceBundles/A.bundle/icon.png"},
        {"https://repo.example.com/icon.png", std::nullopt},
        {"http://example.com/Library/icon.png", std::nullopt},
        {"file://otherhost/icon.png", std::nullopt},
        {"//host/share/icon.png", std::nullopt},
        {"icons/relative.png", std::nullopt},
        {"data:image/png;base64,AAAA", std::nullopt},
    };
    for (const auto& c : cases) {
        SWPackage package("p");
        package.setIconURL(NSURL::URLWithString(c.icon));
        EXPECT_EQ(package.localIconPath(), c.path) << c.icon;
    }
}

TEST(OwnerSearchTest, ReadsOwnerLines) {
    // Lines are owners, then ": ", then the path. Owners are split at commas, and an architecture
    // suffix such as ":iphoneos-arm" is removed. Splitting at the first ": " keeps "Note:
    // Dark.theme" whole. Diversion lines, lines with no separator and empty paths are skipped, and
    // blanks are trimmed.
    const std::string output =
        "a, b:iphoneos-arm: /Library/shared.dylib\n"
        "diversion by c from: /System/font.ttc\n"
        "diversion by c to: /System/font.ttc.original\n"
        "local diversion from: /etc/x\n"
        "local diversion to: /etc/x.local\n"
        "c: /System/font.ttc\n"
        "d: /Library/Themes/Note: Dark.theme\n"
        "  e: /Library/padded  \n"
        "no separator here\n"
        "f: \n";
    auto owners = SWPackageList::ownersFromSearchOutput(output);
    using Owner = std::pair<std::string, Names>;
    EXPECT_EQ(owners, (std::vector<Owner>{{"/Library/shared.dylib", {"a", "b"}},
                                          {"/System/font.ttc", {"c"}},
                                          {"/Library/Themes/Note: Dark.theme", {"d"}},
                                          {"/Library/padded", {"e"}}}));
}

TEST(OwnerSearchTest, PatternsAreEscapedAndRunsFitTheBudget) {
    // '[', ']', '*', '?' and '\\' each get a backslash in front, so the tool reads them literally;
    // a colon passes unchanged.
    EXPECT_EQ(SWPackageList::searchPattern("/L/Foo[1]*?.dylib\\x"), "/L/Foo\\[1\\]\\*\\?.dylib\\\\x");
    EXPECT_EQ(SWPackageList::searchPattern("/plain/path: with colon"), "/plain/path: with colon");

    std::vector<std::string> paths;
    // Ten absolute paths of 83 characters each ("/p", a digit, 80 x's).
    for (int i = 0; i < 10; ++i) paths.push_back("/p" + std::to_string(i) + std::string(80, 'x'));
    // The relative, line-break and empty paths added here, and the 5001-character path below, end
    // up in none of the runs.
    paths.insert(paths.begin() + 3, "relative/path");
    paths.insert(paths.begin() + 5, "/with\nbreak");
    paths.insert(paths.begin() + 6, "");
    paths.push_back("/" + std::string(5000, 'y'));
    // Each path costs its characters plus a terminating NUL plus one argument pointer. A budget of
    // four costs splits the ten usable paths into runs of 4, 4 and 2.
    const size_t cost = 83 + 1 + sizeof(char*);
    auto runs = SWPackageList::searchRuns(paths, cost * 4);
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0].size(), 4u);
    EXPECT_EQ(runs[1].size(), 4u);
    EXPECT_EQ(runs[2].size(), 2u);
    EXPECT_EQ(runs[0][0], paths[0]);
    EXPECT_EQ(runs[2][1], "/p9" + std::string(80, 'x'));
    // A budget smaller than one path still makes progress.
    EXPECT_EQ(SWPackageList::searchRuns({"/a", "/b"}, 1).size(), 2u);
    // The budget for one tool run's arguments is more than 16384 bytes.
    EXPECT_GT(SWPackageList::searchArgumentBudget(), 16384u);
}

}  // namespace
