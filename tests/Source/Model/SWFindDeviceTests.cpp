// The file finder inside a device, with the device's own find tool.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <set>

#include "Foundation/NSFileManager.h"
#include "Model/SWFind.h"
#include "Model/SWPathSpool.h"
#include "Services/SWTask.h"
#include "TestSupport.h"

namespace {

using Args = std::vector<std::string>;

// Every test here needs the device's own tool. TearDown clears the forced dialect, so a case that
// forced GNU or BSD does not hand that choice to the next test.
class SWFindTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(SWTest::insideDevice()) << "runs the device's find tool"; }
    void TearDown() override { SWFind::setIsGNUForTesting(std::nullopt); }
};

TEST_F(SWFindTest, FindsTheDevicesGNUTool) {
    // On this device the tool is expected at /usr/bin/find and detected as the GNU dialect, and a
    // finder over the root can be made.
    EXPECT_EQ(SWFind::findExe(), "/usr/bin/find");
    EXPECT_TRUE(SWFind::isGNU());
    EXPECT_NE(SWFind::initWithPath("/"), nullptr);
}

// One argument case: configure applies setters to a fresh finder over paths. gnu and bsd hold the
// complete argument list each dialect must produce for the same settings.
struct ArgsCase {
    const char* what;
    std::function<void(SWFind&)> configure;
    std::vector<std::string> paths;
    Args gnu;
    Args bsd;
};

