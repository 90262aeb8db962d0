#include "View/Table/SWTableView.h"

#include "Foundation/NSFoundationVersion.h"
#include "View/Table/SWTitleCommentHeaderView.h"

SWTableView::SWTableView(CGRect frame) : UITableView(frame, UITableViewStyleGrouped) {
    auto background = std::make_shared<UIView>(frame);
    setBackgroundView(background);
    setSeparatorStyle(UITableViewCellSeparatorStyleSingleLine);
    double foundation = NSFoundationVersionNumber();
    // Separator insets came with iOS 7, the readable-width margins with iOS 9.
    if (foundation >= kSWFoundationVersion_iOS_7_0) setSeparatorInset(UIEdgeInsetsZero);
    if (foundation >= kSWFoundationVersion_iOS_9_0) setCellLayoutMarginsFollowReadableWidth(false);
}

std::optional<UIColor> SWTableView::themeBackgroundColor() const {
    return backgroundView() ? backgroundView()->backgroundColor() : std::nullopt;
}

void SWTableView::setThemeBackgroundColor(std::optional<UIColor> color) {
    if (backgroundView()) backgroundView()->setBackgroundColor(std::move(color));
}

std::optional<UIColor> SWTableView::themeIndexBackgroundColor() const {
    if (NSFoundationVersionNumber() < kSWFoundationVersion_iOS_6_0) return std::nullopt;
    return sectionIndexTrackingBackgroundColor();
}

void SWTableView::setThemeIndexBackgroundColor(std::optional<UIColor> color) {
    double foundation = NSFoundationVersionNumber();
    if (foundation < kSWFoundationVersion_iOS_6_0) return;
    setSectionIndexTrackingBackgroundColor(color);
    if (foundation >= kSWFoundationVersion_iOS_7_0) setSectionIndexBackgroundColor(color);
}

void SWTableView::setHeaderTitle(const std::string& title, const std::string& comment) {
    auto header = std::make_shared<SWTitleCommentHeaderView>();
    header->setTitle(title);
    header->setComment(comment);
    header->sizeToFitWithWidth(bounds().size.width);
    setTableHeaderView(header);
}
