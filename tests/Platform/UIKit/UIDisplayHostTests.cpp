// The interactive SDL window under SDL's offscreen driver: it opens, shows
// the same pixels as the headless path and turns mouse, wheel and keyboard
// input into taps, scrolling and typing; and the test-driving interface.
// The window host refuses to start where SDL2 cannot be used.
#include <gtest/gtest.h>

#include <cstdlib>

#include "SDLHost/SWApplicationHosts.h"
#include "SDLHost/SWSDLDisplayHost.h"
#include "TestSupport.h"
#include "UIKitTestSupport.h"
#include "DisplayHost/SWUITestDriver.h"
#include "UIKit/UIButton.h"
#include "UIKit/UILabel.h"
#include "UIKit/UIScrollView.h"
#include "UIKit/UITextField.h"

using SWTest::near;
using SWTest::RGBA;

namespace {

class UIDisplayHostTest : public ::testing::Test, public SWTest::UIKitTest {
protected:
    // Set in the constructor, before the test body builds any host, and with overwrite on, so a
    // value already in the environment cannot keep SDL off its offscreen driver.
    UIDisplayHostTest() { setenv("SDL_VIDEODRIVER", "offscreen", 1); }
    // The first test's host is a local of the test body and is gone before this runs, so the
    // application is told to drop it here rather than keep a pointer to it.
    ~UIDisplayHostTest() override { UIApplication::sharedApplication().setDisplayHost(nullptr); }
};

TEST_F(UIDisplayHostTest, TheWindowShowsTheHeadlessPixelsAndTakesMouseInput) {
    SWSDLDisplayHost host("test");
    // Stops the test if the window did not open; error() then tells why.
    ASSERT_TRUE(host.isOpen()) << host.error();
    // Registered with the application so that pumping draws each frame into this host, where
    // lastFrame() reads it.
    UIApplication::sharedApplication().setDisplayHost(&host);

    auto window = std::make_shared<UIWindow>();
    window->setBackgroundColor(UIColor(0.2, 0.4, 0.6, 1));
    auto block = std::make_shared<UIView>(CGRectMake(20, 20, 100, 100));
    block->setBackgroundColor(UIColor(1, 0.5, 0, 1));
    window->addSubview(block);
    auto button = UIButton::buttonWithType(UIButtonTypeCustom);
    button->setFrame({200, 20, 100, 100});
    button->setBackgroundColor(UIColor(0, 0.8, 0.2, 1));
    int taps = 0;
    // The token is held for the whole test because the action lasts only as long as its token.
    auto token = button->addTarget(UIControlEventTouchUpInside, [&](UIControl&, UIEvent*) { ++taps; });
    window->addSubview(button);
    auto scroll = std::make_shared<UIScrollView>(CGRectMake(0, 300, 375, 200));
    scroll->setContentSize({375, 1000});
    window->addSubview(scroll);
    auto field = std::make_shared<UITextField>(CGRectMake(20, 550, 300, 30));
    window->addSubview(field);
    window->makeKeyAndVisible();
    SWUITestDriver::pump();

    auto frame = host.lastFrame();
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->size(), CGSizeMake(375, 667));  // one window pixel a point
    auto headless = window->snapshotImage();
    // One point in the orange block, one in the green button and one on the window's own blue
    // ground.
    for (CGPoint p : {CGPointMake(70, 70), CGPointMake(250, 70), CGPointMake(10, 200)}) {
        RGBA shown = SWTest::pixelAt(*frame, static_cast<int>(p.x), static_cast<int>(p.y));
        // The headless snapshot has two pixels a point, so point (250, 70) is read at (500, 140).
        RGBA drawn = SWTest::pixelAt(*headless, static_cast<int>(p.x * 2), static_cast<int>(p.y * 2));
        EXPECT_TRUE(near(shown, drawn, 2)) << p.x << "," << p.y << ": " << shown << " vs " << drawn;
    }

    // A press and a release at the button's middle, inside its frame (200..300 by 20..120), make
    // one tap once pumped.
    host.pushMouseButton(true, 250, 70);
    host.pushMouseButton(false, 250, 70);
    SWUITestDriver::pump();
    EXPECT_EQ(taps, 1);
    host.pushWheel(100, 400, -2);  // two clicks towards the user: down 80 points
    SWUITestDriver::pump();
    EXPECT_EQ(scroll->contentOffset().y, 80);
    // Inside the field's frame (20..320 by 550..580); the tap makes the field first responder, so
    // the text pushed below reaches it.
    host.pushMouseButton(true, 100, 565);
    host.pushMouseButton(false, 100, 565);
    SWUITestDriver::pump();
    EXPECT_TRUE(field->isFirstResponder());
    host.pushText("sdl");
    SWUITestDriver::pump();
    EXPECT_EQ(field->text(), "sdl");
    // What changed is shown again.
    block->setBackgroundColor(UIColor(1, 1, 1, 1));
    SWUITestDriver::pump();
    // A pixel of the block read from a fresh frame, not from the one taken before the colour
    // change.
    EXPECT_EQ(SWTest::pixelAt(*host.lastFrame(), 70, 70), (RGBA{255, 255, 255, 255}));
}

