// The touch application in a real window under a real X server: the test
// starts its own Xvfb on a free display number, makes a populated device,
// starts the program with `tools/device-run --display`, clicks the Tools tab
// where it shows with xdotool, and compares the picture the program's script
// takes afterwards with the one a headless run takes after `tap-tab 0`; drags
// from the window's left edge to go back a screen; turns the window with F5.
// Skipped (with the reason) only when Xvfb or xdotool is not installed.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <cstdlib>
#include <regex>
#include <thread>

#include "DeviceImage.h"
#include "DeviceTools.h"
#include "ImageTestSupport.h"
#include "TestSupport.h"
#include "UIKit/UIImage.h"

namespace {

std::string findProgram(const std::string& name) {
    for (const char* folder : {"/usr/bin", "/usr/local/bin", "/bin"}) {
        std::string path = std::string(folder) + "/" + name;
        if (access(path.c_str(), X_OK) == 0) return path;
    }
    return "";
}

bool exists(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0;
}

// A program started in the background; killed (by its own id) when the
// object goes, unless it has ended.
class Background {
public:
    explicit Background(const std::vector<std::string>& argv) {
        pid_ = fork();
        if (pid_ == 0) {
            std::vector<char*> args;
            for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
            args.push_back(nullptr);
            execv(args[0], args.data());
            _exit(127);
        }
    }
    ~Background() {
        if (pid_ > 0 && !status_) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    // The exit status once it has ended within the seconds; nullopt when not.
    std::optional<int> wait(double seconds) {
        auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!status_ && std::chrono::steady_clock::now() < until) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_)
                status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return status_;
    }

private:
    pid_t pid_ = -1;
    std::optional<int> status_;
};

