#include "Controller/ViewController/SWImagePreviewController.h"

#include "View/Theming/SWColorScheme.h"

std::shared_ptr<SWImagePreviewController> SWImagePreviewController::imagePreviewControllerWithGeneralStyle() {
    return std::make_shared<SWImagePreviewController>(SW_colorScheme()->generalFullScreenPresenterStyle() ==
                                                      SWFullScreenPresenterStyleLight);
}

SWImagePreviewController::~SWImagePreviewController() = default;

SWZoomableImageView& SWImagePreviewController::preview() {
    if (!preview_) {
        preview_ = std::make_shared<SWZoomableImageView>(CGRectZero);
        preview_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
        preview_->setBackgroundColor(UIColor::clearColor());
        contentView()->addSubview(preview_);
    }
    return *preview_;
}

void SWImagePreviewController::setImage(std::shared_ptr<UIImage> image) {
    SWZoomableImageView& view = preview();
    if (image == view.image()) return;
    const CGRect bounds = contentView()->bounds();
    view.setFrame(bounds);
    view.setImage(std::move(image));
    setupZoomScaleForSize(bounds.size);
}

void SWImagePreviewController::setupZoomScaleForSize(CGSize size) {
    if (!preview_) return;
    auto image = preview_->image();
    if (!image) return;
    const CGSize imageSize = image->size();
    if (imageSize.width <= 0 || imageSize.height <= 0) return;
    CGFloat scale = imageSize.height <= imageSize.width ? size.width / imageSize.width : size.height / imageSize.height;
    scale *= kFillFactor;
    preview().setMinimumZoomScale(scale);
    preview().setZoomScale(scale);
}

void SWImagePreviewController::setDismissGesture(std::shared_ptr<UITapGestureRecognizer> gesture) {
    if (gesture == dismissGesture_) return;
    if (dismissGesture_) contentView()->removeGestureRecognizer(dismissGesture_.get());
    dismissToken_ = {};
    if (gesture) {
        contentView()->addGestureRecognizer(gesture);
        // The presenter may be gone by the time a late tap arrives.
        std::weak_ptr<SWFullScreenPresenter> weak = weak_from_this();
        dismissToken_ = gesture->addTarget([weak](UIGestureRecognizer& recognizer) {
            auto self = weak.lock();
            if (self && recognizer.state() == UIGestureRecognizerStateRecognized) self->dismiss();
        });
    }
    dismissGesture_ = std::move(gesture);
}

void SWImagePreviewController::enableTapToDismiss() {
    if (!dismissGesture_) setDismissGesture(std::make_shared<UITapGestureRecognizer>());
}

void SWImagePreviewController::disableTapToDismiss() { setDismissGesture(nullptr); }

void SWImagePreviewController::willPresent() { enableTapToDismiss(); }

void SWImagePreviewController::willDismiss() { disableTapToDismiss(); }

void SWImagePreviewController::rotationAnimationsWithRotatedSize(CGSize size) { setupZoomScaleForSize(size); }
