#pragma once
// What a tab bar shows for one controller: a title and an image (a
// selected image when chosen), a badge, and offsets for both. The tab bar
// that shows the item listens for changes (one listener; not owned).

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Foundation/NSFoundationVersion.h"
#include "UIKit/UIGeometry.h"
#include "UIKit/UIImage.h"

struct UIOffset {
    CGFloat horizontal = 0;
    CGFloat vertical = 0;
    bool operator==(const UIOffset&) const = default;
};

inline UIOffset UIOffsetMake(CGFloat horizontal, CGFloat vertical) { return {horizontal, vertical}; }

class UITabBarItem {
public:
    UITabBarItem() = default;
    UITabBarItem(std::string title, std::shared_ptr<UIImage> image, long tag)
        : title_(std::move(title)), image_(std::move(image)), tag_(tag) {}

    // The title position adjustment came with iOS 5.
    static bool respondsToSetTitlePositionAdjustment() {
        return NSFoundationVersionNumber() >= kSWFoundationVersion_iOS_5_0;
    }

    const std::string& title() const { return title_; }
    void setTitle(const std::string& title) { title_ = title; changed(); }
    const std::shared_ptr<UIImage>& image() const { return image_; }
    void setImage(std::shared_ptr<UIImage> image) { image_ = std::move(image); changed(); }
    // The image shown while the tab is selected (the image when none).
    std::shared_ptr<UIImage> selectedImage() const { return selectedImage_ ? selectedImage_ : image_; }
    void setSelectedImage(std::shared_ptr<UIImage> image) { selectedImage_ = std::move(image); changed(); }
    long tag() const { return tag_; }
    void setTag(long tag) { tag_ = tag; }
    const std::optional<std::string>& badgeValue() const { return badgeValue_; }
    void setBadgeValue(std::optional<std::string> value) { badgeValue_ = std::move(value); changed(); }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; changed(); }
    UIEdgeInsets imageInsets() const { return imageInsets_; }
    void setImageInsets(UIEdgeInsets insets) { imageInsets_ = insets; changed(); }
    UIOffset titlePositionAdjustment() const { return titleAdjustment_; }
    void setTitlePositionAdjustment(UIOffset offset) { titleAdjustment_ = offset; changed(); }

    void setChangeListener(std::function<void()> listener) { listener_ = std::move(listener); }

private:
    void changed() {
        if (listener_) listener_();
    }
    std::string title_;
    std::shared_ptr<UIImage> image_;
    std::shared_ptr<UIImage> selectedImage_;
    long tag_ = 0;
    std::optional<std::string> badgeValue_;
    bool enabled_ = true;
    UIEdgeInsets imageInsets_{};
    UIOffset titleAdjustment_{};
    std::function<void()> listener_;
};
