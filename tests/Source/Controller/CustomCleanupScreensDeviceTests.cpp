// The custom cleanup list, its entry editor and the file tree browser in a
// window on the manual clock, inside an iOS 13 device with installed
// applications (the texts and icons come from the bundle): the path
// field's rules and its tidying by type, the sections the choices show,
// what Apply stores and where (also after the stored list changed under
// the editor), the list's moves and deletions, and the browser's levels,
// entries, links, containers and picks.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <set>

#include "../../Platform/UIKit/UIKitTestSupport.h"
#include "AppFixtures.h"
#include "Controller/ViewController/CustomCleanup/SWCustomCleanupDetailViewController.h"
#include "Controller/ViewController/CustomCleanup/SWCustomCleanupViewController.h"
#include "Controller/ViewController/CustomCleanup/SWTreeNavigationController.h"
#include "Controller/ViewController/CustomCleanup/SWTreeViewController.h"
#include "Controller/ViewController/SWNavigationController.h"
#include "DisplayHost/SWUITestDriver.h"
#include "InstalledTheme.h"
#include "Foundation/NSException.h"
#include "Foundation/NSFileTypeNames.h"
#include "Foundation/NSUserDefaults.h"
#include "MobileContainerManager/MCMContainer.h"
#include "Model/NSUserDefaults+SWPreferences.h"
#include "Model/SWAppList.h"
#include "Services/SWImageCache.h"
#include "Services/SWLocalizationManager.h"
#include "TestSupport.h"
#include "UIKit/UIScreen.h"
#include "View/Theming/UIColor+SWColorScheme.h"

namespace {

const std::string kFixture = "/var/mobile/Library/TreeFixture";

SWCustomFile file(const std::string& path) { return *SWCustomFile::make(path, NSFileTypeRegular); }
SWCustomFile folder(const std::string& path, uint64_t mode = SWCustomFolderModeWholeFolder) {
    return *SWCustomFile::make(path, NSFileTypeDirectory, mode);
}

std::vector<std::string> pathsOf(const std::optional<std::vector<SWCustomFile>>& files) {
    std::vector<std::string> paths;
    for (const auto& f : files.value_or(std::vector<SWCustomFile>{})) paths.push_back(f.path());
    return paths;
}

// Records what the browser picks.
class Picks : public SWTreeNavigationControllerDelegate {
public:
    void didSelectFilePath(SWTreeNavigationController&, const std::string& path, const std::string& type) override {
        picks.emplace_back(path, type);
    }
    std::vector<std::pair<std::string, std::string>> picks;
};

class CustomCleanupScreens : public ::testing::Test, public SWTest::UIKitTest {
protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(SWTest::insideDevice());
        SWTest::install(SWTest::userApp("com.example.diary", "Diary"));
    }
    CustomCleanupScreens() {
        settings.setCustomFiles(std::nullopt);
        window->makeKeyAndVisible();
    }
    ~CustomCleanupScreens() override {
        window->setRootViewController(nullptr);
        advance(2);
        settings.setCustomFiles(std::nullopt);
    }
    // The list with its editor, shown in a navigation stack.
    void showList() {
        list = std::make_shared<SWCustomCleanupViewController>(&settings);
        editor = std::make_shared<SWCustomCleanupDetailViewController>(&settings);
        list->setCustomCleanupDetailViewController(editor);
        navigation = std::make_shared<SWNavigationController>(list);
        window->setRootViewController(navigation);
        advance(1);
    }
    // The editor alone, loaded as asked, at the top of a navigation stack
    // below a plain screen (Apply pops it).
    void showEditor(std::optional<long> index) {
        editor = std::make_shared<SWCustomCleanupDetailViewController>(&settings);
        browser = std::make_shared<SWTreeNavigationController>(appList);
        browser->setImageCache(imageCache);
        browser->setTreeNavigationControllerDelegate(editor);
        editor->setTreeNavigationController(browser);
        if (index) editor->loadCustomFileAtIndex(*index);
        else editor->newCustomFile();
        navigation = std::make_shared<SWNavigationController>(std::make_shared<UIViewController>());
        window->setRootViewController(navigation);
        navigation->pushViewController(editor, false);
        advance(1);
    }
    UITextField& pathField() { return *editor->filePathCell()->textField(); }
    long sections() { return editor->tableView()->numberOfSections(); }
    void tapChoice(const std::string& section, long row) {
        auto path = editor->dataSource().indexOfSectionWithName(section);
        editor->didSelectRowAtIndexPath(*editor->tableView(), NSIndexPath::indexPathForRow(row, long(path)));
        advance(0.5);
    }

