// The gallery's pages of the system's small views (blur, transparent bars,
// bar-button helpers, zoomable image, keyboard listener and the
// compatibility categories), each in a light and a dark colour scheme.
#include <algorithm>
#include <cstdio>
#include <string>

#include "View/Theming/UIColor+SWColorScheme.h"
#include "Categories/UIImage+Tools.h"
#include "Categories/UILabel+SWCompatibility.h"
#include "Categories/UISegmentedControl+SWCompatibility.h"
#include "GalleryPages.h"
#include "UIKit/UILabel.h"
#include "UIKit/UITextField.h"
#include "View/SWBarButtonItemContainer.h"
#include "View/SWBarButtonSystemItemView.h"
#include "View/SWKeyboardListener.h"
#include "View/SWTransparentToolbar.h"
#include "View/SWVisualEffectView.h"
#include "View/SWZoomableImageView.h"

namespace {

constexpr CGFloat kWidth = 375, kHeight = 667;

// The light scheme is the built-in one; the dark one is what a dark theme
// gives.
std::shared_ptr<SWColorScheme> scheme(bool dark) {
    // An untouched scheme serves as the light one; only the dark one overrides the colours.
    auto s = std::make_shared<SWColorScheme>();
    if (dark) {
        s->applyGeneralUserInterfaceStyle(0);
        s->applyBarStyle(0);
        s->setTableBackgroundColor(UIColor(0.08, 1));
        s->setTableCellBackgroundColor(UIColor(0.16, 1));
        s->setGeneralTextColor(UIColor::whiteColor());
        s->setGeneralInactiveColor(UIColor(0.6, 1));
        s->setGeneralTintColor(UIColor(1, 0.62, 0.04, 1));
    }
    return s;
}

std::shared_ptr<UIView> page(const std::string& title, bool dark) {
    // Installs the scheme globally; every later colour lookup (captions, glyph colours, text
    // colours) reads it, so page must be called before the other helpers, and the last page built
    // leaves its scheme in place.
    UIColorSWColorScheme::setSW_colorScheme(scheme(dark));
    auto view = std::make_shared<UIView>(CGRectMake(0, 0, kWidth, kHeight));
    view->setBackgroundColor(UIColorSWColorScheme::tableBackgroundColor());
    view->setTintColor(UIColorSWColorScheme::generalTintColor());
    auto heading = std::make_shared<UILabel>(CGRectMake(16, 24, kWidth - 32, 30));
    heading->setText(title + (dark ? " (dark)" : " (light)"));
    heading->setFont(UIFont::boldSystemFontOfSize(22));
    heading->setTextColor(UIColorSWColorScheme::generalTextColor());
    view->addSubview(heading);
    return view;
}

// Takes the inactive colour of whichever scheme is installed at the time of the call.
void caption(UIView& page, CGRect frame, const std::string& text) {
    auto label = std::make_shared<UILabel>(frame);
    label->setText(text);
    label->setFont(UIFont::systemFontOfSize(13));
    label->setTextColor(UIColorSWColorScheme::generalInactiveColor());
    page.addSubview(label);
}

// Coloured stripes with a dark word across them: something to blur and to
// see through bars.
std::shared_ptr<UIView> stripes(CGRect frame) {
    auto view = std::make_shared<UIView>(frame);
    const UIColor colours[] = {UIColor(0.95, 0.3, 0.25, 1), UIColor(1, 0.75, 0.1, 1), UIColor(0.3, 0.8, 0.4, 1),
                               UIColor(0.2, 0.55, 0.95, 1), UIColor(0.6, 0.35, 0.85, 1)};
    // Five equal stripes across the frame; for the 170-wide blur samples each stripe is 34 wide.
    CGFloat w = frame.size.width / 5;
    for (int i = 0; i < 5; ++i) {
        auto stripe = std::make_shared<UIView>(CGRectMake(i * w, 0, w, frame.size.height));
        stripe->setBackgroundColor(colours[i]);
        view->addSubview(stripe);
    }
    auto word = std::make_shared<UILabel>(CGRectMake(0, 0, frame.size.width, frame.size.height));
    word->setText("Sweepora");
    // The word is capped at 40 points, or at width/7 if that is smaller: 170/7 ≈ 24.3 points for
    // the blur samples, while 343/7 = 49 is capped to 40.
    word->setFont(UIFont::boldSystemFontOfSize(std::min<CGFloat>(40, frame.size.width / 7)));
    word->setTextAlignment(NSTextAlignmentCenter);
    word->setTextColor(UIColor(0.1, 1));
    view->addSubview(word);
    return view;
}

std::shared_ptr<UIBarButtonItem> titled(const char* title) {
    return std::make_shared<UIBarButtonItem>(title, UIBarButtonItemStylePlain);
}

std::shared_ptr<UIView> smallViews(bool dark) {
    auto p = page("Small views", dark);
    long style = dark ? 2 : 1;

    // Blur over stripes, with the visual-effect view and without it.
    caption(*p, CGRectMake(16, 62, 170, 18), "blur (iOS 8 on)");
    caption(*p, CGRectMake(196, 62, 170, 18), "no blur: overlay only");
    p->addSubview(stripes(CGRectMake(16, 82, 170, 110)));
    p->addSubview(stripes(CGRectMake(189, 82, 170, 110)));
    auto blurred = std::make_shared<SWVisualEffectView>(style);
    blurred->setFrame(CGRectMake(16, 82, 170, 110));
    p->addSubview(blurred);
    // Availability is forced off only while the second view is built, then reset to nullopt, so
    // this view is built as on a system without the effect while the views after it see the real
    // availability.
    UIVisualEffectView::setAvailableForTesting(false);
    auto overlay = std::make_shared<SWVisualEffectView>(style);
    UIVisualEffectView::setAvailableForTesting(std::nullopt);
    overlay->setFrame(CGRectMake(189, 82, 170, 110));
    p->addSubview(overlay);

    // A plain toolbar and a transparent one over stripes.
    caption(*p, CGRectMake(16, 202, 343, 18), "toolbar / transparent toolbar");
    p->addSubview(stripes(CGRectMake(16, 222, 343, 96)));
    // The plain bar at 226 and the transparent one at 272 both sit over the stripes, which run
    // from 222 to 318.
    auto plain = std::make_shared<UIToolbar>(CGRectMake(16, 226, 343, 44));
    plain->setBarStyle(dark ? UIBarStyleBlack : UIBarStyleDefault);
    plain->setItems({titled("Edit"), std::make_shared<UIBarButtonItem>(UIBarButtonSystemItemFlexibleSpace),
                     std::make_shared<UIBarButtonItem>(UIBarButtonSystemItemAdd)});
    p->addSubview(plain);
    auto transparent = std::make_shared<SWTransparentToolbar>(CGRectMake(16, 272, 343, 44));
    transparent->setItems({titled("Edit"), std::make_shared<UIBarButtonItem>(UIBarButtonSystemItemFlexibleSpace),
                           std::make_shared<UIBarButtonItem>(UIBarButtonSystemItemAdd)});
    p->addSubview(transparent);

    // The bar-button helpers: a container of two items, system glyphs in
    // the scheme's tint and warning colours.
    caption(*p, CGRectMake(16, 326, 343, 18), "item container, system item views");
    auto container = std::make_shared<SWBarButtonItemContainer>(
        CGRectMake(0, 0, 130, 44), std::vector<std::shared_ptr<UIBarButtonItem>>{
                                       titled("Select"), std::make_shared<UIBarButtonItem>(UIBarButtonSystemItemTrash)});
    // The container's custom view, not the item itself, is placed on the page.
    auto containerView = container->customView();
    containerView->setFrame(CGRectMake(16, 346, 130, 44));
    p->addSubview(containerView);
    const std::pair<UIBarButtonSystemItem, UIColor> glyphs[] = {
        {UIBarButtonSystemItemRefresh, UIColorSWColorScheme::generalTintColor()},
        {SWBarButtonSystemItemPrevious, UIColorSWColorScheme::generalTintColor()},
        {SWBarButtonSystemItemNext, UIColorSWColorScheme::generalInactiveColor()},
        {UIBarButtonSystemItemTrash, UIColorSWColorScheme::generalErrorColor()},
    };
    // The glyphs start at x 170 and step by 46, giving 170, 216, 262 and 308, each 44 wide with 2
    // points between them; the last ends at 352.
    CGFloat x = 170;
    for (const auto& [item, colour] : glyphs) {
        auto glyph = std::make_shared<SWBarButtonSystemItemView>(CGRectMake(x, 346, 44, 44), item);
        glyph->setGlyphColor(colour);
        p->addSubview(glyph);
        x += 46;
    }
    // The page shows the container's toolbar; the item itself is kept for
    // as long as the gallery runs, as a bar would keep it.
    static std::vector<std::shared_ptr<UIBarButtonItem>> containers;
    containers.push_back(container);

    // The compatibility categories: a segmented control and a label shrunk
    // no further than 11 points.
    caption(*p, CGRectMake(16, 400, 343, 18), "segmented control, minimum font size 11");
    auto segments = UISegmentedControlSWCompatibility::SWControlWithItems({"Light", "Dark"});
    segments->setFrame(CGRectMake(16, 420, 150, 29));
    segments->setSelectedSegmentIndex(dark ? 1 : 0);
    p->addSubview(segments);
    auto shrinking = std::make_shared<UILabel>(CGRectMake(180, 420, 179, 29));
    shrinking->setText("A text that shrinks to fit, then is cut");
    shrinking->setFont(UIFont::systemFontOfSize(17));
    shrinking->setTextColor(UIColorSWColorScheme::generalTextColor());
    shrinking->setAdjustsFontSizeToFitWidth(true);
    // The label's text can shrink from 17 points down to 11 points before it is cut.
    UILabelSWCompatibility::setSWMinimumFontSize(*shrinking, 11);
    p->addSubview(shrinking);

    // The zoomable image view at 1.5, and at 1 with a small image centred.
    caption(*p, CGRectMake(16, 460, 343, 18), "zoomable image view: zoomed, centred");
    // A 120×80 image: the first view shows it zoomed to 1.5, the second at its default scale,
    // centred inside the 170×160 frame.
    auto picture = UIImageTools::imageWithSize({120, 80}, UIColor(0.2, 0.55, 0.95, 1));
    auto zoomed = std::make_shared<SWZoomableImageView>(CGRectMake(16, 482, 170, 160));
    zoomed->setBackgroundColor(UIColorSWColorScheme::tableCellBackgroundColor());
    zoomed->setImage(picture);
    zoomed->setZoomScale(1.5);
    p->addSubview(zoomed);
    auto centred = std::make_shared<SWZoomableImageView>(CGRectMake(189, 482, 170, 160));
    centred->setBackgroundColor(UIColorSWColorScheme::tableCellBackgroundColor());
    centred->setImage(picture);
    p->addSubview(centred);
    return p;
}

// What the keyboard listener knows, as it changes, and a bar kept above
// the keyboard by it, as screens keep their content.
class KeyboardStatePanel : public UIView {
public:
    // The state label sits at y 130, below the page's text field (80 to 114), and the bar starts
    // at the bottom edge.
    explicit KeyboardStatePanel(CGRect frame) : UIView(frame) {
        state_ = std::make_shared<UILabel>(CGRectMake(16, 130, frame.size.width - 32, 44));
        state_->setNumberOfLines(2);
        state_->setFont(UIFont::systemFontOfSize(15));
        state_->setTextColor(UIColorSWColorScheme::generalTextColor());
        addSubview(state_);
        bar_ = std::make_shared<SWTransparentToolbar>(CGRectMake(0, frame.size.height - 44, frame.size.width, 44));
        bar_->setItems({std::make_shared<UIBarButtonItem>(SWBarButtonSystemItemPrevious),
                        std::make_shared<UIBarButtonItem>(SWBarButtonSystemItemNext),
                        std::make_shared<UIBarButtonItem>(UIBarButtonSystemItemFlexibleSpace), titled("Done")});
        addSubview(bar_);
        // Drawn once at construction so the panel shows the current state before any notification
        // arrives.
        show();
        // The block captures this, and the token is kept in token_ for as long as the panel lives.
        token_ = NSNotificationCenter::defaultCenter().addObserverForName(
            SWKeyboardStateNotification, nullptr, [this](const NSNotification&) { show(); });
    }

private:
    // Writes the keyboard state into the label and moves the bar to just above the keyboard. For
    // example, if the keyboard's top converts to 451 in this view, the bar goes to 407; when the
    // keyboard is down, the bar goes to 667 − 44 = 623.
    void show() {
        auto& listener = SWKeyboardListener::sharedInstance();
        CGRect f = listener.keyboardFrame();
        char text[160];
        std::snprintf(text, sizeof text, "keyboard %s\nframe %g, %g, %g x %g", listener.keyboardVisible() ? "up" : "down",
                      f.origin.x, f.origin.y, f.size.width, f.size.height);
        state_->setText(text);
        CGFloat bottom = bounds().size.height;
        // The keyboard frame is given in screen terms, so it is converted into this view's space
        // before its top is used.
        if (listener.keyboardVisible()) bottom = convertRectFromView(f, nullptr).origin.y;
        bar_->setFrame(CGRectMake(0, bottom - 44, bounds().size.width, 44));
    }
    std::shared_ptr<UILabel> state_;
    std::shared_ptr<SWTransparentToolbar> bar_;
    NSObserverToken token_;
};

std::shared_ptr<UIView> keyboardListener(bool dark) {
    auto p = page("Keyboard listener", dark);
    auto field = std::make_shared<UITextField>(CGRectMake(16, 80, 343, 34));
    field->setBorderStyle(UITextBorderStyleRoundedRect);
    field->setPlaceholder("Type here");
    // Tag 1 is how this page's prepare step finds the field.
    field->setTag(1);
    p->addSubview(field);
    auto panel = std::make_shared<KeyboardStatePanel>(CGRectMake(0, 0, kWidth, kHeight));
    // The panel covers the whole page, so it goes in at index 0, behind the heading and the field,
    // leaving both visible and the field tappable.
    p->insertSubview(panel, 0);
    return p;
}

}  // namespace

std::vector<GalleryPage> gallerySmallViewPages() {
    std::vector<GalleryPage> pages;
    // Four pages in this order: small-views-light, keyboard-listener-light, small-views-dark,
    // keyboard-listener-dark.
    for (bool dark : {false, true}) {
        std::string suffix = dark ? "-dark" : "-light";
        pages.push_back({"small-views" + suffix, [dark] { return smallViews(dark); }, nullptr});
        pages.push_back({"keyboard-listener" + suffix, [dark] { return keyboardListener(dark); },
                         [](UIView& p) { p.viewWithTag(1)->becomeFirstResponder(); }});
    }
    return pages;
}
