/*
 * Builds a search bar, a match-count label and a transparent toolbar holding previous and next
 * items. Layout puts the count on the left and the toolbar on the right at the count's width, with
 * the search bar between them. Setting the index or the total rewrites the count. Each button tap
 * is passed to the delegate if one is set.
 */
#include "View/SWSearchView.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "Categories/NSString+SWCompatibility.h"
#include "Categories/UILabel+SWCompatibility.h"
#include "Foundation/NSFoundationVersion.h"
#include "UIKit/UIBarButtonItem.h"
#include "UIKit/UIDevice.h"
#include "View/SWTransparentToolbar.h"

namespace {

constexpr CGFloat kCountFontSize = 15;
// The count's font shrinks as far as this to fit its fixed width.
constexpr CGFloat kCountMinimumFontSize = 8;
constexpr NSUInteger kLargestCount = 999;

}  // namespace

SWSearchView::SWSearchView(CGRect frame) : UIView(frame) {
    const double version = NSFoundationVersionNumber();
    searchBar_ = std::make_shared<UISearchBar>();
    searchBar_->setAutocapitalizationType(UITextAutocapitalizationTypeNone);
    searchBar_->setAutocorrectionType(UITextAutocorrectionTypeNo);
    // From iOS 7 the bar is the minimal style on a clear tint.
    if (version >= kSWFoundationVersion_iOS_7_0) {
        searchBar_->setBarTintColor(UIColor::clearColor());
        searchBar_->setSearchBarStyle(UISearchBarStyleMinimal);
    } else {
        searchBar_->setBarStyle(UIBarStyleBlackTranslucent);
        // The older bars paint their own background: without it the bar is
        // only its field.
        if (!searchBar_->subviews().empty()) searchBar_->subviews().front()->removeFromSuperview();
    }

    const UIFont font = UIFont::systemFontOfSize(kCountFontSize);
    const bool pad = UIDevice::currentDevice().userInterfaceIdiom() == UIUserInterfaceIdiomPad;
    // The count is as tall as "0/0" in the count font, rounded up to whole points; its width is 85
    // on a pad and 75 otherwise.
    const CGFloat height = std::ceil(NSStringSWCompatibility::SWSizeWithFont("0/0", font).height);
    countLabel_ = std::make_shared<UILabel>(CGRectMake(0, 0, pad ? 85 : 75, height));
    countLabel_->setFont(font);
    countLabel_->setBackgroundColor(UIColor::clearColor());
    countLabel_->setTextAlignment(NSTextAlignmentCenter);
    countLabel_->setAdjustsFontSizeToFitWidth(true);
    UILabelSWCompatibility::setSWMinimumFontSize(*countLabel_, kCountMinimumFontSize);
    countLabel_->setText("0/0");

    toolBar_ = std::make_shared<SWTransparentToolbar>();
    // The items may outlive the view (whoever holds the toolbar): their
    // actions reach it only while it exists.
    std::weak_ptr<SWSearchView*> target = actionTarget_;
    auto previous = std::make_shared<UIBarButtonItem>(SWBarButtonSystemItemPrevious, [target](UIBarButtonItem&) {
        if (auto view = target.lock()) (*view)->prevButtonTapped();
    });
    auto next = std::make_shared<UIBarButtonItem>(SWBarButtonSystemItemNext, [target](UIBarButtonItem&) {
        if (auto view = target.lock()) (*view)->nextButtonTapped();
    });
    toolBar_->setItems({previous, std::make_shared<UIBarButtonItem>(UIBarButtonSystemItemFlexibleSpace), next});

    addSubview(countLabel_);
    addSubview(searchBar_);
    addSubview(toolBar_);
    setNeedsLayout();
}

SWSearchView::~SWSearchView() = default;

void SWSearchView::setCurrentIndex(NSUInteger index) {
    currentIndex_ = index;
    updateCount();
}

void SWSearchView::setTotalCount(NSUInteger count) {
    totalCount_ = count;
    updateCount();
}

void SWSearchView::updateCount() {
    // Both numbers are capped, and the index never exceeds the total. A total of 1500 with index
    // 1200 shows "999/999"; index 5 with total 3 shows "3/3".
    const NSUInteger total = std::min(totalCount_, kLargestCount);
    countLabel_->setText(fmt::format("{}/{}", std::min(currentIndex_, total), total));
}

void SWSearchView::prevButtonTapped() {
    // With no delegate the tap is ignored.
    if (searchViewDelegate_) searchViewDelegate_->searchViewTappedPrevButton(*this);
}

void SWSearchView::nextButtonTapped() {
    if (searchViewDelegate_) searchViewDelegate_->searchViewTappedNextButton(*this);
}

void SWSearchView::layoutSubviews() {
    UIView::layoutSubviews();
    const CGFloat W = bounds().size.width, H = bounds().size.height;
    const CGFloat w = countLabel_->frame().size.width, h = countLabel_->frame().size.height;
    // The count keeps its own size and is centred vertically. For example, with a width of 320 and
    // a count width of 75, the toolbar sits at x 245, 75 wide, and the search bar at x 75, 170
    // wide; up to iOS 7.1 the search bar is at x 67, 178 wide.
    countLabel_->setFrame(CGRectMake(0, (H - h) / 2, w, h));
    toolBar_->setFrame(CGRectMake(W - w, 0, w, H));
    // Up to iOS 7.1 the search field sits 8 points in from the bar's edge.
    if (NSFoundationVersionNumber() <= kSWFoundationVersion_iOS_7_1)
        searchBar_->setFrame(CGRectMake(w - 8, 0, W - 2 * w + 8, H));
    else
        searchBar_->setFrame(CGRectMake(w, 0, W - 2 * w, H));
}
