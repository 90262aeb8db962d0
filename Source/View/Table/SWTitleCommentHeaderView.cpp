#include "View/Table/SWTitleCommentHeaderView.h"

SWTitleCommentHeaderView::SWTitleCommentHeaderView(CGRect frame) : UIView(frame) {
    titleLabel_ = std::make_shared<SWTableViewHeaderFooterLabel>(SWTableViewHeaderFooterLabelStyleHeader);
    titleLabel_->setTextAlignment(NSTextAlignmentCenter);
    commentLabel_ = std::make_shared<SWTableViewHeaderFooterLabel>(SWTableViewHeaderFooterLabelStyleFooter);
    commentLabel_->setTextAlignment(NSTextAlignmentCenter);
    addSubview(titleLabel_);
    addSubview(commentLabel_);
}

void SWTitleCommentHeaderView::setTitle(const std::string& title) {
    titleLabel_->setText(title);
    setNeedsLayout();
}

void SWTitleCommentHeaderView::setComment(const std::string& comment) {
    commentLabel_->setText(comment);
    setNeedsLayout();
}

void SWTitleCommentHeaderView::sizeToFitWithWidth(CGFloat width) {
    titleLabel_->sizeToFitWithWidth(width);
    commentLabel_->sizeToFitWithWidth(width);
    CGRect f = frame();
    setFrame(CGRectMake(f.origin.x, f.origin.y, width,
                        titleLabel_->frame().size.height + commentLabel_->frame().size.height));
}

void SWTitleCommentHeaderView::layoutSubviews() {
    CGFloat width = bounds().size.width;
    titleLabel_->sizeToFitWithWidth(width);
    commentLabel_->sizeToFitWithWidth(width);
    CGSize title = titleLabel_->frame().size;
    titleLabel_->setFrame(CGRect{{0, 0}, title});
    commentLabel_->setFrame(CGRect{{0, title.height}, commentLabel_->frame().size});
    sizeToFitWithWidth(width);
}