    SWPreferences::Settings settings{NSUserDefaults::standardUserDefaults()};
    std::shared_ptr<SWAppList> appList = std::make_shared<SWAppList>();
    std::shared_ptr<SWImageCache> imageCache = std::make_shared<SWImageCache>(appList);
    std::shared_ptr<UIWindow> window = std::make_shared<UIWindow>(UIScreen::mainScreen().bounds());
    std::shared_ptr<SWCustomCleanupViewController> list;
    std::shared_ptr<SWCustomCleanupDetailViewController> editor;
    std::shared_ptr<SWTreeNavigationController> browser;
    std::shared_ptr<SWNavigationController> navigation;
};

TEST_F(CustomCleanupScreens, ThePathFieldKeepsItsLeadingSlashAndNoDoubledOne) {
    showEditor(std::nullopt);
    auto& field = pathField();
    EXPECT_FALSE(editor->applyButton()->isEnabled());
    // An empty field starts with "/" when editing begins; "/" alone keeps
    // Apply off.
    ASSERT_TRUE(field.becomeFirstResponder());
    advance(0.5);
    EXPECT_EQ(field.text(), "/");
    EXPECT_FALSE(editor->applyButton()->isEnabled());
    SWUITestDriver::typeText("/");
    EXPECT_EQ(field.text(), "/") << "no second slash after a slash";
    SWUITestDriver::typeText("var");
    EXPECT_TRUE(editor->applyButton()->isEnabled());
    // The rules themselves: deleting at 0 is refused, anywhere else allowed.
    EXPECT_FALSE(editor->shouldChangeCharactersInRange(field, NSRange{0, 1}, ""));
    EXPECT_TRUE(editor->shouldChangeCharactersInRange(field, NSRange{2, 1}, ""));
    EXPECT_FALSE(editor->shouldChangeCharactersInRange(field, NSRange{0, 4}, "")) << "a whole selection";
    EXPECT_TRUE(editor->shouldChangeCharactersInRange(field, NSRange{4, 0}, "x"));
    // The pattern fields take anything.
    EXPECT_TRUE(editor->shouldChangeCharactersInRange(*editor->startPatternCell()->textField(), NSRange{0, 1}, ""));
    // The clear button leaves "/" in the path and nothing in a pattern.
    EXPECT_FALSE(editor->textFieldShouldClear(field));
    EXPECT_EQ(field.text(), "/");
    EXPECT_FALSE(editor->applyButton()->isEnabled());
    editor->startPatternCell()->textField()->setText("Cache");
    EXPECT_FALSE(editor->textFieldShouldClear(*editor->startPatternCell()->textField()));
    EXPECT_EQ(editor->startPattern(), "");
    field.resignFirstResponder();
}

