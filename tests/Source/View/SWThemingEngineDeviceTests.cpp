// The theming engine over a device's real themes folders: the application's
// own (written by the mobile user) and the theming add-ons' "/Library/Themes".
// Which folders give themes and in what order, the files a theme is not read
// from (a FIFO, too large, links of the mobile user's), a theme whose file is
// no dictionary, names that look like formats, and switching between themes
// that set a colour and themes that leave it out.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>

#include <optional>
#include <string>
#include <vector>

#include "Foundation/NSFoundationVersion.h"
#include "Foundation/PropertyList.h"
#include "Foundation/SWSafePath.h"
#include "Model/NSUserDefaults+SWPreferences.h"
#include "Services/SWConfig.h"
#include "TestSupport.h"
#include "UIKit/UIActivityIndicatorView.h"
#include "UIKit/UIAppearance.h"
#include "UIKit/UIWindow.h"
#include "View/Table/SWTableViewCell.h"
#include "View/Theming/SWThemingEngine.h"
#include "View/Theming/UIColor+SWColorScheme.h"

namespace {

constexpr uid_t kMobile = 501;
const std::string kBundleIdentifier = "com.fernhollow.sweepora";  // the copied Info.plist's

class MemorySettings : public SWUserInterfaceSettings {
public:
    std::optional<std::string> theme() const override { return stored; }
    void setTheme(const std::optional<std::string>& theme) override { stored = theme; }
    std::optional<std::string> stored;
};

std::string userThemes() {
    std::string path = SWConfig::themesDirPath();
    return path.substr(0, path.size() - 1);  // without the final slash
}

void makeFolder(const std::string& path, uid_t owner) {
    ASSERT_EQ(mkdir(path.c_str(), 0755), 0) << path;
    ASSERT_EQ(chown(path.c_str(), owner, owner), 0) << path;
}

void makeFile(const std::string& path, const std::string& bytes, uid_t owner) {
    SWTest::writeFile(path, bytes);
    ASSERT_EQ(chown(path.c_str(), owner, owner), 0) << path;
}

void makeLink(const std::string& target, const std::string& path, uid_t owner) {
    ASSERT_EQ(symlink(target.c_str(), path.c_str()), 0) << path;
    ASSERT_EQ(lchown(path.c_str(), owner, owner), 0) << path;
}

std::string xml(const PlistValue::Dictionary& info) { return PlistValue(info).serialize(PlistValue::Format::XML); }

// A user theme folder NAME holding an information file with the bytes.
void userTheme(const std::string& name, const std::string& bytes) {
    makeFolder(userThemes() + "/" + name, kMobile);
    makeFile(userThemes() + "/" + name + "/Info.plist", bytes, kMobile);
}

// A folder of "/Library/Themes" holding a bundle's information file.
void systemTheme(const std::string& folder, const std::string& bundle, const std::string& bytes) {
    const std::string base = "/Library/Themes/" + folder;
    makeFolder(base, 0);
    makeFolder(base + "/Bundles", 0);
    makeFolder(base + "/Bundles/" + bundle, 0);
    makeFile(base + "/Bundles/" + bundle + "/Info.plist", bytes, 0);
}

bool sameColor(const std::optional<UIColor>& a, const std::optional<UIColor>& b) {
    if (!a || !b) return a.has_value() == b.has_value();
    return std::abs(a->red() - b->red()) < 1e-6 && std::abs(a->green() - b->green()) < 1e-6 &&
           std::abs(a->blue() - b->blue()) < 1e-6 && std::abs(a->alpha() - b->alpha()) < 1e-6;
}

class SWThemingEngineOnDevice : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(SWTest::insideDevice());
        ASSERT_EQ(geteuid(), 0u);
        // The mobile user's folders on the way down to the themes folder.
        std::string path = "/var/mobile/Library";
        struct stat st;
        for (const char* part : {"Sweepora", "Themes"}) {
            path += std::string("/") + part;
            if (stat(path.c_str(), &st) != 0) makeFolder(path, kMobile);
        }
        if (stat("/Library/Themes", &st) != 0) makeFolder("/Library/Themes", 0);
    }
    void TearDown() override {
        for (const std::string& path : {userThemes(), std::string("/Library/Themes"), std::string("/var/mobile/Library/Elsewhere")})
            SWSafePath::removeItem(path);
        UIAppearanceRegistry::resetForTesting();
    }

    // The themes of this test's tree.
    void plantEveryCase() {
        userTheme("b", xml({{"general.userInterfaceStyle", 0},
                            {"general.textColor", "#FF0000"},
                            {"table.cell.selectionColor", "#00FF00"},
                            {"activityIndicator.color", "#0000FF"}}));
        userTheme("A", PlistValue(PlistValue::Dictionary{}).serialize(PlistValue::Format::Binary));
        userTheme("a", "{ \"general.textColor\" = \"#00FF00\"; }");
        userTheme("NotDict", PlistValue(PlistValue::Array{PlistValue("#FF0000")}).serialize(PlistValue::Format::XML));
        userTheme("%@%s%n", xml({{"general.textColor", "#123456"}}));
        userTheme("Bad\xff\xfe", xml({}));  // no UTF-8 text: not listed
        makeFolder(userThemes() + "/Fifo", kMobile);
        ASSERT_EQ(mkfifo((userThemes() + "/Fifo/Info.plist").c_str(), 0644), 0);
        ASSERT_EQ(chown((userThemes() + "/Fifo/Info.plist").c_str(), kMobile, kMobile), 0);
        makeFolder(userThemes() + "/Huge", kMobile);
        makeFile(userThemes() + "/Huge/Info.plist", xml({}) + std::string(kSWThemeInfoMaximumBytes, ' '), kMobile);
        makeFolder(userThemes() + "/MobileLink", kMobile);
        makeLink("../a/Info.plist", userThemes() + "/MobileLink/Info.plist", kMobile);
        // A link of root's in the mobile user's folder: the user may have
        // hard-linked it there, so it leads nowhere either.
        makeFile("/Library/Themes/root.plist", xml({}), 0);
        makeFolder(userThemes() + "/RootLink", kMobile);
        makeLink("/Library/Themes/root.plist", userThemes() + "/RootLink/Info.plist", 0);
        makeFolder("/var/mobile/Library/Elsewhere", kMobile);
        makeFile("/var/mobile/Library/Elsewhere/Info.plist", xml({}), kMobile);
        makeLink("../../Elsewhere", userThemes() + "/Linked", kMobile);
        makeFolder(userThemes() + "/Empty", kMobile);
        makeFile(userThemes() + "/File", xml({}), kMobile);

        systemTheme("Night.theme", kBundleIdentifier, xml({{"general.userInterfaceStyle", 0}}));
        systemTheme("Night", kBundleIdentifier, xml({}));
        systemTheme("Dusk.theme", "com.example.other", xml({}));
        systemTheme("%@.theme", kBundleIdentifier, xml({}));
        systemTheme("b.theme", kBundleIdentifier, xml({{"general.textColor", "#0000FF"}}));
    }

    std::shared_ptr<UIWindow> window = std::make_shared<UIWindow>(CGRectMake(0, 0, 320, 480));
    MemorySettings settings;
};

