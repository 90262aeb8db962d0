#pragma once
// A table's header of two centred lines: a title in the header style and a
// comment under it in the footer style. Its height is what the two texts
// need at its width. Main thread only.

#include <memory>
#include <string>

#include "UIKit/UIView.h"
#include "View/Table/SWTableViewHeaderFooterLabel.h"

class SWTitleCommentHeaderView : public UIView {
public:
    explicit SWTitleCommentHeaderView(CGRect frame = CGRectZero);

    SWTableViewHeaderFooterLabel* titleLabel() const { return titleLabel_.get(); }
    SWTableViewHeaderFooterLabel* commentLabel() const { return commentLabel_.get(); }
    const std::string& title() const { return titleLabel_->text(); }
    void setTitle(const std::string& title);
    const std::string& comment() const { return commentLabel_->text(); }
    void setComment(const std::string& comment);

    // Sizes both labels to the width, then keeps its origin and takes that
    // width and the two labels' heights together.
    void sizeToFitWithWidth(CGFloat width);
    void layoutSubviews() override;

private:
    std::shared_ptr<SWTableViewHeaderFooterLabel> titleLabel_;
    std::shared_ptr<SWTableViewHeaderFooterLabel> commentLabel_;
};