TEST_F(CustomCleanupScreens, ThePathIsTidiedForItsTypeAndTheChoicesShowTheirSections) {
    showEditor(std::nullopt);
    EXPECT_EQ(sections(), 2) << "a file: path and type";
    struct Case {
        bool folder;
        uint64_t mode;
        const char* typed;
        const char* tidied;
    };
    const Case cases[] = {
        {false, 0, "var/log", "/var/log"},   {false, 0, "/var/log/", "/var/log"},
        {true, 0, "/var/log/", "/var/log"},  {true, 1, "/var/log", "/var/log/"},
        {true, 2, "/var/log/", "/var/log/"}, {false, 0, "/", "/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        tapChoice("fileType", c.folder ? 1 : 0);
        if (c.folder) tapChoice("settings", long(c.mode));
        EXPECT_EQ(sections(), !c.folder ? 2 : c.mode == 0 ? 3 : 5);
        editor->setFilePath(c.typed);
        editor->validateFilePath();
        EXPECT_EQ(editor->filePath(), c.tidied);
    }
    // The checkmark follows the tapped row of its section.
    tapChoice("fileType", 1);
    tapChoice("settings", 2);
    auto settingsSection = long(editor->dataSource().indexOfSectionWithName("settings"));
    for (long r = 0; r < 3; ++r)
        EXPECT_EQ(editor->tableView()->cellForRowAtIndexPath({settingsSection, r})->accessoryType(),
                  r == 2 ? UITableViewCellAccessoryCheckmark : UITableViewCellAccessoryNone);
}

TEST_F(CustomCleanupScreens, ApplyPutsANewEntryFirstAndAnEditedOneInItsPlace) {
    settings.setCustomFiles(std::vector<SWCustomFile>{file("/var/x"), file("/var/y"), file("/var/z")});
    // A new folder entry, its contents only, recursive, with patterns.
    showEditor(std::nullopt);
    editor->setFilePath("/var/new");
    tapChoice("fileType", 1);
    tapChoice("settings", 1);
    tapChoice("recursive", 1);
    editor->endPatternCell()->textField()->setText(".log");
    editor->apply();
    advance(1);
    auto stored = settings.customFiles().value();
    EXPECT_EQ(pathsOf(stored), (std::vector<std::string>{"/var/new/", "/var/x", "/var/y", "/var/z"}));
    EXPECT_TRUE(stored[0].isFolder());
    EXPECT_EQ(stored[0].folderMode(), SWCustomFolderModeFilesAndSubfolders);
    EXPECT_TRUE(stored[0].recursive());
    ASSERT_TRUE(stored[0].match());
    EXPECT_EQ(stored[0].match()->suffix(), ".log");
    EXPECT_EQ(navigation->topViewController(), navigation->viewControllers().front().get()) << "popped";

    // Edited in place.
    showEditor(2);
    EXPECT_EQ(editor->filePath(), "/var/y");
    editor->setFilePath("/var/y2");
    editor->apply();
    EXPECT_EQ(pathsOf(settings.customFiles()), (std::vector<std::string>{"/var/new/", "/var/x", "/var/y2", "/var/z"}));

    // The stored list lost an entry before the edited one while the editor
    // was open: the edited entry is found where it went, and no other entry
    // is overwritten.
    showEditor(2);
    settings.setCustomFiles(std::vector<SWCustomFile>{file("/var/x"), file("/var/y2"), file("/var/z")});
    editor->setFilePath("/var/y3");
    editor->apply();
    EXPECT_EQ(pathsOf(settings.customFiles()), (std::vector<std::string>{"/var/x", "/var/y3", "/var/z"}));
    // Gone altogether, or the list shorter than the index: the entry goes
    // first.
    showEditor(2);
    settings.setCustomFiles(std::vector<SWCustomFile>{file("/var/x")});
    editor->setFilePath("/var/z2");
    editor->apply();
    EXPECT_EQ(pathsOf(settings.customFiles()), (std::vector<std::string>{"/var/z2", "/var/x"}));

    // Nothing is stored while the path is "/" alone.
    showEditor(std::nullopt);
    editor->setFilePath("/");
    editor->apply();
    EXPECT_EQ(pathsOf(settings.customFiles()), (std::vector<std::string>{"/var/z2", "/var/x"}));
    // An index past the stored list edits a new entry.
    showEditor(7);
    EXPECT_EQ(editor->editIndex(), -1);
    EXPECT_EQ(editor->filePath(), "");
}

TEST_F(CustomCleanupScreens, TheListMovesAndDeletesEntriesAndStoresEachChange) {
    settings.setCustomFiles(std::vector<SWCustomFile>{file("/var/a"), folder("/var/b"), file("/var/c")});
    showList();
    auto& table = *list->tableView();
    // The add row shows the add glyph twice: as its image and at its end.
    auto addImage = list->addButtonCell()->imageView()->image();
    ASSERT_TRUE(addImage);
    int tinted = 0;
    for (int y = 0; y < 44; ++y)
        for (int x = 0; x < 44; ++x) tinted += SWTest::pixelAt(*addImage, x, y).a > 100;
    EXPECT_GT(tinted, 20) << "the snapshot shows the glyph";
    ASSERT_EQ(table.numberOfRowsInSection(1), 3);
    EXPECT_EQ(table.cellForRowAtIndexPath({1, 0})->textLabel()->text(), "/var/a");
    EXPECT_TRUE(list->editButtonItem()->isEnabled());
    list->setEditing(true, false);
    advance(0.5);
    EXPECT_EQ(table.cellForRowAtIndexPath({0, 0})->reorderControl(), nullptr) << "the add row stays";
    ASSERT_NE(table.cellForRowAtIndexPath({1, 0})->reorderControl(), nullptr);
    // Dropped on the add row an entry becomes the first; one past the end,
    // the last.
    EXPECT_EQ(list->targetIndexPathForMoveFromRowAtIndexPath(table, {1, 2}, {0, 0}), (NSIndexPath{1, 0}));
    EXPECT_EQ(list->targetIndexPathForMoveFromRowAtIndexPath(table, {1, 0}, {1, 3}), (NSIndexPath{1, 2}));
    EXPECT_TRUE(SWUITestDriver::moveRow("/var/c", "/var/a"));
    EXPECT_EQ(pathsOf(settings.customFiles()), (std::vector<std::string>{"/var/c", "/var/a", "/var/b"}));
    EXPECT_TRUE(table.moveRowByReordering({1, 0}, {0, 0}));
    EXPECT_EQ(pathsOf(settings.customFiles()), (std::vector<std::string>{"/var/c", "/var/a", "/var/b"}));
    EXPECT_TRUE(table.moveRowByReordering({1, 0}, {1, 3}));
    EXPECT_EQ(pathsOf(settings.customFiles()), (std::vector<std::string>{"/var/a", "/var/b", "/var/c"}));

    // Deleting the last entry leaves edit mode and turns the button off.
    for (int i = 0; i < 3; ++i) {
        list->commitEditingStyle(table, UITableViewCellEditingStyleDelete, {1, 0});
        advance(0.5);
    }
    EXPECT_TRUE(pathsOf(settings.customFiles()).empty());
    EXPECT_FALSE(list->isEditing());
    EXPECT_FALSE(list->editButtonItem()->isEnabled());
    EXPECT_EQ(table.numberOfRowsInSection(1), 0);
}

// The add row's grey is the screen's: a theme's text colour for cells does
// not cover it, also when the theme is applied again.
TEST_F(CustomCleanupScreens, TheAddRowStaysGreyUnderATheme) {
    for (const char* theme : SWTest::kInstalledThemes) {
        SCOPED_TRACE(theme);
        SWTest::InstalledTheme installed(window, theme);
        showList();
        for (int pass = 0; pass < 2; ++pass) {
            EXPECT_EQ(list->addButtonCell()->textLabel()->textColor(), UIColorSWColorScheme::generalInactiveColor())
                << "pass " << pass;
            installed.applyAgain();
            advance(1);
        }
        window->setRootViewController(nullptr);
        advance(1);
    }
}

TEST_F(CustomCleanupScreens, TheListOpensTheEditorAndShowsWhatWasAppliedOnTop) {
    settings.setCustomFiles(std::vector<SWCustomFile>{file("/var/a")});
    showList();
    EXPECT_TRUE(SWUITestDriver::tapRow("/var/a"));
    advance(1);
    ASSERT_EQ(navigation->topViewController(), editor.get());
    EXPECT_EQ(editor->editIndex(), 0);
    navigation->popViewControllerAnimated(false);
    advance(1);
    ASSERT_TRUE(SWUITestDriver::tapRow(list->addButtonCell()->textLabel()->text()));
    advance(1);
    ASSERT_EQ(navigation->topViewController(), editor.get());
    EXPECT_EQ(editor->editIndex(), -1);
    editor->setFilePath("/var/mobile/Library/Caches/A long folder name that wraps onto a second line of the row");
    tapChoice("fileType", 1);
    editor->apply();
    advance(1);
    ASSERT_EQ(navigation->topViewController(), list.get());
    auto& table = *list->tableView();
    ASSERT_EQ(table.numberOfRowsInSection(1), 2);
    EXPECT_EQ(table.cellForRowAtIndexPath({1, 0})->textLabel()->text(),
              "/var/mobile/Library/Caches/A long folder name that wraps onto a second line of the row");
    EXPECT_EQ(table.rectForRowAtIndexPath({1, 0}).size.height, 80) << "a path over two lines";
    EXPECT_NEAR(table.rectForRowAtIndexPath({1, 1}).size.height, 44, 1);
}

// A folder of every kind of entry.
class TreeBrowser : public CustomCleanupScreens {
protected:
    TreeBrowser() {
        std::filesystem::remove_all(kFixture);
        std::filesystem::create_directories(kFixture + "/beta/inner");
        std::filesystem::create_directories(kFixture + "/Alpha");
        SWTest::writeFile(kFixture + "/zeta.txt", "z");
        SWTest::writeFile(kFixture + "/Eta.txt", "e");
        std::filesystem::create_directory_symlink(kFixture + "/beta", kFixture + "/link-to-beta");
        std::filesystem::create_symlink(kFixture + "/zeta.txt", kFixture + "/link-to-zeta");
        std::filesystem::create_symlink(kFixture + "/missing", kFixture + "/dangling");
        mkfifo((kFixture + "/fifo").c_str(), 0600);
        int s = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::string socketPath = kFixture + "/socket";
        std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
        bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
        close(s);
        browser = std::make_shared<SWTreeNavigationController>(appList);
        browser->setImageCache(imageCache);
        browser->setTreeNavigationControllerDelegate(picks);
    }
    ~TreeBrowser() override { std::filesystem::remove_all(kFixture); }
    SWTreeViewController& level() { return *std::static_pointer_cast<SWTreeViewController>(browser->viewControllers().back()); }
    std::vector<std::string> names() {
        std::vector<std::string> out;
        for (const auto& e : level().entries()) out.push_back(e.fileName);
        return out;
    }
    std::vector<std::string> stack() {
        std::vector<std::string> out;
        for (const auto& c : browser->viewControllers()) out.push_back(static_cast<SWTreeViewController&>(*c).folderPath());
        return out;
    }
    std::shared_ptr<Picks> picks = std::make_shared<Picks>();
};

TEST_F(TreeBrowser, OpensTheLevelsDownToAFolderOrAFilesFolder) {
    browser->pushFolder(std::nullopt);
    EXPECT_EQ(stack(), (std::vector<std::string>{"/"}));
    browser->pushFolder("/no/such/place");
    EXPECT_EQ(stack(), (std::vector<std::string>{"/"}));
    browser->pushFolder("relative/path");
    EXPECT_EQ(stack(), (std::vector<std::string>{"/"}));
    browser->pushFolder(kFixture + "/beta/inner");
    EXPECT_EQ(stack(), (std::vector<std::string>{"/", "/var", "/var/mobile", "/var/mobile/Library", kFixture,
                                                 kFixture + "/beta", kFixture + "/beta/inner"}));
    browser->pushFolder(kFixture + "/zeta.txt");
    EXPECT_EQ(stack().back(), kFixture);
    EXPECT_EQ(level().navigationItem().title(), "TreeFixture");
}

TEST_F(TreeBrowser, ListsFoldersThenFilesAndLinksByWhatTheyLeadTo) {
    browser->pushFolder(kFixture);
    // Folders (and links to folders) first, then files, by name without
    // case; no dangling link, socket or pipe.
    EXPECT_EQ(names(), (std::vector<std::string>{"Alpha", "beta", "link-to-beta", "Eta.txt", "link-to-zeta", "zeta.txt"}));
    const auto& entries = level().entries();
    // Links are resolved all the way ("/var" itself is one).
    const std::string real = std::filesystem::canonical(kFixture).string();
    EXPECT_EQ(entries[2].targetFilePath, real + "/beta");
    EXPECT_TRUE(entries[2].leadsToDirectory());

    window->setRootViewController(browser);
    advance(1);
    auto& table = *level().tableView();
    auto cellOf = [&](long row) { return table.cellForRowAtIndexPath({0, row}); };
    // Folders and the link to one carry the add button; files none.
    for (long row : {0, 1, 2}) EXPECT_NE(cellOf(row)->accessoryView(), nullptr) << row;
    for (long row : {3, 4, 5}) EXPECT_EQ(cellOf(row)->accessoryView(), nullptr) << row;
    EXPECT_EQ(cellOf(2)->imageView()->image(), SWTreeViewController::linkFolderIcon());
    EXPECT_EQ(cellOf(4)->imageView()->image(), SWTreeViewController::linkFileIcon());
    EXPECT_EQ(cellOf(2)->textLabel()->textColor(), UIColorSWColorScheme::generalInactiveColor());
    EXPECT_EQ(cellOf(1)->textLabel()->textColor(), UIColorSWColorScheme::generalTextColor());

    // The link's add button picks the folder it leads to; a folder's its own
    // path; a tap on a file or a link to one picks the file.
    EXPECT_TRUE(SWUITestDriver::tap(cellOf(2)->accessoryView().get()));
    EXPECT_TRUE(SWUITestDriver::tap(cellOf(0)->accessoryView().get()));
    EXPECT_TRUE(SWUITestDriver::tapRow("Eta.txt"));
    EXPECT_TRUE(SWUITestDriver::tapRow("link-to-zeta"));
    using Pick = std::pair<std::string, std::string>;
    EXPECT_EQ(picks->picks, (std::vector<Pick>{{real + "/beta", NSFileTypeDirectory},
                                               {kFixture + "/Alpha", NSFileTypeDirectory},
                                               {kFixture + "/Eta.txt", NSFileTypeRegular},
                                               {real + "/zeta.txt", NSFileTypeRegular}}));
    // A tap on a link to a folder opens the folder it leads to.
    EXPECT_TRUE(SWUITestDriver::tapRow("link-to-beta"));
    advance(1);
    EXPECT_EQ(stack().back(), real + "/beta");
    EXPECT_EQ(names(), (std::vector<std::string>{"inner"}));
}

// Links are grey and the rest in the text colour under a theme too, also
// when the theme is applied again.
TEST_F(TreeBrowser, LinksStayGreyUnderATheme) {
    for (const char* theme : SWTest::kInstalledThemes) {
        SCOPED_TRACE(theme);
        SWTest::InstalledTheme installed(window, theme);
        browser = std::make_shared<SWTreeNavigationController>(appList);
        browser->setImageCache(imageCache);
        browser->setTreeNavigationControllerDelegate(picks);
        browser->pushFolder(kFixture);
        window->setRootViewController(browser);
        advance(1);
        ASSERT_EQ(names(), (std::vector<std::string>{"Alpha", "beta", "link-to-beta", "Eta.txt", "link-to-zeta", "zeta.txt"}));
        for (int pass = 0; pass < 2; ++pass) {
            for (long row = 0; row < 6; ++row) {
                const bool link = row == 2 || row == 4;
                EXPECT_EQ(level().tableView()->cellForRowAtIndexPath({0, row})->textLabel()->textColor(),
                          link ? UIColorSWColorScheme::generalInactiveColor() : UIColorSWColorScheme::generalTextColor())
                    << "row " << row << ", pass " << pass;
            }
            installed.applyAgain();
            advance(1);
        }
        window->setRootViewController(nullptr);
        advance(1);
    }
}

TEST_F(TreeBrowser, NamesOfAnyBytesAreShownAsText) {
    // The mobile user names these: a line break, bytes that are no UTF-8,
    // a name that reads like a format.
    for (const char* name : {"  spaced\nname  ", "bad\xff\xfename", "%s%n{}"}) SWTest::writeFile(kFixture + "/" + name, "x");
    browser->pushFolder(kFixture);
    window->setRootViewController(browser);
    advance(1);
    auto& table = *level().tableView();
    std::set<std::string> shown;
    for (UITableViewCell* cell : table.visibleCells()) shown.insert(cell->textLabel()->text());
    EXPECT_TRUE(shown.count("spaced\nname")) << "trimmed at both ends";
    EXPECT_TRUE(shown.count("%s%n{}"));
    ASSERT_TRUE(window->snapshotImage());
    // Picked, the file keeps its own name.
    EXPECT_TRUE(SWUITestDriver::tapRow("%s%n{}"));
    ASSERT_FALSE(picks->picks.empty());
    EXPECT_EQ(picks->picks.back().first, kFixture + "/%s%n{}");
}

TEST_F(TreeBrowser, ContainersShowByTheirOwnerAndTheirMetadataIsReadWithinBounds) {
    const std::string containers = "/var/mobile/Containers/Data/Application";
    // A container whose metadata file is a pipe: read as missing, at once.
    const std::string piped = containers + "/00000000-PIPE";
    std::filesystem::create_directories(piped);
    mkfifo((piped + "/" + kMCMMetadataFileName).c_str(), 0600);
    // One whose metadata names an identifier the catalogue does not know.
    const std::string stranger = containers + "/00000000-STRANGER";
    std::filesystem::create_directories(stranger);
    SWTest::writeFile(stranger + "/" + kMCMMetadataFileName,
                      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                      "<key>MCMMetadataIdentifier</key><string>org.example.stranger</string></dict></plist>\n");
    browser->pushFolder(containers);
    EXPECT_EQ(level().appDirType(), SWTreeAppDirType::AppData);
    const auto& entries = level().entries();
    ASSERT_FALSE(entries.empty());
    // Containers come first, by the identifier their metadata names.
    auto diary = std::find_if(entries.begin(), entries.end(),
                              [](const auto& e) { return e.bundleIdentifier == std::string("com.example.diary"); });
    ASSERT_NE(diary, entries.end());
    EXPECT_EQ(diary->displayName, "com.example.diary");
    auto strangerEntry = std::find_if(entries.begin(), entries.end(),
                                      [](const auto& e) { return e.fileName == "00000000-STRANGER"; });
    ASSERT_NE(strangerEntry, entries.end());
    EXPECT_EQ(strangerEntry->displayName, "org.example.stranger");
    EXPECT_LT(diary - entries.begin(), strangerEntry - entries.begin());
    auto pipedEntry = std::find_if(entries.begin(), entries.end(), [](const auto& e) { return e.fileName == "00000000-PIPE"; });
    ASSERT_NE(pipedEntry, entries.end());
    EXPECT_FALSE(pipedEntry->displayName) << "a plain folder, after the containers";
    EXPECT_EQ(pipedEntry, entries.end() - 1);

    window->setRootViewController(browser);
    advance(2);
    auto& table = *level().tableView();
    auto* cell = table.cellForRowAtIndexPath({0, long(diary - entries.begin())});
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->textLabel()->text(), "com.example.diary");
    EXPECT_EQ(cell->detailTextLabel()->text(), diary->fileName);
    EXPECT_NE(cell->imageView()->image(), nullptr);
    EXPECT_NE(cell->accessoryView(), nullptr);
    std::filesystem::remove_all(piped);
    std::filesystem::remove_all(stranger);
}