TEST_F(SWThemingEngineOnDevice, WhichFoldersGiveThemesAndInWhatOrder) {
    plantEveryCase();
    const std::vector<std::string> found{"%@", "%@%s%n", "A", "Night", "NotDict", "a", "b", "b"};
    std::vector<std::string> expected{"Default (light)", "Default (dark)", "Default (black)"};
    if (NSFoundationVersionNumber() >= kSWFoundationVersion_iOS_13_0) expected.insert(expected.begin(), "Default");
    expected.insert(expected.end(), found.begin(), found.end());

    SWThemingEngine engine(window, settings);
    EXPECT_EQ(engine.themeNames(), expected);
    EXPECT_EQ(engine.currentTheme(), expected.front());

    // The first of two themes of one name is the application's own.
    auto b = engine.themeWithName("b");
    ASSERT_TRUE(b);
    EXPECT_EQ(PlistValue(*b->info()).stringForKey("general.textColor"), "#FF0000");
    EXPECT_EQ(engine.themeWithName("Night")->colorScheme()->generalUserInterfaceStyle(), SWUserInterfaceStyleDark);
    // Each property-list form is read.
    EXPECT_EQ(engine.themeWithName("A")->info(), PlistValue::Dictionary{});
    EXPECT_EQ(PlistValue(*engine.themeWithName("a")->info()).stringForKey("general.textColor"), "#00FF00");
    EXPECT_EQ(PlistValue(*engine.themeWithName("%@%s%n")->info()).stringForKey("general.textColor"), "#123456");
}

TEST_F(SWThemingEngineOnDevice, ALinkedThemesFolderGivesNoUserThemes) {
    ASSERT_TRUE(SWSafePath::removeItem(userThemes()));
    makeFolder("/var/mobile/Library/Elsewhere", kMobile);
    makeFolder("/var/mobile/Library/Elsewhere/Dark", kMobile);
    makeFile("/var/mobile/Library/Elsewhere/Dark/Info.plist", xml({}), kMobile);
    makeLink("../Elsewhere", userThemes(), kMobile);
    systemTheme("Night.theme", kBundleIdentifier, xml({}));

    SWThemingEngine engine(window, settings);
    EXPECT_EQ(engine.themeWithName("Dark"), nullptr);
    EXPECT_NE(engine.themeWithName("Night"), nullptr) << "the other folder still counts";
}

