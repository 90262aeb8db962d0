// Ads in the running application, inside a device whose network is
// reachable and whose AdMob client fills (the other two fail): the labelled
// banner slides in directly above the tab bar and the screens make room for
// it; a hosts file that names an ad server shows none (the build for iOS 4:
// AdRunOldSystemDeviceTests.cpp). And the exit: a priority download hanging inside the TLS library is
// stopped before the process is torn down.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <thread>

#include "Ads/SWAdController.h"
#include "App/SWAppDelegate.h"
#include "App/SWBuilder.h"
#include "Controller/ViewController/SWTabBarController.h"
#include "Categories/NSURLRequest+Additions.h"
#include "Foundation/NSUserDefaults.h"
#include "Foundation/SWURLLoader.h"
#include "RunLoopPump.h"
#include "Services/SWMakerWebServer.h"
#include "TestSupport.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIImage.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UITabBar.h"
#include "View/SWViewController.h"

namespace {

const std::string kApplication = "/Applications/Sweepora.app/";

// In the thread sanitizer's build the application carries no suppressions
// of its own: it is given the test programs' (SanitizerOptions.cpp), for
// the libraries whose own locks the sanitizer cannot see.
SWTest::ProcessResult runApplication(const std::string& executable, const std::string& script,
                                     const SWTest::TemporaryDirectory& dir) {
    std::string path = dir / "script.txt";
    SWTest::writeFile(path, script);
    std::string suppressions = dir / "tsan-suppressions.txt";
    SWTest::writeFile(suppressions, "race:libcairo.so\nrace:libfontconfig.so\n");
    const char* options = std::getenv("TSAN_OPTIONS");
    return SWTest::runProcess({"/usr/bin/env", "SWEEPORA_UI_SCRIPT=" + path, "SWEEPORA_SCREENSHOTS=" + (dir / "screens"),
                               "TSAN_OPTIONS=" + std::string(options ? options : "") + " suppressions=" + suppressions,
                               kApplication + executable},
                              "", 120);
}

// Appends lines to the device's hosts file in place (the sandbox binds the
// file, so it is rewritten, not replaced) and puts the old text back.
class HostsLines {
public:
    explicit HostsLines(const std::string& lines) : saved_(SWTest::readFile(kPath)) { rewrite(saved_ + lines); }
    ~HostsLines() { rewrite(saved_); }

private:
    static constexpr const char* kPath = "/private/etc/hosts";
    static void rewrite(const std::string& text) {
        int fd = ::open(kPath, O_WRONLY | O_TRUNC | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
        ::close(fd);
    }
    std::string saved_;
};

// A server on the loopback's HTTPS port that takes connections and never
// answers: a load to it waits inside the TLS handshake until its time-out.
class SilentServer {
public:
    SilentServer() {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        int on = 1;
        ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(443);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ready_ = fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                 ::listen(fd_, 16) == 0;
    }
    ~SilentServer() {
        if (fd_ >= 0) ::close(fd_);
    }
    bool ready() const { return ready_; }

private:
    int fd_ = -1;
    bool ready_ = false;
};

TEST(AdRun, TheLabelledBannerSlidesInAboveTheTabBar) {
    SWTest::TemporaryDirectory dir;
    auto result = runApplication("iOS8_Sweepora",
                                 "wait-for AdMob (simulated) 20\n"
                                 "wait 1\n"
                                 "expect AdMob (simulated)\n"
                                 "screenshot banner\n"
                                 "tap-tab 0\n"
                                 "expect AdMob (simulated)\n"
                                 "screenshot tools\n",
                                 dir);
    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_TRUE(UIImage::imageWithContentsOfFile(dir / "screens/banner.png"));
    EXPECT_TRUE(UIImage::imageWithContentsOfFile(dir / "screens/tools.png"));
}

// In a child process of its own: the launch starts the priority download on
// a worker, and the child ends without tearing the process down under it.
void launchAndCheckTheBannersPlace() {
    std::string failures;
    auto check = [&](bool ok, const std::string& what) {
        if (!ok) failures += what + "\n";
    };
    auto finish = [&]() {
        if (!failures.empty()) std::fputs(failures.c_str(), stderr);
        std::fflush(stderr);
        std::_Exit(failures.empty() ? 0 : 1);
    };

    SWAppDelegate delegate;
    UIApplication& application = UIApplication::sharedApplication();
    application.setDelegate(&delegate);
    auto tabs = SWBuilder::shared().rootViewController();
    auto navigation = std::dynamic_pointer_cast<UINavigationController>(tabs->viewControllers().at(1));
    auto* clean = dynamic_cast<SWViewController*>(navigation ? navigation->topViewController() : nullptr);
    check(clean && clean->adBannerListener() == SWBuilder::shared().adController(),
          "the clean screen does not follow the ad controller");
    if (!clean) finish();

    delegate.applicationDidFinishLaunchingWithOptions(application, {});
    auto ads = SWBuilder::shared().adController();
    // The simulated client answers on the main queue: no banner yet.
    check(!ads->bannerIsVisible(), "a banner before the client answered");
    CGFloat before = clean->bottomInset();
    check(SWTest::runMainRunLoopUntil([&] { return ads->bannerIsVisible(); }, 20), "no banner after the launch");
    CGFloat tabBar = tabs->tabBar()->frame().size.height;
    SWTest::runMainRunLoopUntil([] { return false; }, 1);  // the slide takes 0.3 s

    auto container = ads->bannerView();
    CGRect view = tabs->view()->frame();
    CGRect frame = container->frame();
    check(ads->bannerHeight() == 50, "the banner is not 50 points high");
    check(frame.origin.x == 0 && frame.size.width == view.size.width, "the banner is not as wide as the screen");
    check(frame.origin.y + frame.size.height == view.size.height - tabBar, "the banner does not sit on the tab bar");
    check(container->superview() == tabs->view().get(), "the banner is not in the tab bar controller's view");
    check(container->alpha() == 1, "the banner is not opaque");
    const auto& siblings = tabs->view()->subviews();
    auto at = [&](const UIView* v) {
        for (size_t i = 0; i < siblings.size(); ++i)
            if (siblings[i].get() == v) return static_cast<long>(i);
        return -1L;
    };
    check(at(container.get()) >= 0 && at(container.get()) + 1 == at(tabs->tabBar()),
          "the banner is not directly below the tab bar");
    check(ads->banner() && ads->banner()->bounds().size.height == 50, "no banner view of 50 points");
    check(clean->bottomInset() == before + 50, "the clean screen's bottom inset did not grow by the banner's height");

    // Switching ads off takes it away and gives the room back.
    NSUserDefaults::standardUserDefaults().setBool(false, kSWAdsEnabledKey);
    ads->refreshAds();
    check(!ads->bannerIsVisible(), "the banner is still visible with ads off");
    SWTest::runMainRunLoopUntil([] { return false; }, 1);
    check(!container->superview(), "the banner stayed in the view with ads off");
    check(clean->bottomInset() == before, "the clean screen kept the banner's room");
    NSUserDefaults::standardUserDefaults().removeObjectForKey(kSWAdsEnabledKey);
    finish();
}

TEST(AdRunDeathTest, TheBannerSitsOnTheTabBarAndTheScreensMakeRoom) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(launchAndCheckTheBannersPlace(), testing::ExitedWithCode(0), "");
}

TEST(AdRun, AHostsFileNamingAnAdServerShowsNoBanner) {
    HostsLines blocking("127.0.0.1\tpagead2.GoogleAds.g.doubleclick.net\n");
    SWTest::TemporaryDirectory dir;
    auto result = runApplication("iOS8_Sweepora", "wait 4\nexpect-not ~(simulated)\ntap-tab 2\nwait 2\nexpect-not ~(simulated)\n",
                                 dir);
    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(result.status, 0) << result.err;
}

// The application leaves while its priority download waits on a server that
// never answers: the exit stops the download and ends at once, with nothing
// torn down under it (the thread sanitizer's build reports any race).
TEST(AdRun, AnExitDuringThePriorityDownloadStopsItFirst) {
    SilentServer server;
    ASSERT_TRUE(server.ready());
    HostsLines maker(std::string("127.0.0.1\t") + kSWMakerWebHost + "\n");
    SWTest::TemporaryDirectory dir;
    auto result = runApplication("iOS8_Sweepora", "wait 2\n", dir);
    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err.find("Sanitizer"), std::string::npos) << result.err;
}

