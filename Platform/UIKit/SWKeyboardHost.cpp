#include "UIKit/SWKeyboardHost.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Foundation/NSFoundationVersion.h"
#include "Foundation/NSNotificationCenter.h"
#include "UIKit/NSStringDrawing.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIBezierPath.h"
#include "UIKit/UIKeyInput.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UITouch.h"
#include "UIKit/UIWindow.h"

CGRect SWKeyboardFrameFromUserInfo(const PlistValue::Dictionary& userInfo, const char* key) {
    auto it = userInfo.find(key);
    if (it == userInfo.end() || !it->second.isArray() || it->second.arrayValue().size() != 4) return CGRectZero;
    const auto& a = it->second.arrayValue();
    auto number = [](const PlistValue& v) { return v.isReal() ? v.realValue() : v.isInteger() ? static_cast<double>(v.integerValue()) : 0.0; };
    return CGRectMake(number(a[0]), number(a[1]), number(a[2]), number(a[3]));
}

namespace {

constexpr double kSlideDuration = 0.25;
constexpr int kKeyboardCurve = 7;

// The keyboard's ground, also laid behind input views of their own (a
// picker draws none); an accessory view keeps what is behind it.
const UIColor kKeyboardGround(209 / 255.0, 213 / 255.0, 219 / 255.0, 1);

PlistValue rectValue(CGRect r) {
    return PlistValue(PlistValue::Array{r.origin.x, r.origin.y, r.size.width, r.size.height});
}

// The drawn keys: three rows of letters and a space bar; a tap types the
// letter into the first responder.
class SWKeyboardView : public UIView {
public:
    SWKeyboardView() : UIView(CGRectMake(0, 0, 320, kSWKeyboardHeight)) {
        setBackgroundColor(kKeyboardGround);
        setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
    }

    void drawRect(CGRect) override {
        NSStringDrawing::SWTextStyle style;
        style.font = UIFont::systemFontOfSize(20);
        style.alignment = NSTextAlignmentCenter;
        style.numberOfLines = 1;
        for (const auto& key : keys()) {
            UIColor(0.53, 0.54, 0.56, 1).setFill();
            UIBezierPath::bezierPathWithRoundedRect(CGRectOffset(key.rect, 0, 1), 5).fill();
            UIColor::whiteColor().setFill();
            UIBezierPath::bezierPathWithRoundedRect(key.rect, 5).fill();
            std::string label = key.text == " " ? "space" : key.text;
            if (label.size() > 1) style.font = UIFont::systemFontOfSize(15);
            CGFloat h = style.font.lineHeight();
            NSStringDrawing::drawText(label, CGRectMake(key.rect.origin.x, CGRectGetMidY(key.rect) - h / 2, key.rect.size.width, h),
                                      style, UIColor::blackColor());
            style.font = UIFont::systemFontOfSize(20);
        }
    }

    void touchesEnded(const std::set<UITouch*>& touches, UIEvent*) override {
        CGPoint p = (*touches.begin())->locationInView(this);
        for (const auto& key : keys()) {
            if (!CGRectContainsPoint(key.rect, p)) continue;
            auto responder = UIResponder::currentFirstResponder();
            if (auto* input = dynamic_cast<UIKeyInput*>(responder.get())) {
                std::string text = key.text;
                if (text.size() == 1 && text != " ") text[0] = static_cast<char>(std::tolower(text[0]));
                input->insertText(text);
            }
            return;
        }
    }

private:
    struct Key {
        std::string text;
        CGRect rect;
    };
    std::vector<Key> keys() const {
        static const char* rows[] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
        std::vector<Key> list;
        CGFloat w = bounds().size.width;
        CGFloat keyWidth = (w - 6) / 10 - 6, keyHeight = 42, gap = 6;
        for (int r = 0; r < 3; ++r) {
            std::string row = rows[r];
            CGFloat total = row.size() * (keyWidth + gap) - gap;
            CGFloat x = (w - total) / 2;
            for (char c : row) {
                list.push_back({std::string(1, c), CGRectMake(x, 10 + r * (keyHeight + 12), keyWidth, keyHeight)});
                x += keyWidth + gap;
            }
        }
        list.push_back({" ", CGRectMake(w * 0.25, 10 + 3 * (keyHeight + 12), w * 0.5, keyHeight)});
        return list;
    }
};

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
    if (!input) input = k.keys;
    std::shared_ptr<UIView> accessory = responder.inputAccessoryView();
    CGFloat inputHeight = input->frame().size.height > 0 ? input->frame().size.height : kSWKeyboardHeight;
    CGFloat accessoryHeight = accessory ? accessory->frame().size.height : 0;
    CGFloat height = inputHeight + accessoryHeight;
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
        k.ground->setFrame(input->frame());
        k.container->addSubview(k.ground);
        k.container->addSubview(input);
        k.window->setHidden(false);
    });
    k.visible = true;
    k.frame = end;
    k.interfaceFrame = shown;
    post(UIKeyboardWillShowNotification, begin, end);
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
