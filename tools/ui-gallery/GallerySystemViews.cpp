// Pages of the system's own views (Source/View), beside the platform's.
#include <vector>

#include "GalleryPages.h"
#include "UIKit/UILabel.h"
#include "View/Progress/SWCircularActivityView.h"
#include "View/Progress/SWCircularProgressView.h"
#include "View/Progress/SWDiskUsageView.h"

namespace {

constexpr CGFloat kWidth = 375;

void caption(UIView& page, CGRect frame, const std::string& text) {
    auto label = std::make_shared<UILabel>(frame);
    label->setText(text);
    label->setFont(UIFont::systemFontOfSize(12));
    label->setTextColor(UIColor(0.4, 1));
    label->setTextAlignment(NSTextAlignmentCenter);
    page.addSubview(label);
}

std::shared_ptr<UIView> rings() {
    auto p = galleryPageView("Progress and activity rings");
    // Progress at several values, the last on a dark ground as the cleanup
    // screen shows it.
    const float values[] = {0, 0.25f, 0.5f, 0.75f, 1};
    for (int i = 0; i < 5; ++i) {
        CGFloat x = 8 + i * 73;
        auto ring = std::make_shared<SWCircularProgressView>(CGRectMake(x, 80, 66, 66));
        ring->setProgress(values[i]);
        p->addSubview(ring);
    }
    auto big = std::make_shared<SWCircularProgressView>(CGRectMake(112, 170, 150, 150));
    big->setProgress(0.42f);
    p->addSubview(big);
    caption(*p, CGRectMake(0, 322, kWidth, 20), "0, 25, 50, 75, 100 % and 42 % at 150 points");

    // Activity: spinning, then ended with success and with failure.
    const char* names[] = {"spinning", "success", "failure", "reset"};
    for (int i = 0; i < 4; ++i) {
        CGFloat x = 16 + i * 90;
        auto activity = std::make_shared<SWCircularActivityView>(CGRectMake(x, 370, 70, 70));
        activity->setTag(10 + i);
        p->addSubview(activity);
        caption(*p, CGRectMake(x - 10, 444, 90, 20), names[i]);
    }

    auto panel = std::make_shared<SWDiskUsageView>(CGRectMake(16, 500, kWidth - 32, 80));
    panel->refresh();
    p->addSubview(panel);
    caption(*p, CGRectMake(0, 590, kWidth, 20), "disk usage of this machine's / and /var");
    return p;
}

void startRings(UIView& p) {
    for (int i = 0; i < 4; ++i) {
        auto& activity = static_cast<SWCircularActivityView&>(*p.viewWithTag(10 + i));
        activity.layoutIfNeeded();
        // Fast enough that the ended rings are complete when the page is drawn.
        if (i > 0) activity.setAnimationSpeed(20);
        activity.startSpinning();
        if (i == 1) activity.stopSpinningWithSuccess(true);
        if (i == 2) activity.stopSpinningWithSuccess(false);
        if (i == 3) activity.reset();
    }
}

}  // namespace

const std::vector<GalleryPage>& gallerySystemPages() {
    static const std::vector<GalleryPage> pages{
        {"rings", rings, startRings},
    };
    return pages;
}
