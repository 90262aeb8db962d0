// The log viewer's provider inside a device: the viewer on the real log
// path for both types, the no-file alert for an unknown type and for a log
// that is missing or is something the mobile user put in its place (a
// FIFO, a link or a second name of a file of root's, a file of theirs),
// without ever waiting. A log the mobile user filled with 4 MiB of line
// breaks or one 4 MiB word opens about as fast as a short one, in little
// more memory.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>


#include "../../Platform/UIKit/UIKitTestSupport.h"
#include "Controller/ViewController/SWTextViewController.h"
#include "Controller/ViewController/SWTextViewControllerProvider.h"
#include "DisplayHost/SWUITestDriver.h"
#include "Foundation/NSException.h"
#include "Foundation/SWSafePath.h"
#include "Services/SWConfig.h"
#include "TestSupport.h"
#include "UIKit/NSStringDrawing.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UIScreen.h"

namespace {

constexpr uid_t kMobile = 501;

class ProviderTest : public ::testing::Test, public SWTest::UIKitTest {
protected:
    ProviderTest() {
        EXPECT_TRUE(SWTest::insideDevice());
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        advance(0);
        // The log's folder belongs to the mobile user, as on a device.
        const std::string folder = logFolder();
        EXPECT_TRUE(SWSafePath::createDirectories(folder));
        EXPECT_EQ(chown(folder.c_str(), kMobile, kMobile), 0);
        ::unlink(SWConfig::logFilePath().c_str());
    }
    ~ProviderTest() override {
        if (auto alert = SWUITestDriver::visibleAlert()) SWUITestDriver::pressAlertButton(alert->buttons.front());
        if (root->presentedViewController()) root->dismissViewControllerAnimated(false);
        advance(2);
        ::unlink(SWConfig::logFilePath().c_str());
    }
    static std::string logFolder() {
        const std::string path = SWConfig::logFilePath();
        return path.substr(0, path.rfind('/'));
    }
    SWTextViewController* shownViewer() {
        auto* navigation = dynamic_cast<UINavigationController*>(root->presentedViewController());
        return navigation ? dynamic_cast<SWTextViewController*>(navigation->topViewController()) : nullptr;
    }

    std::shared_ptr<UIWindow> window = std::make_shared<UIWindow>(UIScreen::mainScreen().bounds());
    std::shared_ptr<UIViewController> root = std::make_shared<UIViewController>();
    std::shared_ptr<SWKeyboardState> keyboard{std::shared_ptr<SWKeyboardState>{}, &SWKeyboardListener::sharedInstance()};
    SWTextViewControllerProvider provider{keyboard};
};

TEST_F(ProviderTest, ShowsTheLogForBothTypes) {
    EXPECT_EQ(SWConfig::logFilePath(), "/var/mobile/Library/Sweepora/junk.txt");
    SWTest::writeFile(SWConfig::logFilePath(), "The log of the last run\n");
    for (int type : {SWTextViewControllerTypeLog, SWTextViewControllerTypeCleanupLog}) {
        SCOPED_TRACE(type);
        provider.presentTextViewControllerOfType(type, *root);
        advance(1);
        SWTextViewController* viewer = shownViewer();
        ASSERT_TRUE(viewer);
        EXPECT_EQ(viewer->title(), "Log");
        EXPECT_TRUE(viewer->showPreview() || viewer->hasLoadedWholeFile() || viewer->isLoadingWholeFile());
        EXPECT_EQ(viewer->dismissModalHierarchyOnClose(), type == SWTextViewControllerTypeCleanupLog);
        EXPECT_EQ(viewer->keyboardListener(), keyboard);
        ASSERT_TRUE(SWTest::runMainRunLoopUntil([&] { return viewer->hasLoadedWholeFile(); }));
        EXPECT_EQ(viewer->textView().text(), "The log of the last run\n");
        EXPECT_FALSE(SWUITestDriver::visibleAlert());
        root->dismissViewControllerAnimated(false);
        advance(1);
    }
}

TEST_F(ProviderTest, AHugeLogOpensAsCheaplyAsAShortOne) {
    const size_t huge = 4 * 1024 * 1024;
    const struct {
        const char* name;
        std::string log;
    } cases[] = {
        {"a short log", "The log of the last run\n"},
        {"line breaks", std::string(huge, '\n')},
        {"one word", std::string(huge, 'x')},
    };
    // What a screenful may cost, far below the huge logs.
    constexpr uint64_t kOpeningBytes = 64 * 1024;
    constexpr size_t kWindowBytes = 8 * 1024;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SWTest::writeFile(SWConfig::logFilePath(), c.log);
        const long peak = SWTest::peakResidentBytes();
        NSStringDrawing::takeTextLayoutWork();
        provider.presentTextViewControllerOfType(SWTextViewControllerTypeLog, *root);
        advance(1);
        SWTextViewController* viewer = shownViewer();
        ASSERT_TRUE(viewer);
        // A long log shows its first bytes until the reader asks for all.
        viewer->loadWholeFile();
        ASSERT_TRUE(SWTest::runMainRunLoopUntil([&] { return viewer->hasLoadedWholeFile(); }, 60));
        advance(1);
        ASSERT_TRUE(window->snapshotImage());
        const NSStringDrawing::SWTextLayoutWork work = NSStringDrawing::takeTextLayoutWork();
        EXPECT_EQ(viewer->textView().text().size(), c.log.size());
        // The whole log is read, and only what shows is laid out.
        EXPECT_LE(work.bytes, kOpeningBytes) << "laid out to open";
        EXPECT_LE(work.longest, kWindowBytes) << "laid out at once";
        EXPECT_LT(SWTest::peakResidentBytes() - peak, 256L << 20);
        root->dismissViewControllerAnimated(false);
        advance(1);
    }
}

