// The keyboard's host: it follows the first responder, brings the keyboard's
// window up and down along the interface's bottom edge and posts the
// keyboard's notifications.
#include "UIKit/SWKeyboardHost.h"
#include "UIKit/SWKeyboardHost+Internal.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Foundation/NSFoundationVersion.h"
#include "Foundation/NSNotificationCenter.h"
#include "UIKit/SWInterfaceMetrics.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIKeyInput.h"
#include "UIKit/UIPickerView.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UIScrollView.h"
#include "UIKit/UITableViewCell.h"
#include "UIKit/UITraitCollection.h"
#include "UIKit/UIWindow.h"

CGRect SWKeyboardFrameFromUserInfo(const PlistValue::Dictionary& userInfo, const char* key) {
    auto it = userInfo.find(key);
    if (it == userInfo.end() || !it->second.isArray() || it->second.arrayValue().size() != 4) return CGRectZero;
    const auto& a = it->second.arrayValue();
    auto number = [](const PlistValue& v) { return v.isReal() ? v.realValue() : v.isInteger() ? static_cast<double>(v.integerValue()) : 0.0; };
    return CGRectMake(number(a[0]), number(a[1]), number(a[2]), number(a[3]));
}

namespace {

// On the phones with the sensor housing in portrait the keys' last row
// stands above a strip holding the globe and dictation.
bool keysStandOnAStrip() {
    return SWInterfaceMetrics::screenSafeAreaInsets().bottom > 0 && !SWInterfaceMetrics::isLandscapePhone();
}

constexpr double kSlideDuration = 0.25;
constexpr int kKeyboardCurve = 7;

// An input view's dark ground hides what lies behind, as the keyboard's
// blurred one does.
const UIColor kDarkInputViewGround(0.08, 0.08, 0.08, 1);

PlistValue rectValue(CGRect r) {
    return PlistValue(PlistValue::Array{r.origin.x, r.origin.y, r.size.width, r.size.height});
}

// A window over the whole screen that takes touches only on the keyboard.
class SWKeyboardWindow : public UIWindow {
public:
    using UIWindow::UIWindow;
    UIView* hitTest(CGPoint point, UIEvent* event) override {
        UIView* hit = UIWindow::hitTest(point, event);
        return hit == this ? nullptr : hit;
    }
};

struct Keyboard {
    std::shared_ptr<SWKeyboardWindow> window;
    std::shared_ptr<UIView> container;
    std::shared_ptr<UIView> keys;
    std::shared_ptr<UIView> ground;  // behind the input view
    bool visible = false;
    CGRect frame{};           // screen coordinates
    CGRect interfaceFrame{};  // the same in the interface's coordinates
    NSObserverToken rotation;
};

Keyboard& keyboard() {
    static auto* k = new Keyboard();
    return *k;
}

void post(const char* name, CGRect begin, CGRect end) {
    NSNotificationCenter::defaultCenter().postNotificationName(
        name, &UIApplication::sharedApplication(),
        {{UIKeyboardFrameBeginUserInfoKey, rectValue(begin)},
         {UIKeyboardFrameEndUserInfoKey, rectValue(end)},
         {UIKeyboardAnimationDurationUserInfoKey, kSlideDuration},
         {UIKeyboardAnimationCurveUserInfoKey, kKeyboardCurve}});
}

// Where the interface stands on the screen. From iOS 8 the screen's bounds
// turn with the interface; below, windows stay upright and the interface is
// turned within them, the keyboard with it, so that it always comes up from
// the interface's bottom edge while its frames stay in screen coordinates.
struct Placement {
    CGRect screen;
    // The interface's turn within the screen, in quarter turns (exact).
    CGFloat cosine = 1, sine = 0;
    CGSize interface;