// The resident size and the largest it has been, in bytes.
std::pair<long, long> residentBytes() {
    long pages = 0, resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(statm);
    }
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return {resident * sysconf(_SC_PAGESIZE), usage.ru_maxrss * 1024L};
}

// A folder of the mobile user's with a hundred thousand folders opens as a
// short one does, without a cell (an icon, an add button) per entry: only
// the rows on screen get one. It scrolls to its last names.
TEST_F(TreeBrowser, AFolderOfAHundredThousandEntriesOpensAndScrolls) {
    const std::string many = kFixture + "/many";
    ASSERT_EQ(mkdir(many.c_str(), 0755), 0);
    constexpr int kCount = 100000;
    constexpr size_t kRowsOnScreen = 17;
    for (int i = 0; i < kCount; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "/d%06d", i);
        ASSERT_EQ(mkdir((many + name).c_str(), 0755), 0) << name;
    }
    window->setRootViewController(browser);
    // The cells the level's table asked for to show its folder.
    auto open = [&](const std::string& path) {
        browser->pushFolder(path);
        advance(1);
        return level().tableView()->cellsRequested();
    };
    open(kFixture + "/beta");
    const auto [residentBefore, peakBefore] = residentBytes();
    const size_t manyFolder = open(many);
    ASSERT_EQ(level().entries().size(), size_t(kCount));
    auto& table = *level().tableView();
    table.setContentOffset({0, table.maximumContentOffset().y});
    advance(1);
    const auto [residentAfter, peakAfter] = residentBytes();
    EXPECT_LE(manyFolder, kRowsOnScreen) << "cells made to open";
    constexpr long kGuardBytes = 256L << 20;
    EXPECT_LT(residentAfter - residentBefore, kGuardBytes);
    EXPECT_LT(peakAfter - peakBefore, kGuardBytes);
    auto* last = table.cellForRowAtIndexPath({0, kCount - 1});
    ASSERT_NE(last, nullptr) << "the end of the list shows";
    EXPECT_EQ(last->textLabel()->text(), "d099999");
    EXPECT_NE(last->accessoryView(), nullptr) << "a folder can be added";
    EXPECT_NE(last->imageView()->image(), nullptr);
    EXPECT_TRUE(SWUITestDriver::tap(last->accessoryView().get()));
    ASSERT_FALSE(picks->picks.empty());
    EXPECT_EQ(picks->picks.back().first, many + "/d099999");
    EXPECT_LE(table.visibleCells().size(), kRowsOnScreen);
}

