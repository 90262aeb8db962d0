// The controls: their drawing at chosen points, the control events each
// sends, the keyboard's notifications, and measured text.
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSString.h"
#include "TestSupport.h"
#include "UIKitTestSupport.h"
#include "UIKit/NSStringDrawing.h"
#include "UIKit/SWKeyboardHost.h"
#include "DisplayHost/SWScreenInput.h"
#include "DisplayHost/SWUITestDriver.h"
#include "UIKit/UIActivityIndicatorView.h"
#include "UIKit/UIButton.h"
#include "UIKit/UIGraphics.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"
#include "UIKit/UIPickerView.h"
#include "UIKit/UIProgressView.h"
#include "UIKit/UIScrollView.h"
#include "UIKit/UISearchBar.h"
#include "UIKit/UISegmentedControl.h"
#include "UIKit/UISwitch.h"
#include "UIKit/UITextField.h"
#include "UIKit/UITextView.h"
#include "UIKit/UIToolbar.h"
#include "UIKit/UIVisualEffectView.h"

using SWTest::near;
using SWTest::RGBA;
using SWTest::windowPixel;

namespace {

const RGBA kWhite{255, 255, 255, 255};
const RGBA kTint{0, 122, 255, 255};      // the system blue
const RGBA kOnGreen{76, 217, 100, 255};  // a switch that is on

class UIControlsTest : public ::testing::Test, public SWTest::UIKitTest {
protected:
    UIControlsTest() {
        window->setBackgroundColor(UIColor::whiteColor());
        window->makeKeyAndVisible();
    }
    ~UIControlsTest() override {
        if (auto responder = UIResponder::currentFirstResponder()) responder->resignFirstResponder();
        advance(1);
    }
    // Whether any pixel of the window's area (points) is darker than the
    // level: text drawn there.
    bool hasInk(CGRect area, int level = 128) {
        auto image = window->snapshotImage();
        for (int y = static_cast<int>(area.origin.y * 2); y < static_cast<int>(CGRectGetMaxY(area) * 2); ++y)
            for (int x = static_cast<int>(area.origin.x * 2); x < static_cast<int>(CGRectGetMaxX(area) * 2); ++x) {
                RGBA p = SWTest::pixelAt(*image, x, y);
                if (p.r < level && p.g < level && p.b < level) return true;
            }
        return false;
    }
    // A read-only text view in the 14-point system font showing the text,
    // laid out in the window.
    std::shared_ptr<UITextView> shownTextView(CGRect frame, const std::string& text) {
        auto view = std::make_shared<UITextView>(frame);
        view->setEditable(false);
        view->setFont(UIFont::systemFontOfSize(14));
        view->setText(text);
        window->addSubview(view);
        view->layoutIfNeeded();
        return view;
    }
    std::shared_ptr<UIWindow> window = std::make_shared<UIWindow>();
};

// The device's monospaced families take a monospaced face: narrow and wide
// letters take the same room, as in the log viewer's columns.
TEST(UIFontFaces, MonospacedNamesTakeAMonospacedFace) {
    auto width = [](const std::string& text, const UIFont& font) { return NSStringDrawing::sizeWithFont(text, font).width; };
    for (const char* name : {"Courier", "Courier New", "CourierNewPSMT", "Courier-Bold", "Menlo", "Menlo-Regular"}) {
        SCOPED_TRACE(name);
        UIFont font = UIFont::fontWithName(name, 13);
        EXPECT_TRUE(font.isMonospaced());
        EXPECT_NEAR(width("iiiiiiiiii", font), width("WWWWWWWWWW", font), 0.01);
        EXPECT_GT(width("iiiiiiiiii", font), 60);
    }
    for (const UIFont& font : {UIFont::systemFontOfSize(13), UIFont::fontWithName("Helvetica", 13),
                               UIFont::fontWithName("Helvetica-Light", 13)}) {
        SCOPED_TRACE(font.fontName());
        EXPECT_FALSE(font.isMonospaced());
        EXPECT_LT(width("iiiiiiiiii", font), width("WWWWWWWWWW", font) / 2);
    }
    // The bold name is drawn bolder than the plain one, in the same columns.
    UIFont plain = UIFont::fontWithName("Courier", 13), bold = UIFont::fontWithName("Courier-Bold", 13);
    EXPECT_TRUE(bold.isBold());
    EXPECT_NEAR(width("abc", plain), width("abc", bold), 0.01);
}

TEST_F(UIControlsTest, LabelsMeasureWrapAlignAndShrink) {
    auto label = std::make_shared<UILabel>(CGRectMake(10, 10, 200, 60));
    label->setText("Sweepora");
    label->setFont(UIFont::systemFontOfSize(20));
    EXPECT_EQ(label->numberOfLines(), 1);
    CGSize one = label->sizeThatFits(CGSizeZero);
    EXPECT_NEAR(one.height, std::ceil(UIFont::systemFontOfSize(20).lineHeight()), 1);
    EXPECT_GT(one.width, 80);
    label->setText("one two three four five six seven eight nine ten");
    label->setNumberOfLines(0);
    CGSize wrapped = label->sizeThatFits({120, 0});
    EXPECT_LE(wrapped.width, 120);
    EXPECT_GT(wrapped.height, 3 * one.height);
    label->setNumberOfLines(2);
    EXPECT_NEAR(label->sizeThatFits({120, 0}).height, 2 * one.height, 2);
    EXPECT_NEAR(label->textRectForBounds({0, 0, 120, 1e9}, 0).size.height, wrapped.height, 1);

    // Drawn centred vertically; right alignment puts the ink at the right.
    label->setText("Right");
    label->setNumberOfLines(1);
    label->setTextAlignment(NSTextAlignmentRight);
    window->addSubview(label);
    EXPECT_TRUE(hasInk({150, 30, 60, 20}));
    EXPECT_FALSE(hasInk({10, 10, 120, 60}));
    EXPECT_FALSE(hasInk({150, 10, 60, 12}));  // nothing at the very top

    // A shadow is drawn offset under the text.
    auto shadowed = std::make_shared<UILabel>(CGRectMake(10, 100, 200, 30));
    shadowed->setText("I");
    shadowed->setFont(UIFont::boldSystemFontOfSize(24));
    shadowed->setTextColor(UIColor(1, 0, 0, 1));
    shadowed->setShadowColor(UIColor::blackColor());
    shadowed->setShadowOffset({6, 0});
    window->addSubview(shadowed);
    EXPECT_TRUE(hasInk({16, 100, 12, 30}, 60));

    // Shrinking to the width keeps a long line on it.
    auto shrinking = std::make_shared<UILabel>(CGRectMake(0, 0, 60, 20));
    shrinking->setText("A long line of text");
    shrinking->setAdjustsFontSizeToFitWidth(true);
    shrinking->setMinimumScaleFactor(0.2);
    EXPECT_GT(shrinking->sizeThatFits(CGSizeZero).width, 60);
    EXPECT_EQ(shrinking->accessibilityLabel(), "A long line of text");
}

TEST_F(UIControlsTest, ImageViewsPlaceTheirImageByContentMode) {
    // A 20 x 10 point image, red, at scale 2.
    auto image = UIImage::imageWithData(SWTest::makePNG(40, 20, RGBA{255, 0, 0, 255}), 2);
    ASSERT_TRUE(image);
    auto view = std::make_shared<UIImageView>(image);
    EXPECT_EQ(view->frame().size, CGSizeMake(20, 10));
    EXPECT_FALSE(view->isUserInteractionEnabled());
    view->setFrame({0, 0, 100, 100});
    view->setContentMode(UIViewContentModeScaleAspectFit);
    window->addSubview(view);
    // Fitted: 100 x 50 across the middle.
    EXPECT_EQ(windowPixel(*window, 50, 30), (RGBA{255, 0, 0, 255}));
    EXPECT_EQ(windowPixel(*window, 50, 10), kWhite);
    view->setContentMode(UIViewContentModeTopLeft);
    EXPECT_EQ(windowPixel(*window, 15, 5), (RGBA{255, 0, 0, 255}));
    EXPECT_EQ(windowPixel(*window, 30, 5), kWhite);
    EXPECT_EQ(UIImageView::placeImage({20, 10}, {0, 0, 100, 100}, UIViewContentModeScaleAspectFill),
              CGRectMake(-50, 0, 200, 100));
    view->setImage(nullptr);
    EXPECT_EQ(windowPixel(*window, 15, 5), kWhite);
}

TEST_F(UIControlsTest, ButtonsSendTheirEventsAndDrawTheirTitleAndGlyph) {
    auto button = UIButton::buttonWithType(UIButtonTypeSystem);
    button->setTitle("Analyze", UIControlStateNormal);
    button->setTitle("Busy", UIControlStateDisabled);
    button->sizeToFit();
    EXPECT_GE(button->frame().size.height, 30);
    button->setFrame({20, 20, 120, 40});
    window->addSubview(button);
    int ups = 0;
    auto token = button->addTarget(UIControlEventTouchUpInside, [&](UIControl&, UIEvent*) { ++ups; });
    EXPECT_TRUE(SWUITestDriver::tap("Analyze"));
    EXPECT_EQ(ups, 1);
    // The title is drawn in the tint.
    auto image = window->snapshotImage();
    bool tinted = false;
    for (int x = 40; x < 280 && !tinted; ++x)
        for (int y = 40; y < 120 && !tinted; ++y) tinted = near(SWTest::pixelAt(*image, x, y), kTint, 40);
    EXPECT_TRUE(tinted);
    button->setEnabled(false);
    EXPECT_EQ(button->currentTitle(), "Busy");
    EXPECT_FALSE(SWUITestDriver::tap("Busy") && ups > 1);
    EXPECT_EQ(ups, 1);

    auto info = UIButton::buttonWithType(UIButtonTypeInfoLight);
    auto add = UIButton::buttonWithType(UIButtonTypeContactAdd);
    EXPECT_EQ(info->frame().size, CGSizeMake(22, 22));
    info->setFrame({200, 20, 22, 22});
    add->setFrame({240, 20, 22, 22});
    window->addSubview(info);
    window->addSubview(add);
    // The circle's edge is drawn in the tint; the middle of the plus too.
    EXPECT_TRUE(near(windowPixel(*window, 251, 31), kTint, 60));
    EXPECT_TRUE(near(windowPixel(*window, 211, 21), kTint, 90) || near(windowPixel(*window, 211, 21.5), kTint, 90));
}

TEST_F(UIControlsTest, ImageInsetsMoveTheImageAndTheGlyphOnly) {
    // An enlarged add button whose glyph is moved 10 points right: the
    // centre of its plus follows, the fitting size does not.
    auto add = UIButton::buttonWithType(UIButtonTypeContactAdd);
    add->setFrame({100, 100, 33, 33});
    window->addSubview(add);
    advance(0);
    // The circle's left edge, 10 points left of the centre.
    EXPECT_TRUE(near(windowPixel(*window, 106.5, 116.5), kTint, 90)) << "the circle around the middle";
    add->setImageEdgeInsets({0, 10, 0, -10});
    advance(0);
    EXPECT_FALSE(near(windowPixel(*window, 106.5, 116.5), kTint, 90));
    EXPECT_TRUE(near(windowPixel(*window, 126.5, 116.5), kTint, 60)) << "the plus moved right";
    // Past the button's own right edge (133), as the device's image goes.
    EXPECT_TRUE(near(windowPixel(*window, 136.5, 116.5), kTint, 90));
    EXPECT_EQ(add->sizeThatFits(CGSizeZero), CGSizeMake(22, 22));

    // An image button: the image view moves by the insets, by alignment.
    UIGraphicsBeginImageContextWithOptions({10, 10}, true, 1);
    auto image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    ASSERT_TRUE(image);
    auto button = std::make_shared<UIButton>(CGRectMake(0, 0, 60, 30));
    button->setImage(image, UIControlStateNormal);
    button->layoutSubviews();
    EXPECT_EQ(button->imageView()->frame().origin.x, 25);
    button->setImageEdgeInsets({0, 10, 0, -10});
    button->layoutSubviews();
    EXPECT_EQ(button->imageView()->frame().origin.x, 35);
    button->setContentHorizontalAlignment(UIControlContentHorizontalAlignmentLeft);
    button->setImageEdgeInsets({4, 6, 0, 0});
    button->layoutSubviews();
    EXPECT_EQ(button->imageView()->frame().origin, CGPointMake(6, 12));
}

TEST_F(UIControlsTest, SwitchesFlipOnTapAndSlideOnTheClock) {
    auto toggle = std::make_shared<UISwitch>(CGRectMake(50, 50, 0, 0));
    EXPECT_EQ(toggle->frame().size, CGSizeMake(51, 31));
    window->addSubview(toggle);
    std::vector<bool> changes;
    auto token = toggle->addTarget(UIControlEventValueChanged, [&](UIControl& c, UIEvent*) {
        changes.push_back(static_cast<UISwitch&>(c).isOn());
    });
    EXPECT_EQ(windowPixel(*window, 60, 65), kWhite);  // the thumb on the left
    SWUITestDriver::tap(toggle.get());
    EXPECT_EQ(changes, std::vector<bool>{true});
    advance(0.1);
    EXPECT_FALSE(near(windowPixel(*window, 95, 65), kWhite, 2));  // the thumb is still on its way
    advance(0.5);
    EXPECT_TRUE(near(windowPixel(*window, 58, 65), kOnGreen, 3));
    EXPECT_EQ(windowPixel(*window, 95, 65), kWhite);
    // Setting it in code sends nothing.
    toggle->setOn(false);
    EXPECT_EQ(changes.size(), 1u);
    EXPECT_EQ(windowPixel(*window, 60, 65), kWhite);
}

TEST_F(UIControlsTest, SegmentedControlsSelectTheTappedSegment) {
    auto control = std::make_shared<UISegmentedControl>(std::vector<std::string>{"off", "smart", "on"});
    EXPECT_EQ(control->frame().size.height, 29);
    EXPECT_EQ(control->selectedSegmentIndex(), UISegmentedControlNoSegment);
    control->setFrame({20, 100, 180, 29});
    control->setSelectedSegmentIndex(1);
    window->addSubview(control);
    std::vector<long> chosen;
    auto token = control->addTarget(UIControlEventValueChanged, [&](UIControl& c, UIEvent*) {
        chosen.push_back(static_cast<UISegmentedControl&>(c).selectedSegmentIndex());
    });
    EXPECT_TRUE(near(windowPixel(*window, 85, 104), kTint, 3));   // the selected segment is filled
    EXPECT_EQ(windowPixel(*window, 25, 104), kWhite);               // the others are not
    window->injectTouch(0, UITouchPhaseBegan, {180, 110});
    window->injectTouch(0, UITouchPhaseEnded, {180, 110});
    EXPECT_EQ(chosen, std::vector<long>{2});
    // Tapping the selected segment again sends nothing.
    window->injectTouch(0, UITouchPhaseBegan, {180, 110});
    window->injectTouch(0, UITouchPhaseEnded, {180, 110});
    EXPECT_EQ(chosen.size(), 1u);
    control->setEnabled(false, 0);
    window->injectTouch(0, UITouchPhaseBegan, {30, 110});
    window->injectTouch(0, UITouchPhaseEnded, {30, 110});
    EXPECT_EQ(control->selectedSegmentIndex(), 2);
}

TEST_F(UIControlsTest, ProgressAndActivity) {
    auto progress = std::make_shared<UIProgressView>(CGRectMake(0, 200, 200, 10));
    EXPECT_EQ(progress->frame().size.height, 2);
    progress->setProgress(1.5);
    EXPECT_EQ(progress->progress(), 1);
    progress->setProgress(0.5);
    window->addSubview(progress);
    EXPECT_TRUE(near(windowPixel(*window, 50, 201), kTint, 3));
    EXPECT_FALSE(near(windowPixel(*window, 150, 201), kTint, 30));
    progress->setProgress(1, true);
    advance(0.1);
    EXPECT_FALSE(near(windowPixel(*window, 190, 201), kTint, 30));
    advance(0.3);
    EXPECT_TRUE(near(windowPixel(*window, 190, 201), kTint, 3));

    auto spinner = std::make_shared<UIActivityIndicatorView>(UIActivityIndicatorViewStyleGray);
    EXPECT_TRUE(spinner->isHidden());
    spinner->setCenter({300, 300});
    window->addSubview(spinner);
    spinner->startAnimating();
    EXPECT_TRUE(spinner->isAnimating());
    EXPECT_FALSE(spinner->isHidden());
    EXPECT_TRUE(hasInk({290, 290, 20, 20}, 160));
    spinner->stopAnimating();
    EXPECT_TRUE(spinner->isHidden());
}

class Recorder : public UIScrollViewDelegate {
public:
    void scrollViewDidScroll(UIScrollView&) override { ++scrolls; }
    void scrollViewWillBeginDragging(UIScrollView&) override { ++drags; }
    UIView* viewForZoomingInScrollView(UIScrollView&) override { return zoomed; }
    int scrolls = 0, drags = 0;
    UIView* zoomed = nullptr;
};

TEST_F(UIControlsTest, ScrollViewsScrollWithinTheirContentAndZoom) {
    auto scroll = std::make_shared<UIScrollView>(CGRectMake(0, 0, 200, 300));
    scroll->setContentSize({200, 1000});
    scroll->setContentInset({20, 0, 10, 0});
    Recorder recorder;
    scroll->setDelegate(&recorder);
    auto marker = std::make_shared<UIView>(CGRectMake(0, 500, 200, 50));
    marker->setBackgroundColor(UIColor(1, 0, 0, 1));
    scroll->addSubview(marker);
    window->addSubview(scroll);
    EXPECT_EQ(scroll->minimumContentOffset(), CGPointMake(0, -20));
    EXPECT_EQ(scroll->maximumContentOffset(), CGPointMake(0, 710));
    // A drag up by 100 points scrolls the content down by as much.
    SWUITestDriver::drag(scroll.get(), {0, -100});
    // The pan counts from its first step (12.5 points), which began it.
    EXPECT_NEAR(scroll->contentOffset().y, 87.5, 1e-6);
    EXPECT_EQ(recorder.drags, 1);
    EXPECT_GT(recorder.scrolls, 0);
    // The wheel stops at the ends.
    SWUITestDriver::scroll(scroll.get(), {0, 5000});
    EXPECT_EQ(scroll->contentOffset().y, 710);
    scroll->setContentOffset({0, 480});
    EXPECT_EQ(windowPixel(*window, 100, 40), (RGBA{255, 0, 0, 255}));
    scroll->setContentOffset({0, 0}, true);
    advance(0.15);
    EXPECT_GT(scroll->contentOffset().y, 0 - 1e-9);  // the model is there at once...
    auto shown = std::get<CGRect>(scroll->layer()->presentationLayer()->valueForKeyPath("bounds"));
    EXPECT_GT(shown.origin.y, 100);  // ...the screen on its way
    advance(0.3);
    scroll->scrollRectToVisible({0, 900, 10, 50}, false);
    EXPECT_EQ(scroll->contentOffset().y, 650);

    recorder.zoomed = marker.get();
    scroll->setMaximumZoomScale(3);
    scroll->setZoomScale(5);
    EXPECT_EQ(scroll->zoomScale(), 3);
    EXPECT_EQ(scroll->contentSize(), CGSizeMake(600, 3000));
    EXPECT_EQ(marker->frame(), CGRectMake(0, 0, 600, 150));
    scroll->setDelegate(nullptr);
}

TEST_F(UIControlsTest, TextFieldsEditThroughTheKeyboard) {
    auto field = std::make_shared<UITextField>(CGRectMake(20, 100, 200, 30));
    field->setBorderStyle(UITextBorderStyleRoundedRect);
    field->setPlaceholder("File types");
    field->setClearButtonMode(UITextFieldViewModeWhileEditing);
    window->addSubview(field);
    std::vector<std::string> events;
    std::vector<UIActionToken> tokens;
    for (auto [event, name] : std::vector<std::pair<unsigned, const char*>>{{UIControlEventEditingDidBegin, "begin"},
                                                                          {UIControlEventEditingChanged, "changed"},
                                                                          {UIControlEventEditingDidEnd, "end"},
                                                                          {UIControlEventEditingDidEndOnExit, "exit"}})
        tokens.push_back(field->addTarget(event, [&events, name = std::string(name)](UIControl&, UIEvent*) { events.push_back(name); }));
    std::vector<std::string> keyboard;
    std::vector<NSObserverToken> observers;
    CGRect shownFrame{};
    for (const char* name : {UIKeyboardWillShowNotification, UIKeyboardDidShowNotification, UIKeyboardWillHideNotification,
                             UIKeyboardDidHideNotification})
        observers.push_back(NSNotificationCenter::defaultCenter().addObserverForName(name, nullptr, [&, name](const NSNotification& n) {
            keyboard.push_back(name);
            if (std::string(name) == UIKeyboardWillShowNotification)
                shownFrame = SWKeyboardFrameFromUserInfo(n.userInfo(), UIKeyboardFrameEndUserInfoKey);
        }));

    EXPECT_TRUE(hasInk({28, 105, 80, 20}, 230));  // the placeholder, in light grey
    SWUITestDriver::tap("File types");
    EXPECT_TRUE(field->isFirstResponder());
    EXPECT_EQ(keyboard, std::vector<std::string>{UIKeyboardWillShowNotification});
    EXPECT_EQ(shownFrame, CGRectMake(0, 667 - 216, 375, 216));
    advance(0.3);
    EXPECT_EQ(keyboard.back(), UIKeyboardDidShowNotification);
    EXPECT_TRUE(SWKeyboardHost::isVisible());
    SWUITestDriver::typeText("jpg");
    SWUITestDriver::deleteBackward();
    SWUITestDriver::typeText("pg");
    EXPECT_EQ(field->text(), "jppg");
    SWUITestDriver::typeText("\n");
    EXPECT_EQ(events, (std::vector<std::string>{"begin", "changed", "changed", "changed", "exit"}));
    // The keys of the drawn keyboard type too: "Q" is the first key of
    // the top row.
    SWScreenInput::touch(0, UITouchPhaseBegan, {20, 667 - 216 + 30});
    SWScreenInput::touch(0, UITouchPhaseEnded, {20, 667 - 216 + 30});
    EXPECT_EQ(field->text(), "jppgq");
    field->resignFirstResponder();
    EXPECT_EQ(events.back(), "end");
    EXPECT_EQ(keyboard.back(), UIKeyboardWillHideNotification);
    advance(0.3);
    EXPECT_EQ(keyboard.back(), UIKeyboardDidHideNotification);
    EXPECT_FALSE(SWKeyboardHost::isVisible());

    // An input view and accessory view take the keyboard's place and add
    // their heights.
    auto picker = std::make_shared<UIPickerView>();
    auto bar = std::make_shared<UIToolbar>(CGRectMake(0, 0, 320, 44));
    field->setInputView(picker);
    field->setInputAccessoryView(bar);
    field->becomeFirstResponder();
    EXPECT_EQ(shownFrame, CGRectMake(0, 667 - 260, 375, 260));
    advance(0.3);
    EXPECT_EQ(picker->window(), SWKeyboardHost::keyboardWindow());
    EXPECT_EQ(picker->frame().size.width, 375);
}

class Rows : public UIPickerViewDataSource, public UIPickerViewDelegate {
public:
    long numberOfComponentsInPickerView(UIPickerView&) override { return 1; }
    long numberOfRowsInComponent(UIPickerView&, long) override { return 5; }
    std::string titleForRow(UIPickerView&, long row, long) override { return "Row " + std::to_string(row); }
    void didSelectRow(UIPickerView&, long row, long) override { selected.push_back(row); }
    std::vector<long> selected;
};

TEST_F(UIControlsTest, PickersSelectByTapDragAndWheel) {
    auto picker = std::make_shared<UIPickerView>(CGRectMake(0, 300, 375, 0));
    Rows rows;
    picker->setDataSource(&rows);
    picker->setDelegate(&rows);
    picker->selectRow(1, 0, false);
    window->addSubview(picker);
    EXPECT_EQ(picker->selectedRowInComponent(0), 1);
    EXPECT_TRUE(hasInk({150, 300 + 92, 80, 30}, 60));  // the middle row is black
    // A tap one row below the middle selects the next row.
    window->injectTouch(0, UITouchPhaseBegan, {187, 300 + 108 + 32});
    window->injectTouch(0, UITouchPhaseEnded, {187, 300 + 108 + 32});
    EXPECT_EQ(rows.selected, std::vector<long>{2});
    SWUITestDriver::drag(picker.get(), {0, 64});
    EXPECT_EQ(picker->selectedRowInComponent(0), 0);
    SWUITestDriver::scroll(picker.get(), {0, 40});
    EXPECT_EQ(picker->selectedRowInComponent(0), 1);
    picker->setDataSource(nullptr);
    picker->setDelegate(nullptr);
}

TEST_F(UIControlsTest, ToolbarsLayOutItemsAndRunTheirActions) {
    auto bar = std::make_shared<UIToolbar>(CGRectMake(0, 623, 375, 44));
    int previous = 0, done = 0;
    auto prev = std::make_shared<UIBarButtonItem>(SWBarButtonSystemItemPrevious, [&](UIBarButtonItem&) { ++previous; });
    auto space = std::make_shared<UIBarButtonItem>(UIBarButtonSystemItemFlexibleSpace);
    auto doneItem = std::make_shared<UIBarButtonItem>("DONE", UIBarButtonItemStyleDone, [&](UIBarButtonItem&) { ++done; });
    bar->setItems({prev, space, doneItem});
    window->addSubview(bar);
    bar->layoutIfNeeded();
    EXPECT_EQ(prev->view()->frame().origin.x, 16);
    EXPECT_NEAR(CGRectGetMaxX(doneItem->view()->frame()), 375 - 16, 1);
    EXPECT_TRUE(SWUITestDriver::tap("DONE"));
    EXPECT_EQ(done, 1);
    SWUITestDriver::tap(prev->view().get());
    EXPECT_EQ(previous, 1);
    doneItem->setEnabled(false);
    SWUITestDriver::tap("DONE");
    EXPECT_EQ(done, 1);
    // The bar's light background and the glyph in the tint.
    EXPECT_TRUE(near(windowPixel(*window, 200, 640), RGBA{248, 248, 248, 255}, 4));
}

TEST_F(UIControlsTest, TextViewsAnswerTextGeometry) {
    auto view = std::make_shared<UITextView>(CGRectMake(0, 0, 300, 200));
    view->setEditable(false);
    view->setFont(UIFont::systemFontOfSize(14));
    std::string text;
    for (int i = 0; i < 40; ++i) text += "line " + std::to_string(i) + "\n";
    view->setText(text);
    window->addSubview(view);
    view->layoutIfNeeded();
    CGFloat line = UIFont::systemFontOfSize(14).lineHeight();
    EXPECT_NEAR(view->contentSize().height, 41 * line + 16, 2);
    // "line 3" starts the fourth line.
    size_t third = text.find("line 3\n");
    CGRect r = view->firstRectForRange(NSMakeRange(third, 6));
    EXPECT_NEAR(r.origin.y, 8 + 3 * line, 0.5);
    EXPECT_NEAR(r.origin.x, 5, 0.5);
    EXPECT_EQ(view->closestPositionToPoint({6, r.origin.y + 2}), third);
    EXPECT_EQ(view->characterRangeAtPoint({6, r.origin.y + 2}).location, third);
    EXPECT_EQ(view->positionFromPosition(3, -4), std::nullopt);
    auto rects = view->selectionRectsForRange(NSMakeRange(third, 12));  // across a line end
    EXPECT_EQ(rects.size(), 2u);
    view->scrollRangeToVisible(NSMakeRange(text.find("line 30"), 7));
    EXPECT_GT(view->contentOffset().y, 300);
    EXPECT_TRUE(dynamic_cast<_UITextContainerView*>(view->textContainerView()));
    // The visible lines are drawn where the geometry says.
    CGRect visible = view->firstRectForRange(NSMakeRange(text.find("line 30"), 7));
    CGFloat y = visible.origin.y - view->contentOffset().y;
    EXPECT_TRUE(hasInk({6, y, 40, visible.size.height}));
    EXPECT_FALSE(hasInk({80, y, 100, visible.size.height}));
}

TEST_F(UIControlsTest, LongTextsKeepTheirGeometryAcrossLayoutBlocks) {
    // A long text is laid out in blocks of paragraphs: lines, positions and
    // drawing run on across the seams as in one layout, blank lines and
    // "\r\n" included.
    auto view = std::make_shared<UITextView>(CGRectMake(0, 0, 300, 200));
    view->setEditable(false);
    view->setFont(UIFont::systemFontOfSize(14));
    std::string text;
    const int lines = 4000;
    for (int i = 0; i < lines; ++i) text += (i % 7 == 3 ? std::string() : "row " + std::to_string(i)) + (i % 5 ? "\n" : "\r\n");
    ASSERT_GT(text.size(), 3u * 8192);
    view->setText(text);
    window->addSubview(view);
    view->layoutIfNeeded();
    const CGFloat line = UIFont::systemFontOfSize(14).lineHeight();
    EXPECT_NEAR(view->contentSize().height, (lines + 1) * line + 16, lines * 0.01);
    size_t from = 0;
    for (int i = 0; i < lines; ++i) {
        const std::string row = i % 7 == 3 ? std::string() : "row " + std::to_string(i);
        const std::string end = i % 5 ? "\n" : "\r\n";
        const size_t at = text.find(row + end, from);
        ASSERT_NE(at, std::string::npos);
        from = at + row.size() + end.size();
        const CGRect caret = view->caretRectForPosition(at);
        ASSERT_NEAR(caret.origin.y, 8 + i * line, 0.5 + i * 0.001) << i;
        if (row.empty()) continue;
        ASSERT_EQ(view->characterRangeAtPoint({6, caret.origin.y + line / 2}).location, at) << i;
        ASSERT_EQ(view->closestPositionToPoint({1000, caret.origin.y + line / 2}), at + row.size()) << i;
    }
    // A selection over many lines has one rectangle a line with text (the
    // blank ones have none), each on its line.
    const size_t first = text.find("row 501\n"), last = text.find("row 700");
    const auto rects = view->selectionRectsForRange(NSMakeRange(first, last + 7 - first));
    std::vector<CGFloat> tops;
    for (int i = 501; i <= 700; ++i)
        if (i % 7 != 3) tops.push_back(view->caretRectForPosition(text.find("row " + std::to_string(i))).origin.y);
    ASSERT_EQ(rects.size(), tops.size());
    for (size_t i = 0; i < rects.size(); ++i) EXPECT_NEAR(rects[i].origin.y, tops[i], 0.01) << i;
    // Far down, the text is drawn where the geometry says.
    const size_t far = text.find("row 3999");
    view->scrollRangeToVisible(NSMakeRange(far, 8));
    const CGRect shown = view->firstRectForRange(NSMakeRange(far, 8));
    EXPECT_TRUE(hasInk({6, shown.origin.y - view->contentOffset().y, 40, shown.size.height}));
}

TEST_F(UIControlsTest, AParagraphKeepsItsDirectionAcrossLayoutWindows) {
    // A paragraph that begins with a right-to-left word is right-to-left
    // throughout, however long it goes on in left-to-right words: every line
    // ends at the right edge, in a text view and in a label alike.
    std::string text = "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D ";  // a Hebrew word
    while (text.size() < 1200) text += "alpha beta gamma delta ";
    auto view = shownTextView(CGRectMake(0, 0, 300, 600), text);
    std::map<CGFloat, CGFloat> rightByLine;
    for (const CGRect& r : view->selectionRectsForRange(NSMakeRange(0, NSString::length(text))))
        rightByLine[std::round(r.origin.y)] = std::max(rightByLine[std::round(r.origin.y)], CGRectGetMaxX(r));
    ASSERT_GT(rightByLine.size(), 10u);
    for (const auto& [y, right] : rightByLine) EXPECT_NEAR(right, rightByLine.begin()->second, 0.5) << "line at " << y;
    view->removeFromSuperview();

    auto label = std::make_shared<UILabel>(CGRectMake(10, 0, 300, 600));
    label->setNumberOfLines(0);
    label->setFont(UIFont::systemFontOfSize(14));
    label->setText(text);
    label->setFrame(CGRectMake(10, 0, 300, label->sizeThatFits(CGSizeMake(300, 10000)).height));
    window->addSubview(label);
    window->layoutIfNeeded();
    // The rightmost ink of each line, in pixels.
    auto image = window->snapshotImage();
    const double lineHeight = UIFont::systemFontOfSize(14).lineHeight() * 2;
    std::vector<int> rights;
    for (int line = 0; (line + 1) * lineHeight <= 2 * label->frame().size.height; ++line) {
        int right = -1;
        for (int y = static_cast<int>(std::lround(line * lineHeight)); y < std::lround((line + 1) * lineHeight); ++y)
            for (int x = 2 * 10; x < 2 * 310; ++x)
                if (SWTest::pixelAt(*image, x, y).r < 128) right = std::max(right, x);
        if (right >= 0) rights.push_back(right);
    }
    ASSERT_GT(rights.size(), 10u);
    for (size_t i = 0; i < rights.size(); ++i) EXPECT_NEAR(rights[i], rights[0], 3) << "line " << i + 1;
}

TEST_F(UIControlsTest, HugeTextsOpenAsShortOnesDoAndScrollToTheirEnd) {
    // A text view opens a huge text with about the work and memory a short
    // one takes, however its lines break: it lays out what it shows, never
    // the whole text, and pango is never handed more than a window of it at
    // once (its line breaking grows with the square of what it breaks at
    // once). Scrolled to the end it shows the end at the bottom of its
    // content.
    const size_t huge = 4 * 1024 * 1024;
    std::string words;
    while (words.size() < huge) words += "ab ";
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"a short text", "one line\ntwo lines\n"},
        {"line breaks", std::string(huge, '\n')},
        {"one word", std::string(huge, 'x')},
        {"one line of words", words},
        {"line breaks between two digits", "3" + std::string(huge, '\n') + "1"},
    };
    // What a screenful may cost, far below the huge texts (a short text is
    // laid out whole, in one layout).
    constexpr uint64_t kOpeningBytes = 64 * 1024;
    constexpr size_t kWindowBytes = 8 * 1024;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string text = c.text + "END";
        const long peak = SWTest::peakResidentBytes();
        NSStringDrawing::takeTextLayoutWork();
        auto view = shownTextView(CGRectMake(0, 0, 300, 400), text);
        EXPECT_TRUE(hasInk({0, 0, 300, 30}) || c.text[0] == '\n');
        const NSStringDrawing::SWTextLayoutWork work = NSStringDrawing::takeTextLayoutWork();
        EXPECT_LE(work.bytes, kOpeningBytes) << "laid out to open";
        EXPECT_LE(work.longest, kWindowBytes) << "laid out at once";
        EXPECT_LT(SWTest::peakResidentBytes() - peak, 256L << 20);

        // To the end, as a finger would take it: the content's size grows
        // exact as the text is laid out.
        for (int i = 0; i < 4; ++i) {
            view->setContentOffset({0, std::max<CGFloat>(0, view->contentSize().height - 400)});
            window->snapshotImage();
            view->layoutIfNeeded();
        }
        const size_t end = NSString::length(text);
        const CGRect last = view->firstRectForRange(NSMakeRange(end - 3, 3));
        EXPECT_NEAR(CGRectGetMaxY(last), view->contentSize().height - 8, 1);
        EXPECT_TRUE(hasInk({last.origin.x, last.origin.y - view->contentOffset().y, last.size.width, last.size.height}));
        view->removeFromSuperview();
    }
}