TEST_F(UIDisplayHostTest, TheDriverFindsTapsReadsAndPhotographs) {
    auto window = std::make_shared<UIWindow>();
    window->setBackgroundColor(UIColor::whiteColor());
    auto label = std::make_shared<UILabel>(CGRectMake(10, 10, 200, 30));
    label->setText("Settings");
    auto button = UIButton::buttonWithType(UIButtonTypeSystem);
    button->setTitle("More", UIControlStateNormal);
    button->setFrame({10, 60, 100, 40});
    button->setAccessibilityLabel("Information");
    int taps = 0;
    auto token = button->addTarget(UIControlEventTouchUpInside, [&](UIControl&, UIEvent*) { ++taps; });
    window->addSubview(label);
    window->addSubview(button);
    window->makeKeyAndVisible();
    // Found by its text; the button below is found by its accessibility label, not by its title
    // "More".
    EXPECT_EQ(SWUITestDriver::findView("Settings"), label.get());
    EXPECT_EQ(SWUITestDriver::findView("Information"), button.get());
    EXPECT_EQ(SWUITestDriver::findView("Nowhere"), nullptr);
    EXPECT_TRUE(SWUITestDriver::tap("Information"));
    EXPECT_EQ(taps, 1);
    EXPECT_FALSE(SWUITestDriver::tap("Nowhere"));
    label->setHidden(true);
    // A hidden view is no longer found, and the tree description below leaves it out too.
    EXPECT_EQ(SWUITestDriver::findView("Settings"), nullptr);
    std::string tree = SWUITestDriver::describeViewTree();
    EXPECT_NE(tree.find("UIWindow (0, 0, 375, 667)"), std::string::npos) << tree;
    // Two spaces of indent mark the button as the window's child, followed by its frame and its
    // quoted accessibility label.
    EXPECT_NE(tree.find("  UIButton (10, 60, 100, 40) \"Information\""), std::string::npos) << tree;
    EXPECT_EQ(tree.find("Settings"), std::string::npos);
    SWTest::TemporaryDirectory dir;
    EXPECT_TRUE(SWUITestDriver::screenshot(dir / "screen.png"));
    auto shot = UIImage::imageWithContentsOfFile(dir / "screen.png");
    ASSERT_TRUE(shot);
    // The screenshot has two pixels a point: (600, 1200) is point (300, 600), on the white ground
    // clear of the label and the button.
    EXPECT_EQ(SWTest::pixelAt(*shot, 600, 1200), (RGBA{255, 255, 255, 255}));
}

// A window asked for where the SDL2 library is missing, or is a library
// without SDL's functions: the window host does not start (the status the
// program ends with) and says why; the system's library opens windows again.
TEST_F(UIDisplayHostTest, WithoutAUsableSDLLibraryTheWindowHostFailsAndSaysWhy) {
    struct Case {
        std::string library, reason;
    };
    const Case cases[] = {
        {"libSDL2-absent.so.0", "The window cannot be opened: the SDL2 library cannot be loaded (libSDL2-absent.so.0: "},
        {"libc.so.6", "The window cannot be opened: the SDL2 library libc.so.6 has no SDL_"},
    };
    for (const Case& c : cases) {
        SWSDLDisplayHost::setLibraryForTesting(c.library);
        SWWindowApplicationHost host;
        testing::internal::CaptureStderr();
        // When it refuses, prepare() returns the status to end the program with, here 1, and
        // writes the reason to stderr, which is captured around this call only.
        std::optional<int> refused = host.prepare();
        std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(refused, std::optional<int>(1)) << c.library;
        // rfind(reason, 0) == 0 checks only that the message starts with the reason; whatever
        // follows it is not compared.
        EXPECT_EQ(said.rfind(c.reason, 0), 0u) << said;
    }
    SWSDLDisplayHost::setLibraryForTesting("");
    SWSDLDisplayHost window("test");
    // After the reset, a host in the same process opens its window again.
    EXPECT_TRUE(window.isOpen()) << window.error();
}

}  // namespace
