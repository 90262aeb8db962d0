#pragma once
// One image shown over the whole window, zoomed so that its longer side
// takes 70 % of the space, on the presenter's blurred layer; a tap anywhere
// closes it. Made afresh for each image (the wallpapers screen shows its
// pictures with it). Main thread only.

#include <memory>

#include "UIKit/UIImage.h"
#include "UIKit/UITapGestureRecognizer.h"
#include "View/Presenters/SWFullScreenPresenter.h"
#include "View/SWZoomableImageView.h"

class SWImagePreviewController : public SWFullScreenPresenter {
public:
    // The part of the space the image's longer side takes (0.7 as a float).
    static constexpr CGFloat kFillFactor = 0.699999988079071;

    // A new preview over the top window, light or dark by the colour
    // scheme's general presenter style.
    static std::shared_ptr<SWImagePreviewController> imagePreviewControllerWithGeneralStyle();

    using SWFullScreenPresenter::SWFullScreenPresenter;
    ~SWImagePreviewController() override;

    // Made on first use, filling the content view.
    SWZoomableImageView& preview();
    std::shared_ptr<UIImage> image() { return preview().image(); }
    // A different image fills the content view and is zoomed to fit.
    void setImage(std::shared_ptr<UIImage> image);
    // Zoom (and least zoom) so that the image's longer side takes the fill
    // factor of the size's matching side.
    void setupZoomScaleForSize(CGSize size);

    // The tap that closes the preview, while shown.
    const std::shared_ptr<UITapGestureRecognizer>& dismissGesture() const { return dismissGesture_; }
    void setDismissGesture(std::shared_ptr<UITapGestureRecognizer> gesture);
    void enableTapToDismiss();
    void disableTapToDismiss();

    // ---- the presenter's hooks
    void willPresent() override;
    void willDismiss() override;
    void rotationAnimationsWithRotatedSize(CGSize size) override;

private:
    std::shared_ptr<SWZoomableImageView> preview_;
    std::shared_ptr<UITapGestureRecognizer> dismissGesture_;
    UIActionToken dismissToken_;
};