TEST_F(UIControlsTest, SearchBarsAndVisualEffects) {
    auto bar = std::make_shared<UISearchBar>(CGRectMake(0, 64, 375, 44));
    struct Delegate : UISearchBarDelegate {
        void textDidChange(UISearchBar&, const std::string& text) override { texts.push_back(text); }
        void searchBarSearchButtonClicked(UISearchBar&) override { ++searches; }
        std::vector<std::string> texts;
        int searches = 0;
    } delegate;
    bar->setDelegate(&delegate);
    window->addSubview(bar);
    EXPECT_TRUE(near(windowPixel(*window, 2, 70), RGBA{201, 201, 206, 255}, 2));
    SWUITestDriver::tap("Search");
    SWUITestDriver::typeText("a");
    SWUITestDriver::typeText("b");
    SWUITestDriver::typeText("\n");
    EXPECT_EQ(delegate.texts, (std::vector<std::string>{"a", "ab"}));
    EXPECT_EQ(delegate.searches, 1);
    bar->setSearchBarStyle(UISearchBarStyleMinimal);
    EXPECT_EQ(windowPixel(*window, 2, 70), kWhite);
    // The minimal field is translucent: light grey on white, dark grey on a
    // dark ground (where a theme's white text must still read).
    RGBA onWhite = windowPixel(*window, 300, 86);
    EXPECT_TRUE(near(onWhite, RGBA{228, 228, 228, 255}, 3)) << onWhite;
    window->setBackgroundColor(UIColor(0.125, 1));
    RGBA onDark = windowPixel(*window, 300, 86);
    EXPECT_TRUE(near(onDark, RGBA{58, 58, 58, 255}, 3)) << onDark;
    window->setBackgroundColor(UIColor::whiteColor());
    bar->setDelegate(nullptr);

    EXPECT_TRUE(UIVisualEffectView::isAvailable());
    UIVisualEffectView::setAvailableForTesting(false);
    EXPECT_FALSE(UIVisualEffectView::isAvailable());
    UIVisualEffectView::setAvailableForTesting(std::nullopt);
    auto blur = std::make_shared<UIVisualEffectView>(UIBlurEffect::effectWithStyle(UIBlurEffectStyleDark));
    blur->setFrame({0, 300, 100, 100});
    window->addSubview(blur);
    RGBA dark = windowPixel(*window, 50, 350);
    EXPECT_LT(dark.r, 100);
    blur->setEffect(std::nullopt);
    EXPECT_EQ(windowPixel(*window, 50, 350), kWhite);
}

}  // namespace
