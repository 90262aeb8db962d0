/*
 * Builds the dictionaries screen on the deletable-items base. It sets the table's header, lets
 * item titles wrap onto any number of lines, and gives each item row one of two heights by
 * measuring its title in the bold system font.
 */
#include "Controller/ViewController/DeletableItems/SWDictionariesViewController.h"

#include "Categories/NSString+SWCompatibility.h"
#include "Services/SWLocalizationManager.h"
#include "UIKit/UIDevice.h"
#include "UIKit/UIFont.h"
#include "View/Table/SWTableViewCell.h"

void SWDictionariesViewController::localize() {
    SWDeletableItemsViewController::localize();
    if (tableView()) tableView()->setHeaderTitle(SWLocalizedString("DICTIONARIESLBL"), SWLocalizedString("DICTIONARIESMSG"));
}

std::shared_ptr<UITableViewCell> SWDictionariesViewController::cellForRowAtIndexPath(UITableView& tableView,
                                                                                   const NSIndexPath& indexPath) {
    auto cell = SWDeletableItemsViewController::cellForRowAtIndexPath(tableView, indexPath);
    // Zero removes the base cell's two-line limit, so long dictionary titles wrap fully.
    if (isItemSection(indexPath.section)) cell->textLabel()->setNumberOfLines(0);
    return cell;
}

CGFloat SWDictionariesViewController::rowHeightForTitle(const std::string& title, CGFloat tableWidth, bool pad) {
    // The text's room: the table less the margins and the size's column
    // (a fifth of the width).
    CGFloat width = tableWidth - (pad ? 90 : 20) - tableWidth / 5;
    CGSize size = NSStringSWCompatibility::SWSizeWithFont(title, UIFont::boldSystemFontOfSize(UIFont::systemFontSize()),
                                                          {width, 320}, NSLineBreakByWordWrapping);
    // There are only two heights: a title taller than one normal row gets the tall row, and
    // anything shorter gets the normal row.
    return size.height > kRowHeight ? kTallRowHeight : kRowHeight;
}

CGFloat SWDictionariesViewController::heightForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) {
    if (!isItemSection(indexPath.section)) return SWDeletableItemsViewController::heightForRowAtIndexPath(tableView, indexPath);
    auto item = itemList()->itemAtIndex(static_cast<NSUInteger>(indexPath.row));
    // An index with no item gets the normal height.
    if (!item) return kRowHeight;
    bool pad = UIDevice::currentDevice().userInterfaceIdiom() == UIUserInterfaceIdiomPad;
    return rowHeightForTitle(item->title().value_or(""), tableView.bounds().size.width, pad);
}