    CGPoint toScreen(CGPoint p) const {
        CGFloat dx = p.x - interface.width / 2, dy = p.y - interface.height / 2;
        return {CGRectGetMidX(screen) + dx * cosine - dy * sine, CGRectGetMidY(screen) + dx * sine + dy * cosine};
    }
    CGRect toScreen(CGRect r) const {
        CGPoint a = toScreen(r.origin), b = toScreen(CGPoint{CGRectGetMaxX(r), CGRectGetMaxY(r)});
        return CGRectMake(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
    }
    // Lays the view over the interface rectangle, turned with the interface.
    void place(UIView& view, CGRect r) const {
        view.setTransform(CGAffineTransformMake(cosine, sine, -sine, cosine, 0, 0));
        view.setBounds(CGRectMake(0, 0, r.size.width, r.size.height));
        view.setCenter(toScreen(CGPoint{CGRectGetMidX(r), CGRectGetMidY(r)}));
    }
};

Placement currentPlacement() {
    Placement p;
    p.screen = UIScreen::mainScreen().bounds();
    p.interface = p.screen.size;
    if (NSFoundationVersionNumber() >= kSWFoundationVersion_iOS_8_0) return p;
    switch (UIApplication::sharedApplication().statusBarOrientation()) {
        case UIInterfaceOrientationPortraitUpsideDown: p.cosine = -1; break;
        case UIInterfaceOrientationLandscapeRight: p.cosine = 0, p.sine = 1; break;
        case UIInterfaceOrientationLandscapeLeft: p.cosine = 0, p.sine = -1; break;
        default: break;
    }
    if (p.cosine == 0) p.interface = CGSizeMake(p.screen.size.height, p.screen.size.width);
    return p;
}

// The scroll view the first responder lies in shows it above the keyboard
// (in a table, its whole row), once the screen has made room for the
// keyboard, moving as the keyboard slides in.
void revealAboveKeyboard(UIResponder& responder, CGRect keyboardOnScreen) {
    auto* view = dynamic_cast<UIView*>(&responder);
    if (!view || !view->window()) return;
    UIView* shown = view;
    for (UIView* v = view->superview(); v; v = v->superview()) {
        if (dynamic_cast<UITableViewCell*>(v)) {
            shown = v;
            continue;
        }
        auto* scroll = dynamic_cast<UIScrollView*>(v);
        if (!scroll || !scroll->isScrollEnabled()) continue;
        CGRect keyboard = scroll->convertRectFromView(keyboardOnScreen, nullptr);
        CGRect rect = scroll->convertRectFromView(shown->bounds(), shown);
        auto keep = scroll->sharedView();
        scroll->scrollRectToVisibleAbove(rect, keyboard.origin.y, true);
        return;
    }
}

void show(UIResponder& responder) {
    Keyboard& k = keyboard();
    Placement placement = currentPlacement();
    CGRect screen = placement.screen;
    if (!k.window) {
        k.window = std::make_shared<SWKeyboardWindow>(screen);
        k.window->setWindowLevel(10000000);
        k.container = std::make_shared<UIView>();
        k.ground = std::make_shared<UIView>();
        k.ground->setBackgroundColor(kKeyboardGround);
        k.window->addSubview(k.container);
        k.keys = std::make_shared<SWKeyboardView>();
    }
    k.window->setFrame(screen);
    for (auto& v : std::vector<std::shared_ptr<UIView>>(k.container->subviews())) v->removeFromSuperview();
    std::shared_ptr<UIView> input = responder.inputView();
    // On the phones with the sensor housing the keyboard reaches over the
    // bottom safe area, its keys kept out of it (and out of the sides in
    // landscape); an input view stands above it on the keyboard's ground.
    const UIEdgeInsets safe = SWInterfaceMetrics::screenSafeAreaInsets();
    CGFloat pad = safe.bottom;
    if (!input) {
        input = k.keys;
        auto& keys = static_cast<SWKeyboardView&>(*k.keys);
        keys.reset(responder);
        // In portrait the last row is raised over a strip that holds the
        // globe and dictation.
        const bool strip = keysStandOnAStrip();
        const CGFloat below = SWKeyboardHost::drawnKeyboardHeight() - SWInterfaceMetrics::keyboardHeight();
        keys.setMargins({0, safe.left, below, safe.right}, strip);
        pad = 0;
        // The device's drawn keyboard is lower on a phone in landscape.
        input->setFrame(CGRectMake(0, 0, placement.interface.width, SWKeyboardHost::drawnKeyboardHeight()));
        k.ground->setBackgroundColor(static_cast<SWKeyboardView&>(*k.keys).isDark() ? UIColor::clearColor() : kKeyboardGround);
    } else {
        // An input view takes the responder's interface style, on the dark
        // keyboard's ground when that is dark.
        auto* view = dynamic_cast<UIView*>(&responder);
        UIUserInterfaceStyle style = view ? view->traitCollection().userInterfaceStyle : UIUserInterfaceStyleUnspecified;
        if (UIView::respondsToSetOverrideUserInterfaceStyle()) k.window->setOverrideUserInterfaceStyle(style);
        k.ground->setBackgroundColor(style == UIUserInterfaceStyleDark ? kDarkInputViewGround : kKeyboardGround);
        input->setNeedsDisplay();
        // A picker in the keyboard's place takes its height.
        if (dynamic_cast<UIPickerView*>(input.get())) {
            CGRect frame = input->frame();
            frame.size.height = SWInterfaceMetrics::inputViewHeight();
            input->setFrame(frame);
        }
    }
    std::shared_ptr<UIView> accessory = responder.inputAccessoryView();
    CGFloat inputHeight = input->frame().size.height > 0 ? input->frame().size.height : kSWKeyboardHeight;
    CGFloat accessoryHeight = accessory ? accessory->frame().size.height : 0;
    CGFloat height = inputHeight + accessoryHeight + pad;
    CGSize interface = placement.interface;
    // In the interface's coordinates: up along its bottom edge, and just
    // below it.
    CGRect shown = CGRectMake(0, interface.height - height, interface.width, height);
    CGRect below = CGRectOffset(shown, 0, height);
    CGRect end = placement.toScreen(shown);
    CGRect begin = k.visible ? k.frame : placement.toScreen(below);
    CGPoint from = k.visible ? k.container->center() : placement.toScreen(CGPoint{CGRectGetMidX(below), CGRectGetMidY(below)});
    UIView::performWithoutAnimation([&] {
        // Turned and sized at once (a turn while up); only the slide is
        // animated.
        placement.place(*k.container, shown);
        k.container->setCenter(from);
        if (accessory) {
            accessory->setFrame(CGRectMake(0, 0, interface.width, accessoryHeight));
            k.container->addSubview(accessory);
        }
        input->setFrame(CGRectMake(0, accessoryHeight, interface.width, inputHeight));
        k.ground->setFrame(CGRectMake(0, accessoryHeight, interface.width, inputHeight + pad));
        k.container->addSubview(k.ground);
        k.container->addSubview(input);
        k.window->setHidden(false);
    });
    k.visible = true;
    k.frame = end;
    k.interfaceFrame = shown;
    post(UIKeyboardWillShowNotification, begin, end);
    revealAboveKeyboard(responder, end);
    CGPoint to = placement.toScreen(CGPoint{CGRectGetMidX(shown), CGRectGetMidY(shown)});
    UIView::animateWithDuration(kSlideDuration, 0, 0, [&] { k.container->setCenter(to); },
                                [begin, end](bool) {
                                    if (keyboard().visible) post(UIKeyboardDidShowNotification, begin, end);
                                });
}

void hide() {
    Keyboard& k = keyboard();
    if (!k.visible) return;
    Placement placement = currentPlacement();
    CGRect begin = k.frame;
    CGRect below = CGRectOffset(k.interfaceFrame, 0, k.interfaceFrame.size.height);
    CGRect end = placement.toScreen(below);
    k.visible = false;
    k.frame = CGRectZero;
    post(UIKeyboardWillHideNotification, begin, end);
    CGPoint to = placement.toScreen(CGPoint{CGRectGetMidX(below), CGRectGetMidY(below)});
    UIView::animateWithDuration(kSlideDuration, 0, 0, [&] { k.container->setCenter(to); },
                                [begin, end](bool) {
                                    Keyboard& k = keyboard();
                                    if (k.visible) return;  // shown again meanwhile
                                    k.window->setHidden(true);
                                    for (auto& v : std::vector<std::shared_ptr<UIView>>(k.container->subviews()))
                                        v->removeFromSuperview();
                                    post(UIKeyboardDidHideNotification, begin, end);
                                });
}

void firstResponderChanged(UIResponder*, UIResponder* current) {
    if (current && (current->isTextInput() || current->inputView())) {
        show(*current);
    } else {
        hide();
    }
}

}  // namespace

namespace SWKeyboardHost {

double drawnKeyboardHeight() {
    const CGFloat bottom = SWInterfaceMetrics::screenSafeAreaInsets().bottom;
    return SWInterfaceMetrics::keyboardHeight() + (keysStandOnAStrip() ? kSWKeyboardStripHeight : bottom);
}

std::vector<SWKeyboardKey> visibleKeys() {
    Keyboard& k = keyboard();
    std::vector<SWKeyboardKey> list;
    if (!k.visible || !k.keys || !k.keys->window()) return list;
    for (auto key : static_cast<SWKeyboardView&>(*k.keys).keys()) {
        CGRect r = k.keys->convertRectToView(key.frame, nullptr);
        key.frame = r;
        list.push_back(std::move(key));
    }
    return list;
}

SWKeyboardPlane plane() { return keyboard().keys ? static_cast<SWKeyboardView&>(*keyboard().keys).plane() : SWKeyboardPlaneLetters; }

bool isShifted() { return keyboard().keys && static_cast<SWKeyboardView&>(*keyboard().keys).isShifted(); }

bool isCapsLocked() { return keyboard().keys && static_cast<SWKeyboardView&>(*keyboard().keys).isCapsLocked(); }

SWKeyboardKey pressedKey() {
    Keyboard& k = keyboard();
    if (!k.visible || !k.keys || !k.keys->window()) return {};
    SWKeyboardKey key = static_cast<SWKeyboardView&>(*k.keys).pressedKey();
    if (!key.title.empty()) key.frame = k.keys->convertRectToView(key.frame, nullptr);
    return key;
}

bool isDark() { return keyboard().keys && static_cast<SWKeyboardView&>(*keyboard().keys).isDark(); }

void install() {
    UIResponder::setFirstResponderListener(firstResponderChanged);
    // A turn while the keyboard is up shows it again at the new width.
    keyboard().rotation = NSNotificationCenter::defaultCenter().addObserverForName(
        UIApplicationDidChangeStatusBarOrientationNotification, nullptr, [](const NSNotification&) {
            auto responder = UIResponder::currentFirstResponder();
            if (keyboard().visible && responder) show(*responder);
        });
}

bool isVisible() { return keyboard().visible; }

CGRect keyboardFrame() { return keyboard().frame; }

UIWindow* keyboardWindow() { return keyboard().visible ? keyboard().window.get() : nullptr; }

}  // namespace SWKeyboardHost