TEST_F(TreeBrowser, APickReachesTheEditorAsPathAndType) {
    showEditor(std::nullopt);
    editor->setFilePath(kFixture + "/beta");
    editor->openTreeView();
    advance(1);
    ASSERT_EQ(stack().back(), kFixture + "/beta") << "the browser opens at the typed path";
    browser->selectFilePath(kFixture + "/beta", NSFileTypeDirectory);
    advance(1);
    EXPECT_EQ(editor->filePath(), kFixture + "/beta");
    EXPECT_TRUE(editor->isFolder());
    EXPECT_EQ(sections(), 3);
    EXPECT_TRUE(editor->applyButton()->isEnabled());
    editor->openTreeView();
    advance(1);
    browser->selectFilePath(kFixture + "/zeta.txt", NSFileTypeRegular);
    advance(1);
    EXPECT_FALSE(editor->isFolder());
    EXPECT_EQ(sections(), 2);
    EXPECT_EQ(editor->filePath(), kFixture + "/zeta.txt");
    EXPECT_FALSE(browser->presentingViewController()) << "dismissed after the pick";
    // The stop button closes the browser without a pick.
    editor->openTreeView();
    advance(1);
    ASSERT_TRUE(browser->presentingViewController());
    auto stop = level().navigationItem().rightBarButtonItem();
    ASSERT_TRUE(stop);
    stop->performAction();
    advance(1);
    EXPECT_FALSE(browser->presentingViewController());
    EXPECT_EQ(editor->filePath(), kFixture + "/zeta.txt");
}

