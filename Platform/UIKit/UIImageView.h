#pragma once
// Image views: show an image (or, while highlighted, the highlighted one)
// placed by the content mode. They take no touches unless told to.

#include <memory>

#include "UIKit/UIImage.h"
#include "UIKit/UIView.h"

class UIImageView : public UIView {
public:
    explicit UIImageView(CGRect frame = CGRectZero);
    // Sized to the image.
    explicit UIImageView(std::shared_ptr<UIImage> image);

    const std::shared_ptr<UIImage>& image() const { return image_; }
    virtual void setImage(std::shared_ptr<UIImage> image);
    const std::shared_ptr<UIImage>& highlightedImage() const { return highlightedImage_; }
    void setHighlightedImage(std::shared_ptr<UIImage> image);
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool highlighted);

    // The image's size; zero without one.
    CGSize sizeThatFits(CGSize size) const override;
    void drawRect(CGRect rect) override;
    // Where an image of the size goes within the bounds by the content mode.
    static CGRect placeImage(CGSize imageSize, CGRect bounds, UIViewContentMode mode);

private:
    std::shared_ptr<UIImage> image_;
    std::shared_ptr<UIImage> highlightedImage_;
    bool highlighted_ = false;
};
