#include "View/SWZoomableImageView.h"

namespace {
constexpr CGFloat kMaximumZoomScale = 1.5;
constexpr float kShadowOpacity = 0.8f;
constexpr CGSize kShadowOffset{0, 4};
constexpr CGFloat kShadowRadius = 7;
}  // namespace

SWZoomableImageView::SWZoomableImageView(CGRect frame) : UIScrollView(frame) {
    UIScrollView::setDelegate(this);
    setDecelerationRate(UIScrollViewDecelerationRateFast);
    setShowsHorizontalScrollIndicator(false);
    setShowsVerticalScrollIndicator(false);
    setMinimumZoomScale(1);
    setMaximumZoomScale(kMaximumZoomScale);
    setZoomScale(1);
}

SWZoomableImageView::~SWZoomableImageView() { UIScrollView::setDelegate(nullptr); }

std::shared_ptr<UIImage> SWZoomableImageView::image() const { return imageView_ ? imageView_->image() : nullptr; }

void SWZoomableImageView::setImage(std::shared_ptr<UIImage> image) {
    if (imageView_ && imageView_->image() == image) return;
    if (imageView_) imageView_->removeFromSuperview();
    imageView_ = std::make_shared<UIImageView>(image);
    CALayer* layer = imageView_->layer();
    layer->setShadowColor(UIColor::blackColor());
    layer->setShadowOpacity(kShadowOpacity);
    layer->setShadowOffset(kShadowOffset);
    layer->setShadowRadius(kShadowRadius);
    layer->setShouldRasterize(true);
    setContentSize(image ? image->size() : CGSizeZero);
    addSubview(imageView_);
    centerImageView();
}

void SWZoomableImageView::setFrame(CGRect frame) {
    UIScrollView::setFrame(frame);
    centerImageView();
}

void SWZoomableImageView::centerImageView() {
    if (!imageView_) return;
    UIEdgeInsets insets = contentInset();
    CGSize space{bounds().size.width - insets.left - insets.right, bounds().size.height - insets.top - insets.bottom};
    CGRect frame = imageView_->frame();
    CGFloat x = frame.size.width < space.width ? (space.width - frame.size.width) / 2 : 0;
    CGFloat y = frame.size.height < space.height ? (space.height - frame.size.height) / 2 : 0;
    imageView_->setCenter({x + frame.size.width / 2, y + frame.size.height / 2});
}