// The mobile user can hard-link one file of the largest size read into any
// number of theme folders at no cost in space: the listing reads no more
// than kSWThemeFolderMaximumBytes of each folder's files together, so it
// neither takes minutes nor fills the memory, and the add-ons' themes
// still count.
TEST_F(SWThemingEngineOnDevice, ManyLargeThemeFilesAreReadOnlyUpToABudget) {
    const std::string large = xml({{"general.textColor", "#FF0000"}}) + std::string(kSWThemeInfoMaximumBytes - 400, ' ');
    makeFile(userThemes() + "/large.plist", large, kMobile);
    const size_t fit = kSWThemeFolderMaximumBytes / large.size();
    for (size_t i = 0; i < fit + 6; ++i) {
        const std::string folder = userThemes() + "/Large" + std::to_string(i);
        makeFolder(folder, kMobile);
        ASSERT_EQ(link((userThemes() + "/large.plist").c_str(), (folder + "/Info.plist").c_str()), 0);
    }
    systemTheme("Night.theme", kBundleIdentifier, xml({}));

    SWThemingEngine engine(window, settings);
    size_t listed = 0;
    for (const std::string& name : engine.themeNames()) listed += name.starts_with("Large");
    EXPECT_EQ(listed, fit);
    EXPECT_NE(engine.themeWithName("Night"), nullptr);
}

// The mobile user may make any number of theme folders: only the first by
// name are looked at, however many there are.
TEST_F(SWThemingEngineOnDevice, OnlyTheFirstThemeFoldersByNameAreLookedAt) {
    const std::string info = xml({});
    const size_t made = kSWThemeFolderMaximumEntries + 5;
    for (size_t i = 0; i < made; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "T%05zu", made - 1 - i);  // made in reverse order
        userTheme(name, info);
    }
    SWThemingEngine engine(window, settings);
    std::vector<std::string> listed;
    for (const std::string& name : engine.themeNames()) {
        if (name.size() == 6 && name[0] == 'T') listed.push_back(name);
    }
    ASSERT_EQ(listed.size(), kSWThemeFolderMaximumEntries);
    EXPECT_EQ(listed.front(), "T00000");
    EXPECT_EQ(listed.back(), "T00999");
}

TEST_F(SWThemingEngineOnDevice, AThemeOfNoDictionaryAppliesTheDefaultScheme) {
    plantEveryCase();
    SWThemingEngine engine(window, settings);
    auto broken = engine.themeWithName("NotDict");
    ASSERT_TRUE(broken);
    EXPECT_EQ(broken->info(), std::nullopt);
    engine.setCurrentTheme("b");
    engine.setCurrentTheme("NotDict");
    auto current = UIColorSWColorScheme::SW_colorScheme();
    ASSERT_TRUE(current);
    const SWColorScheme defaults;
    EXPECT_TRUE(sameColor(current->generalTextColor(), defaults.generalTextColor()));
    EXPECT_EQ(current->generalUserInterfaceStyle(), defaults.generalUserInterfaceStyle());
}

TEST_F(SWThemingEngineOnDevice, SwitchingToAThemeThatLeavesAColourOutRevertsIt) {
    plantEveryCase();
    auto cell = std::make_shared<SWTableViewCell>(UITableViewCellStyleDefault, "cell");
    auto spinner = std::make_shared<UIActivityIndicatorView>();
    window->addSubview(cell);
    window->addSubview(spinner);
    const std::optional<UIColor> platformSpinner = spinner->color();
    const std::optional<UIColor> platformSelection = cell->themeSelectionColor();

    SWThemingEngine engine(window, settings);
    engine.setCurrentTheme("b");
    EXPECT_TRUE(sameColor(cell->themeTextColor(), UIColor(1, 0, 0, 1)));
    EXPECT_TRUE(sameColor(spinner->color(), UIColor(0, 0, 1, 1)));
    if (NSFoundationVersionNumber() >= kSWFoundationVersion_iOS_7_0) {
        EXPECT_TRUE(sameColor(cell->themeSelectionColor(), UIColor(0, 1, 0, 1)));
    }

    engine.setCurrentTheme("A");  // sets nothing
    const SWColorScheme defaults;
    EXPECT_TRUE(sameColor(cell->themeTextColor(), defaults.generalTextColor()));
    EXPECT_TRUE(sameColor(spinner->color(), platformSpinner));
    EXPECT_TRUE(sameColor(cell->themeSelectionColor(), platformSelection));

    // Back to the built-in look.
    engine.setCurrentTheme("Default (light)");
    EXPECT_TRUE(sameColor(cell->themeTextColor(), UIColor(0, 0, 0, 1)));
    EXPECT_TRUE(sameColor(spinner->color(), UIColor(0, 0, 0, 1)));
    EXPECT_EQ(settings.stored, "Default (light)");
}

}  // namespace