TEST_F(SWFindTest, ArgumentListsOfBothDialects) {
    // Both are extended expressions. The BSD list turns that syntax on with a leading -E before
    // the paths, the GNU list with -regextype posix-extended after the paths and any depth
    // options.
    const std::string E = ".*/Containers/.*", R = "^.*\\.(log|tmp)$";
    // In these cases the start paths come first, depth limits follow them, and age precedes file
    // type. An exclusion is its own test followed by -prune -o before the match test.
    // Case-insensitivity swaps -name and -regex for -iname and -iregex, and setPrune alone adds a
    // bare -prune. Every list ends with -print0, so results are separated by NUL bytes.
    const ArgsCase cases[] = {
        {"exclusion and expression",
         [&](SWFind& f) {
             f.setExcludeRegex(E);
             f.setRegex(R);
         },
         {"/"},
         {"/", "-regextype", "posix-extended", "-regex", E, "-prune", "-o", "-regex", R, "-print0"},
         {"-E", "/", "-regex", E, "-prune", "-o", "-regex", R, "-print0"}},
        {"depth limits",
         [](SWFind& f) {
             f.setMinDepth(5);
             f.setMaxDepth(5);
         },
         {"/var", "/Library"},
         {"/var", "/Library", "-mindepth", "5", "-maxdepth", "5", "-print0"},
         {"/var", "/Library", "-mindepth", "5", "-maxdepth", "5", "-print0"}},
        {"folders", [](SWFind& f) { f.setType(2); }, {"/"}, {"/", "-type", "d", "-print0"},
         {"/", "-type", "d", "-print0"}},
        {"files, age and pruning",
         [](SWFind& f) {
             f.setType(1);
             f.setMtime("+7");
             f.setPrune(true);
         },
         {"/tmp"},
         {"/tmp", "-mtime", "+7", "-type", "f", "-prune", "-print0"},
         {"/tmp", "-mtime", "+7", "-type", "f", "-prune", "-print0"}},
        {"names without case",
         [](SWFind& f) {
             f.setCaseInsensitive(true);
             f.setExcludeName("Caches");
             f.setName("*.plist");
         },
         {"/a"},
         {"/a", "-iname", "Caches", "-prune", "-o", "-iname", "*.plist", "-print0"},
         {"/a", "-iname", "Caches", "-prune", "-o", "-iname", "*.plist", "-print0"}},
        {"expression without case, depth after the paths",
         [&](SWFind& f) {
             f.setCaseInsensitive(true);
             f.setRegex(R);
             f.setMaxDepth(2);
         },
         {"/a"},
         {"/a", "-maxdepth", "2", "-regextype", "posix-extended", "-iregex", R, "-print0"},
         {"-E", "/a", "-maxdepth", "2", "-iregex", R, "-print0"}},
        {"name exclusion with an expression",
         [&](SWFind& f) {
             f.setExcludeName("skip");
             f.setRegex(R);
         },
         {"/a"},
         {"/a", "-regextype", "posix-extended", "-name", "skip", "-prune", "-o", "-regex", R, "-print0"},
         {"-E", "/a", "-name", "skip", "-prune", "-o", "-regex", R, "-print0"}},
        {"nothing set", [](SWFind&) {}, {"/"}, {"/", "-print0"}, {"/", "-print0"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case is checked under both dialects by forcing the detection result before the
        // finder is made.
        for (bool gnu : {true, false}) {
            SWFind::setIsGNUForTesting(gnu);
            auto finder = SWFind::initWithPathArray(c.paths);
            ASSERT_NE(finder, nullptr);
            c.configure(*finder);
            EXPECT_EQ(finder->buildArgs(), gnu ? c.gnu : c.bsd) << (gnu ? "GNU" : "BSD");
        }
    }
}

// These are settings that buildArgs refuses: a name together with an expression, both kinds of
// exclusion, or any empty text. A refused finder yields no argument list, no task, and an empty
// match instead of running the tool.
TEST_F(SWFindTest, InvalidCombinationsRunNothing) {
    const std::pair<const char*, std::function<void(SWFind&)>> cases[] = {
        {"name and expression",
         [](SWFind& f) {
             f.setName("*");
             f.setRegex(".*");
         }},
        {"both exclusions",
         [](SWFind& f) {
             f.setExcludeName("a");
             f.setExcludeRegex(".*/a");
         }},
        {"empty name", [](SWFind& f) { f.setName(""); }},
        {"empty expression", [](SWFind& f) { f.setRegex(""); }},
        {"empty name exclusion", [](SWFind& f) { f.setExcludeName(""); }},
        {"empty expression exclusion", [](SWFind& f) { f.setExcludeRegex(""); }},
        {"empty age", [](SWFind& f) { f.setMtime(""); }},
    };
    // The folder holds a file, so an empty match shows that nothing ran rather than that nothing
    // was there to find.
    SWTest::TemporaryDirectory dir;
    SWTest::writeFile(dir / "file", "x");
    for (const auto& [what, configure] : cases) {
        SCOPED_TRACE(what);
        auto finder = SWFind::initWithPath(dir.path());
        configure(*finder);
        EXPECT_FALSE(finder->buildArgs().has_value());
        EXPECT_EQ(finder->buildTask(), nullptr);
        EXPECT_TRUE(finder->match().empty());
    }
}

// A start path that the tool could read as an operator, an action or an empty path makes the whole
// argument list refused, even beside a valid start path.
TEST_F(SWFindTest, StartPathsTheToolWouldReadAsItsExpression) {
    // "-delete" as a start path would make the tool delete what it finds.
    SWTest::TemporaryDirectory dir;
    SWTest::writeFile(dir / "keep", "x");
    // With the temporary folder as the working folder, such start paths resolve inside it. The
    // content of keep is checked after the loop to show that nothing acted on it.
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    for (const char* path : {"-delete", "!", "(", ")", ",", ""}) {
        SCOPED_TRACE(path);
        auto finder = SWFind::initWithPaths({dir.path(), path});
        EXPECT_FALSE(finder->buildArgs().has_value());
        EXPECT_TRUE(finder->match().empty());
    }
    ASSERT_EQ(chdir("/"), 0);
    EXPECT_EQ(SWTest::readFile(dir / "keep"), "x");
}

// The builder puts a backslash before dots and the glob characters [, * and ?, but not before ].
// It joins the non-empty texts with a star between them and at each open end, and gives a lone *
// when all are empty. For example, com., x and .plist give com\.*x*\.plist.
TEST_F(SWFindTest, NamePatterns) {
    struct Case {
        std::string prefix, containing, suffix, pattern;
    } cases[] = {
        {"", "", "", "*"},
        {"a.b", "", "", "a\\.b*"},
        {"", "", ".SweeporaBackup", "*\\.SweeporaBackup"},
        {"", "cache", "", "*cache*"},
        {"com.", "x", ".plist", "com\\.*x*\\.plist"},
        {"[a]*?", "", "", "\\[a]\\*\\?*"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(SWFind::nameWithPrefix(c.prefix, c.containing, c.suffix), c.pattern);
    }
    // The shorter forms leave the remaining texts empty, so they give the same patterns as the
    // three-text call.
    EXPECT_EQ(SWFind::nameWithPrefix("a.b"), "a\\.b*");
    EXPECT_EQ(SWFind::nameWithPrefix("a", "b"), "a*b*");
    EXPECT_EQ(SWFind::nameContaining("b"), "*b*");
    EXPECT_EQ(SWFind::nameContaining("b", ".c"), "*b*\\.c");
    EXPECT_EQ(SWFind::nameWithSuffix(".c"), "*\\.c");
}

// A small tree:
//   a.log b.txt c.LOG "line\nbreak.log" "[odd]*.log" folder.log/
//   sub/d.log sub/deep/e.log skip/f.log skip/inner/g.log
class SWFindSearch : public SWFindTest {
protected:
    void SetUp() override {
        SWFindTest::SetUp();
        for (const char* folder : {"folder.log", "sub/deep", "skip/inner"})
            ASSERT_TRUE(NSFileManager::createDirectoryAtPath(dir / folder, true));
        for (const char* file : {"a.log", "b.txt", "c.LOG", "line\nbreak.log", "[odd]*.log", "sub/d.log",
                                 "sub/deep/e.log", "skip/f.log", "skip/inner/g.log"})
            SWTest::writeFile(dir / file, "x");
    }

    // Returns results relative to the tree. It checks that each result lies under the tree and
    // that no path came back twice, which collecting into a set alone would hide.
    std::set<std::string> found(SWFind& finder) {
        auto paths = finder.match();
        std::set<std::string> relative;
        for (const auto& path : paths) {
            EXPECT_EQ(path.rfind(dir.path() + "/", 0), 0u) << path;
            relative.insert(path.substr(dir.path().size() + 1));
        }
        EXPECT_EQ(relative.size(), paths.size()) << "a path came back twice";
        return relative;
    }

    std::unique_ptr<SWFind> finder() { return SWFind::initWithPath(dir.path()); }

    SWTest::TemporaryDirectory dir;
};

using Set = std::set<std::string>;

// The output is split at NUL bytes, empty pieces are skipped, and a newline stays inside a path. A
// last piece without its closing NUL is dropped, since it may be only the start of a longer path.
TEST(SWFindOutput, OnlyPathsTheToolFinishedPrintingAreTaken) {
    using namespace std::string_literals;
    struct Case {
        std::string output;
        Args paths;
    };
    for (const Case& c : std::initializer_list<Case>{
             {""s, {}},
             {"/a\0/b\0"s, {"/a", "/b"}},
             {"/a\nb\0"s, {"/a\nb"}},
             {"\0\0/a\0\0"s, {"/a"}},
             // Cut short: "/var/mobile/Library/Caches" is the beginning of
             // "/var/mobile/Library/Caches/x", and a wider item.
             {"/a\0/var/mobile/Library/Caches"s, {"/a"}},
             {"/var"s, {}},
         }) {
        EXPECT_EQ(SWFind::pathsInOutput(c.output), c.paths);
    }
}

// Matching is case-sensitive at first, so c.LOG is missed while the folder folder.log is found.
// Type 1 then limits results to files, and case-insensitivity brings c.LOG in.
TEST_F(SWFindSearch, ByNameWithAndWithoutCase) {
    auto f = finder();
    f->setName("*.log");
    EXPECT_EQ(found(*f), (Set{"a.log", "line\nbreak.log", "[odd]*.log", "folder.log", "sub/d.log", "sub/deep/e.log",
                              "skip/f.log", "skip/inner/g.log"}));
    f->setType(1);
    f->setCaseInsensitive(true);
    EXPECT_EQ(found(*f), (Set{"a.log", "c.LOG", "line\nbreak.log", "[odd]*.log", "sub/d.log", "sub/deep/e.log",
                              "skip/f.log", "skip/inner/g.log"}));
    // A pattern from the builder matches its texts literally.
    f->setCaseInsensitive(false);
    // The escaped pattern matches only the file literally named [odd]*.log, not every name the raw
    // glob would take.
    f->setName(SWFind::nameWithPrefix("[odd]*"));
    EXPECT_EQ(found(*f), (Set{"[odd]*.log"}));
}

// Splitting at NUL keeps the line break inside one path instead of cutting the name into two.
TEST_F(SWFindSearch, ANameWithALineBreakIsOnePath) {
    auto f = finder();
    f->setName(SWFind::nameWithPrefix("line"));
    auto paths = f->match();
    ASSERT_EQ(paths.size(), 1u);
    EXPECT_EQ(paths[0], dir / "line\nbreak.log");
}

// The expression is tested against the whole path, so it must allow the leading folders.
TEST_F(SWFindSearch, ByRegularExpressionWithPrunedSubtrees) {
    auto f = finder();
    f->setRegex("^.*/(sub|skip)/.*\\.log$");
    EXPECT_EQ(found(*f), (Set{"sub/d.log", "sub/deep/e.log", "skip/f.log", "skip/inner/g.log"}));
    // A folder matching the exclusion is pruned with its whole subtree, so skip and sub/deep take
    // their files with them.
    f->setExcludeRegex("^.*/(skip|deep)$");
    EXPECT_EQ(found(*f), (Set{"sub/d.log"}));

    auto byName = finder();
    // Excluding the name skip prunes that folder, and type 1 drops the folder folder.log from the
    // *.log results.
    byName->setExcludeName("skip");
    byName->setName("*.log");
    byName->setType(1);
    EXPECT_EQ(found(*byName), (Set{"a.log", "line\nbreak.log", "[odd]*.log", "sub/d.log", "sub/deep/e.log"}));
}

// Depth counts from the start path: a.log is at depth 1 and sub/d.log at depth 2, so a minimum of
// 2 leaves out the top-level files.
TEST_F(SWFindSearch, ByDepthTypeAndPruning) {
    auto f = finder();
    f->setMinDepth(2);
    f->setType(1);
    EXPECT_EQ(found(*f), (Set{"sub/d.log", "sub/deep/e.log", "skip/f.log", "skip/inner/g.log"}));
    f->setMaxDepth(2);
    EXPECT_EQ(found(*f), (Set{"sub/d.log", "skip/f.log"}));

    auto folders = finder();
    folders->setMinDepth(1);
    folders->setType(2);
    EXPECT_EQ(found(*folders), (Set{"folder.log", "sub", "sub/deep", "skip", "skip/inner"}));
    // A folder that passed is not entered.
    folders->setPrune(true);
    EXPECT_EQ(found(*folders), (Set{"folder.log", "sub", "skip"}));
}

TEST_F(SWFindSearch, ByAge) {
    struct timespec times[2];
    // Access and modification times are both set ten days back. +7 then finds only files older
    // than seven days, and -7 only newer ones.
    times[0].tv_sec = times[1].tv_sec = time(nullptr) - 10 * 24 * 3600;
    times[0].tv_nsec = times[1].tv_nsec = 0;
    ASSERT_EQ(utimensat(AT_FDCWD, (dir / "sub/d.log").c_str(), times, 0), 0);
    auto f = finder();
    f->setMtime("+7");
    f->setType(1);
    EXPECT_EQ(found(*f), (Set{"sub/d.log"}));
    f->setMtime("-7");
    EXPECT_EQ(found(*f).count("sub/d.log"), 0u);
    EXPECT_EQ(found(*f).count("a.log"), 1u);
}

// One start path does not exist, yet the files under the other start path are still returned.
TEST_F(SWFindSearch, AMissingStartPathStillAnswersTheOthers) {
    auto f = SWFind::initWithPaths({dir / "missing", dir / "sub"});
    f->setType(1);
    auto paths = f->match();
    EXPECT_EQ(std::set<std::string>(paths.begin(), paths.end()), (Set{dir / "sub/d.log", dir / "sub/deep/e.log"}));
}

// What a search finds is spooled: more than the spool keeps in memory comes
// back whole, in batches; a name that is not UTF-8 comes back as its bytes,
// and costs the others nothing.
TEST_F(SWFindSearch, LargeFindingsComeBackWholeInBatches) {
    ASSERT_TRUE(NSFileManager::createDirectoryAtPath(dir / "many", true));
    const std::string stem(200, 'n');
    // Each path takes about the tree's path, the 200-byte stem, and up to 12 bytes for /many/, the
    // number and the NUL. This count therefore fills more than twice the spool's memory limit and
    // forces it to write out.
    const size_t count = 2 * SWPathSpool::kDefaultMemoryLimit / (dir.path().size() + stem.size() + 12) + 1;
    for (size_t i = 0; i < count; ++i) SWTest::writeFile(dir / ("many/" + stem + std::to_string(i)), "");
    auto f = SWFind::initWithPath(dir / "many");
    f->setType(1);
    EXPECT_TRUE(f->matchSpooled().spilled());
    std::vector<size_t> sizes;
    Set paths;
    f->matchInBatches([&](const std::vector<std::string>& batch) {
        sizes.push_back(batch.size());
        paths.insert(batch.begin(), batch.end());
    });
    ASSERT_GE(sizes.size(), 2u);
    // Every batch but the last is full.
    for (size_t i = 0; i + 1 < sizes.size(); ++i) EXPECT_EQ(sizes[i], SWPathSpool::kDefaultBatchSize);
    EXPECT_EQ(paths.size(), count);
    // The plain match returns the same paths, in the same order, as the spooled result.
    EXPECT_EQ(f->match(), f->matchSpooled().all());

    // The byte 0xFF makes this name invalid UTF-8. It still comes back exactly once, as its bytes,
    // beside all the others.
    SWTest::writeFile(dir / "many/z\xff", "");
    auto withOdd = f->match();
    EXPECT_EQ(withOdd.size(), count + 1);
    EXPECT_EQ(std::count(withOdd.begin(), withOdd.end(), dir / "many/z\xff"), 1);
}

}  // namespace