// A folder whose name is no UTF-8 ("\xC0\x80", shown as two replacement
// characters) cannot be kept in the settings: picking it says so over the
// browser and changes nothing, and the settings stored before stay as they
// are (test mode and the chosen steps with them).
TEST_F(TreeBrowser, APickThatIsNoTextIsRefusedWithAMessage) {
    const std::string odd = kFixture + "/\xC0\x80tail";
    ASSERT_EQ(mkdir(odd.c_str(), 0755), 0);
    NSUserDefaults& defaults = NSUserDefaults::standardUserDefaults();
    const bool testMode = settings.testMode();
    settings.setTestMode(true);
    ASSERT_TRUE(defaults.synchronize());
    showEditor(std::nullopt);
    editor->setFilePath(kFixture + "/beta");
    editor->openTreeView();
    advance(1);
    browser->selectFilePath(odd, NSFileTypeDirectory);
    advance(1);
    auto alert = SWUITestDriver::visibleAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message, SWLocalizedString("PATHNOTTEXTMSG"));
    EXPECT_TRUE(browser->presentingViewController()) << "the browser stays for another pick";
    ASSERT_TRUE(SWUITestDriver::pressAlertButton(alert->buttons.front()));
    advance(1);
    EXPECT_EQ(editor->filePath(), kFixture + "/beta");
    browser->dismissViewControllerAnimated(false);
    advance(1);
    editor->apply();
    advance(1);
    EXPECT_EQ(pathsOf(settings.customFiles()), std::vector<std::string>{kFixture + "/beta"});
    ASSERT_TRUE(defaults.synchronize());
    auto stored = PlistValue::readFile(NSUserDefaults::standardUserDefaultsPath());
    ASSERT_TRUE(stored) << "the stored settings no longer read";
    EXPECT_EQ(*stored->objectForKey("testMode"), PlistValue(true));
    settings.setTestMode(testMode);
}

TEST(CustomCleanupScreensMade, WithoutTheirCollaboratorsAreProgrammingErrors) {
    EXPECT_THROW(SWCustomCleanupViewController(nullptr), NSException);
    EXPECT_THROW(SWCustomCleanupDetailViewController(nullptr), NSException);
    EXPECT_THROW(SWTreeNavigationController(nullptr), NSException);
    EXPECT_THROW(SWTreeViewController(nullptr), NSException);
}

}  // namespace