// The server and the hosts line are the child's own: the death test runs
// this test's body again in a new process.
void stopALoadUnderWay() {
    SilentServer server;
    if (!server.ready()) {
        std::fputs("no server\n", stderr);
        std::_Exit(1);
    }
    std::optional<HostsLines> maker(std::in_place, std::string("127.0.0.1\t") + kSWMakerWebHost + "\n");
    std::optional<NSError> error;
    std::optional<SWURLResponse> response;
    std::thread loader([&] {
        auto request = NSURLRequestAdditions::requestWithURLString(SWMakerWebServerURL(kSWAdPriorityListPath),
                                                                   std::nullopt, std::nullopt, 60);
        response = SWURLLoader::load(request, &error);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    SWURLLoader::stopLoadsForExit();
    // The load has left curl when the call returns.
    loader.join();
    bool stopped = !response && error && error->code() == NSURLErrorCancelled;
    std::optional<NSError> later;
    bool refused = !SWURLLoader::load(NSURLRequestAdditions::requestWithURLString("https://localhost/"), &later) &&
                   later && later->code() == NSURLErrorCancelled;
    maker.reset();
    if (!stopped) std::fputs("the load under way was not stopped\n", stderr);
    if (!refused) std::fputs("a later load was not refused\n", stderr);
    std::fflush(stderr);
    std::exit(stopped && refused ? 0 : 1);
}

TEST(AdRunDeathTest, StoppingForTheExitTakesEveryLoadOutOfTheLoader) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(stopALoadUnderWay(), testing::ExitedWithCode(0), "");
}

}  // namespace
