#pragma once
// Buttons: a control with a title and an image per state, laid out side by
// side (image first) within the content insets. The system type draws its
// title in the tint and fades it while pressed; the info and contact-add
// types draw their glyph (a circled "i", a circled "+") in the tint.

#include <map>
#include <memory>
#include <string>

#include "UIKit/UIControl.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"

enum UIButtonType : int {
    UIButtonTypeCustom = 0,
    UIButtonTypeSystem = 1,
    UIButtonTypeDetailDisclosure = 2,
    UIButtonTypeInfoLight = 3,
    UIButtonTypeInfoDark = 4,
    UIButtonTypeContactAdd = 5,
    UIButtonTypeRoundedRect = UIButtonTypeSystem,
};

class UIButton : public UIControl {
public:
    explicit UIButton(CGRect frame = CGRectZero) : UIButton(UIButtonTypeCustom, frame) {}
    UIButton(UIButtonType type, CGRect frame);
    // A button of the type; the glyph types come sized to their glyph.
    static std::shared_ptr<UIButton> buttonWithType(UIButtonType type);

    UIButtonType buttonType() const { return type_; }

    void setTitle(const std::string& title, unsigned state);
    std::string titleForState(unsigned state) const;
    void setTitleColor(const UIColor& color, unsigned state);
    UIColor titleColorForState(unsigned state) const;
    void setImage(std::shared_ptr<UIImage> image, unsigned state);
    std::shared_ptr<UIImage> imageForState(unsigned state) const;
    void setBackgroundImage(std::shared_ptr<UIImage> image, unsigned state);
    std::shared_ptr<UIImage> backgroundImageForState(unsigned state) const;
    // What the current state shows (falling back to the normal state's).
    std::string currentTitle() const { return titleForState(state()); }
    std::shared_ptr<UIImage> currentImage() const { return imageForState(state()); }

    UILabel* titleLabel() const { return titleLabel_.get(); }
    UIImageView* imageView() const { return imageView_.get(); }
    UIEdgeInsets contentEdgeInsets() const { return contentEdgeInsets_; }
    void setContentEdgeInsets(UIEdgeInsets insets);
    // Moves the image (or the drawn glyph) within the content: the insets
    // narrow the image's room on each side, so equal and opposite left
    // and right values shift it sideways by that much. Not counted in the
    // fitting size, as on the device.
    UIEdgeInsets imageEdgeInsets() const { return imageEdgeInsets_; }
    void setImageEdgeInsets(UIEdgeInsets insets);
    bool showsTouchWhenHighlighted() const { return showsTouchWhenHighlighted_; }
    void setShowsTouchWhenHighlighted(bool shows) { showsTouchWhenHighlighted_ = shows; }
    bool adjustsImageWhenHighlighted() const { return adjustsImageWhenHighlighted_; }
    void setAdjustsImageWhenHighlighted(bool adjusts) { adjustsImageWhenHighlighted_ = adjusts; }

    CGSize sizeThatFits(CGSize size) const override;
    void layoutSubviews() override;
    void drawRect(CGRect rect) override;
    void setHighlighted(bool highlighted) override;
    void setEnabled(bool enabled) override;
    void setSelected(bool selected) override;
    void tintColorDidChange() override;
    std::string accessibilityLabel() const override;

private:
    bool isGlyphType() const { return type_ >= UIButtonTypeDetailDisclosure; }
    class GlyphView;
    void drawGlyph(CGRect rect) const;
    void refresh();
    template <class T>
    static T forState(const std::map<unsigned, T>& values, unsigned state, T fallback);

    UIButtonType type_;
    std::shared_ptr<UILabel> titleLabel_;
    std::shared_ptr<UIImageView> imageView_;
    std::shared_ptr<UIView> glyphView_;  // the glyph types' drawing
    std::map<unsigned, std::string> titles_;
    std::map<unsigned, UIColor> titleColors_;
    std::map<unsigned, std::shared_ptr<UIImage>> images_;
    std::map<unsigned, std::shared_ptr<UIImage>> backgroundImages_;
    UIEdgeInsets contentEdgeInsets_;
    UIEdgeInsets imageEdgeInsets_;
    // How far the image insets move the image from where it would be.
    CGPoint imageOffset() const;
    bool showsTouchWhenHighlighted_ = false;
    bool adjustsImageWhenHighlighted_ = true;
};