bool waitFor(const std::function<bool()>& done, double seconds) {
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

// A display number nobody uses.
std::string freeDisplay() {
    int number = 90;
    while (exists("/tmp/.X11-unix/X" + std::to_string(number)) || exists("/tmp/.X" + std::to_string(number) + "-lock"))
        ++number;
    return ":" + std::to_string(number);
}

bool serverListens(const std::string& display) { return exists("/tmp/.X11-unix/X" + display.substr(1)); }

// The application's window and its size; nullopt when there is none.
struct ShownWindow {
    std::string id;
    int width = 0, height = 0;
};
std::optional<ShownWindow> findWindow(const std::string& display, const std::string& xdotool) {
    auto found = SWTest::runProcess({"/usr/bin/env", "DISPLAY=" + display, xdotool, "search", "--sync", "--name", "^Sweepora$"}, "", 30);
    if (found.status != 0) return std::nullopt;
    ShownWindow window{found.out.substr(0, found.out.find('\n'))};
    auto geometry = SWTest::runProcess({"/usr/bin/env", "DISPLAY=" + display, xdotool, "getwindowgeometry", window.id}, "", 30);
    std::smatch size;
    if (!std::regex_search(geometry.out, size, std::regex("Geometry: (\\d+)x(\\d+)"))) return std::nullopt;
    window.width = std::stoi(size[1]);
    window.height = std::stoi(size[2]);
    return window;
}

// Clicks the application's window where the function puts the point for the
// window's width and height; empty when it went, else the reason.
std::string clickWindow(const std::string& display, const std::string& xdotool,
                        const std::function<std::pair<int, int>(int width, int height)>& where) {
    auto window = findWindow(display, xdotool);
    if (!window) return "no window or no geometry";
    auto [x, y] = where(window->width, window->height);
    auto click = SWTest::runProcess({"/usr/bin/env", "DISPLAY=" + display, xdotool, "mousemove", "--window", window->id,
                                     std::to_string(x), std::to_string(y), "click", "1"},
                                    "", 30);
    return click.status == 0 ? "" : "no click: " + click.err;
}

// Where two pictures of the screen differ below the status bar, whose clock
// may have moved on between them: empty when they are the same, else the
// box of differing pixels (or why they cannot be compared).
std::string differenceBelowStatusBar(const std::string& a, const std::string& b) {
    auto first = UIImage::imageWithContentsOfFile(a), second = UIImage::imageWithContentsOfFile(b);
    if (!first || !second) return "a picture is missing";
    CGSize size = first->size();
    if (size.width != second->size().width || size.height != second->size().height || first->scale() != second->scale())
        return "the pictures differ in size";
    const int scale = static_cast<int>(first->scale());
    const int width = static_cast<int>(size.width) * scale, height = static_cast<int>(size.height) * scale;
    // A picture file holds pixels, not points: the device's screen is 375
    // points wide, so its 20-point status bar is this many rows.
    const int statusBarRows = 20 * width / 375;
    int left = width, top = height, right = -1, bottom = -1, count = 0;
    for (int y = statusBarRows; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (SWTest::pixelAt(*first, x, y) != SWTest::pixelAt(*second, x, y)) {
                ++count;
                left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
            }
    if (count == 0) return "";
    return std::to_string(count) + " pixels differ within x " + std::to_string(left) + "-" + std::to_string(right) + ", y " +
           std::to_string(top) + "-" + std::to_string(bottom) + " (of " + std::to_string(width) + "x" + std::to_string(height) + ")";
}

// Keeps a failed run's pictures where CI leaves its files, so the difference
// can be looked at.
void keepPictures(const std::vector<std::string>& pictures) {
    const std::string folder = "/tmp/sweepora-window-run";
    mkdir(folder.c_str(), 0755);
    for (const auto& picture : pictures) {
        std::string name = picture.substr(picture.rfind('/') + 1);
        SWTest::writeFile(folder + "/" + name, SWTest::readFile(picture));
    }
    std::fprintf(stderr, "the pictures are kept in %s\n", folder.c_str());
}

// Why a test of a real window is skipped where the X tools are missing.
constexpr const char* kWindowToolsMissing =
    "Xvfb or xdotool is not installed (scripts/setup installs the packages xvfb and xdotool)";

// Each test: a populated device of its own, and an X server it starts when
// it needs one.
class WindowRun : public ::testing::Test {
protected:
    void SetUp() override {
        xvfb = findProgram("Xvfb");
        xdotool = findProgram("xdotool");
        if (xvfb.empty() || xdotool.empty()) GTEST_SKIP() << kWindowToolsMissing;
        auto made = SWTest::runProcess({SW_MAKE_DEVICE, "--populate", image}, "", 300);
        ASSERT_EQ(made.status, 0) << made.err;
    }

    // Starts Xvfb on a display nobody uses; it ends with the test.
    void startServer() {
        display = freeDisplay();
        server = std::make_unique<Background>(
            std::vector<std::string>{xvfb, display, "-screen", "0", "1280x1024x24", "-nolisten", "tcp"});
        ASSERT_TRUE(waitFor([&] { return serverListens(display); }, 30)) << "Xvfb did not start on " << display;
    }

    // The application in a window on the server, following the script
    // SCRIPT writes to /private/var/tmp/window.txt and putting its pictures in
    // /private/var/tmp/window.
    // The executable is the build of the device's system.
    std::vector<std::string> windowCommand(const std::string& script,
                                           const std::string& executable = "iOS8_Sweepora") const {
        SWTest::writeFile(image + "/private/var/tmp/window.txt", script);
        return {"/usr/bin/env", "DISPLAY=" + display, SWTest::sourceDir() + "/tools/device-run",
                "--display", "--app", SW_BUNDLE_DIR, "--setenv", "SWEEPORA_UI_SCRIPT",
                "/private/var/tmp/window.txt", "--setenv", "SWEEPORA_SCREENSHOTS",
                "/private/var/tmp/window", image, "--", "/Applications/Sweepora.app/" + executable};
    }

    std::string picture(const std::string& name) const { return image + "/private/var/tmp/window/" + name + ".png"; }

    SWTest::TemporaryDirectory dir;
    std::string image = dir / "image";
    std::string xvfb, xdotool, display;
    std::unique_ptr<Background> server;
};

TEST_F(WindowRun, ClickingTheToolsTabInARealWindowShowsTheToolsScreen) {
    // The reference: the Tools tab tapped headless.
    SWTest::writeFile(image + "/private/var/tmp/reference.txt", "tap-tab 0\nscreenshot tools\n");
    auto headless = SWTest::runProcess({SWTest::sourceDir() + "/tools/device-run", "--app", SW_BUNDLE_DIR, "--setenv",
                                        "SWEEPORA_UI_SCRIPT", "/private/var/tmp/reference.txt", "--setenv",
                                        "SWEEPORA_SCREENSHOTS", "/private/var/tmp/reference", image, "--",
                                        "/Applications/Sweepora.app/iOS8_Sweepora"},
                                       "", 120);
    ASSERT_EQ(headless.status, 0) << headless.err;
    const std::string referencePicture = image + "/private/var/tmp/reference/tools.png";
    ASSERT_FALSE(SWTest::readFile(referencePicture).empty());

    startServer();

    // The window: a script waits until the Tools screen shows (its first
    // section is headed with the tab's title), then takes its picture.
    Background application(windowCommand(
        "screenshot ready\nexpect-not @ADVANCEDLBL\nwait-for @ADVANCEDLBL 120\nwait 2\nscreenshot after\n"));
    ASSERT_TRUE(waitFor([&] { return exists(picture("ready")); }, 60))
        << "the window's first picture never came";

    // The Tools tab is the first of three along the bottom (49 points high).
    EXPECT_EQ(clickWindow(display, xdotool, [](int width, int height) { return std::pair{width / 6, height - 24}; }), "");

    std::optional<int> status = application.wait(180);
    ASSERT_TRUE(status) << "the application did not end";
    EXPECT_EQ(*status, 0) << "the Tools screen never showed";
    EXPECT_NE(differenceBelowStatusBar(picture("ready"), referencePicture), "");
    const std::string difference = differenceBelowStatusBar(picture("after"), referencePicture);
    EXPECT_EQ(difference, "") << "the picture after the click is not the Tools screen";
    if (!difference.empty()) keepPictures({picture("after"), referencePicture});
}

// A drag from the window's left edge goes back a screen: the script opens a
// pushed screen on the Tools tab and waits for the tab's own screen to come
// back; xdotool drags with the mouse button held from the left edge across
// most of the window.
TEST_F(WindowRun, DraggingFromTheLeftEdgeInARealWindowGoesBack) {
    startServer();

    Background application(windowCommand(
        "tap-tab 0\ntap-row @LANGUAGES\nexpect @BACK\nexpect-not @ADVANCEDLBL\nscreenshot pushed\n"
        "wait-for @ADVANCEDLBL 120\nwait 1\nexpect-not @BACK\nscreenshot after\n"));
    ASSERT_TRUE(waitFor([&] { return exists(picture("pushed")); }, 120))
        << "the pushed screen never showed";

    auto shown = findWindow(display, xdotool);
    ASSERT_TRUE(shown) << "no window or no geometry";
    const std::string window = shown->id;
    const int width = shown->width, y = shown->height / 2;
    // Down 2 points in from the edge, across in steps, up at three quarters.
    std::vector<std::string> drag{"/usr/bin/env", "DISPLAY=" + display, xdotool, "mousemove", "--window", window, "2",
                                  std::to_string(y), "mousedown", "1"};
    for (int step = 1; step <= 8; ++step)
        for (std::string a : {std::string("sleep"), std::string("0.05"), std::string("mousemove"), std::string("--window"),
                              window, std::to_string(2 + width * 3 / 4 * step / 8), std::to_string(y)})
            drag.push_back(a);
    drag.push_back("mouseup");
    drag.push_back("1");
    auto dragged = SWTest::runProcess(drag, "", 30);
    EXPECT_EQ(dragged.status, 0) << dragged.err;

    std::optional<int> status = application.wait(180);
    ASSERT_TRUE(status) << "the application did not end";
    EXPECT_EQ(*status, 0) << "the pushed screen did not go";
    EXPECT_TRUE(exists(picture("after")));
}

// F5 turns the device, and the window shows the screen as the device is
// held on every build: from iOS 8, where the screen turns itself, and below,
// where the interface turns within the upright screen, the window becomes
// landscape with the interface upright in it, and a click lands where the
// window shows the Tools tab (the first of three along the landscape
// interface's bottom).
TEST_F(WindowRun, F5TurnsTheWindowWithTheDeviceOnEveryBuild) {
    startServer();
    struct Build {
        const char* system;
        const char* executable;
    };
    for (const Build& build : {Build{"7.1", "iOS6_Sweepora"}, Build{"13.0", "iOS8_Sweepora"}}) {
        SCOPED_TRACE(build.system);
        auto made = SWTest::runProcess({SW_MAKE_DEVICE, "--replace", "--ios", build.system, "--populate", image}, "", 300);
        ASSERT_EQ(made.status, 0) << made.err;
        Background application(windowCommand(
            "screenshot ready\nwait-for @ADVANCEDLBL 60\nwait 1\nexpect @ADVANCEDLBL\n", build.executable));
        ASSERT_TRUE(waitFor([&] { return exists(picture("ready")); }, 120)) << "the window's first picture never came";
        auto upright = findWindow(display, xdotool);
        ASSERT_TRUE(upright);
        EXPECT_LT(upright->width, upright->height);

        auto pressed = SWTest::runProcess({"/usr/bin/env", "DISPLAY=" + display, xdotool, "key", "--window", upright->id, "F5"}, "", 30);
        ASSERT_EQ(pressed.status, 0) << pressed.err;
        std::optional<ShownWindow> turned;
        EXPECT_TRUE(waitFor(
            [&] {
                turned = findWindow(display, xdotool);
                return turned && turned->width > turned->height;
            },
            20))
            << "the window stays upright";
        ASSERT_TRUE(turned);
        EXPECT_EQ(turned->width, upright->height);
        EXPECT_EQ(turned->height, upright->width);
        // Give the turn its time, then tap the Tools tab where it shows.
        std::this_thread::sleep_for(std::chrono::seconds(2));
        EXPECT_EQ(clickWindow(display, xdotool, [](int width, int height) { return std::pair{width / 6, height - 14}; }), "");

        std::optional<int> status = application.wait(180);
        ASSERT_TRUE(status) << "the application did not end";
        EXPECT_EQ(*status, 0) << "the click did not reach the Tools tab";
        std::remove(picture("ready").c_str());
    }
}

// Clean clicked in the window, its completion alert left alone: the alert
// takes the respring after its wait, the device stops the home screen's back
// end, and that ends the application (killed, as the system ends the
// applications it started) before its script runs out.
TEST_F(WindowRun, TheRespringAfterCleanEndsTheApplication) {
    startServer();

    Background application(windowCommand(
        "screenshot ready\nwait-for ~@DELETEDFILES 600\nscreenshot alert\nwait 120\nscreenshot after\n"));
    ASSERT_TRUE(waitFor([&] { return exists(picture("ready")); }, 60))
        << "the window's first picture never came";

    // Clean is the navigation bar's right button: 345 of 375 points across.
    EXPECT_EQ(clickWindow(display, xdotool,
                          [](int width, int height) { return std::pair{width * 345 / 375, height * 42 / 667}; }),
              "");

    std::optional<int> status = application.wait(900);
    ASSERT_TRUE(status) << "the application did not end";
    EXPECT_TRUE(exists(picture("alert"))) << "the completion alert never showed";
    EXPECT_FALSE(exists(picture("after"))) << "the application outlived the respring";
    EXPECT_EQ(*status, 128 + SIGKILL);
    std::vector<DeviceToolCall> calls = readDeviceToolCalls(DeviceImage(image));
    for (const DeviceToolCall& call : {DeviceToolCall{"uicache", "--all"}, DeviceToolCall{"launchctl", "stop", "com.apple.backboardd"}})
        EXPECT_NE(std::find(calls.begin(), calls.end(), call), calls.end()) << call.front() << " " << call.back();
}

// Analyze clicked in the window: the script in the window waits for the
// runner to show, for its run to end and for the log viewer; the device
// keeps every file.
TEST_F(WindowRun, ClickingAnalyzeInARealWindowRunsTheAnalysis) {
    const std::string planted = image + "/private/var/mobile/Documents/export.log";
    ASSERT_TRUE(exists(planted));

    startServer();

    Background application(windowCommand(
        "screenshot ready\nwait-for @ANALYZELBL 60\nwait-for @OPERATIONCOMPLETED 600\nwait-for Log 30\nscreenshot after\n"));
    ASSERT_TRUE(waitFor([&] { return exists(picture("ready")); }, 60))
        << "the window's first picture never came";

    // Analyze is the navigation bar's left button: 40 of 375 points across,
    // 42 of 667 down (under the status bar).
    EXPECT_EQ(clickWindow(display, xdotool,
                          [](int width, int height) { return std::pair{width * 40 / 375, height * 42 / 667}; }),
              "");

    std::optional<int> status = application.wait(900);
    ASSERT_TRUE(status) << "the application did not end";
    EXPECT_EQ(*status, 0) << "the analysis or its log did not show";
    EXPECT_TRUE(exists(picture("after")));
    EXPECT_TRUE(exists(planted)) << "an analysis deletes nothing";
}

}  // namespace
