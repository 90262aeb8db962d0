/*
 * Passes the header's frame height to the table's header-height update where the table has one,
 * else installs the same header again; a table without a header is left alone.
 */
#include "Categories/UITableView+SWTableViewAdditions.h"

namespace UITableViewSWTableViewAdditions {

void sw_refreshTableHeaderView(UITableView& tableView) {
    auto header = tableView.tableHeaderView();
    if (!header) return;
    if (UITableView::respondsToTableHeaderHeightDidChange()) {
        tableView.tableHeaderHeightDidChangeToHeight(header->frame().size.height);
    } else {
        tableView.setTableHeaderView(header);
    }
}

}  // namespace UITableViewSWTableViewAdditions