TEST_F(ProviderTest, SaysThereIsNoFileInsteadOfShowingWhatIsNoLog) {
    const std::string log = SWConfig::logFilePath();
    struct Case {
        const char* name;
        std::function<void()> make;
        int type;
    } cases[] = {
        {"missing", [] {}, SWTextViewControllerTypeLog},
        {"a FIFO", [&] { ASSERT_EQ(mkfifo(log.c_str(), 0666), 0); }, SWTextViewControllerTypeCleanupLog},
        {"a folder", [&] { ASSERT_EQ(mkdir(log.c_str(), 0755), 0); }, SWTextViewControllerTypeLog},
        {"the mobile user's link to a file of root's",
         [&] {
             SWTest::writeFile("/private/var/root/secret.txt", "root only");
             ASSERT_EQ(symlink("/private/var/root/secret.txt", log.c_str()), 0);
             ASSERT_EQ(lchown(log.c_str(), kMobile, kMobile), 0);
         },
         SWTextViewControllerTypeLog},
        {"a second name the mobile user made for a file of root's",
         [&] {
             SWTest::writeFile("/private/var/root/secret.txt", "root only");
             ASSERT_EQ(chmod("/private/var/root/secret.txt", 0600), 0);
             ASSERT_EQ(link("/private/var/root/secret.txt", log.c_str()), 0);
         },
         SWTextViewControllerTypeLog},
        {"a file of the mobile user's",
         [&] {
             SWTest::writeFile(log, "not the last run's log");
             ASSERT_EQ(chown(log.c_str(), kMobile, kMobile), 0);
         },
         SWTextViewControllerTypeCleanupLog},
        {"an unknown type", [&] { SWTest::writeFile(log, "a log"); }, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ::unlink(log.c_str());
        ::rmdir(log.c_str());
        c.make();
        provider.presentTextViewControllerOfType(c.type, *root);
        advance(1);
        EXPECT_FALSE(shownViewer());
        auto alert = SWUITestDriver::visibleAlert();
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->message, "There is no log yet: analyze or clean first.");
        ASSERT_TRUE(SWUITestDriver::pressAlertButton(alert->buttons.front()));
        advance(1);
        ::unlink(log.c_str());
        ::rmdir(log.c_str());
    }
}

TEST_F(ProviderTest, WithoutAKeyboardListenerItIsAProgrammingError) {
    EXPECT_THROW(SWTextViewControllerProvider(nullptr), NSException);
}

}  // namespace
