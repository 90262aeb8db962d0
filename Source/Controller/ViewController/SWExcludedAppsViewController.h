#pragma once
// The list of installed applications, each with a checkmark when it is
// left out of one kind of cleaning: the cleanup steps (mask 1), the image
// tools (2) or the language tools (4). The composition root makes one
// screen per kind. A tap flips the application's bit; "Select all" sets it
// on every listed application, or clears it from all of them when every
// application carrying it is listed. The bits live in the application list,
// which writes them to the stored settings itself; other bits of an
// application are never touched.
//
// Icons come from the image cache in the background: a row shows the
// placeholder first and takes its icon only while it still shows the same
// application. Main thread only.

#include <cstdint>
#include <memory>

#include "View/SWTableViewController.h"
#include "Model/SWAppList.h"

class SWExcludedAppsViewController : public SWTableViewController {
public:
    static constexpr const char* kSectionName = "sectionExcludedApps";

    // Raises without an application list (a programming error).
    SWExcludedAppsViewController(std::shared_ptr<SWAppList> appList, uint64_t exclusionMask);

    // Every user application and the system applications with an icon of
    // their own, by display name; listed on first use and kept.
    const SWAppArray& applications();
    const std::shared_ptr<SWAppList>& appList() const { return appList_; }
    uint64_t exclusionMask() const { return exclusionMask_; }

    // The checkmark for an application excluded by this screen's bit.
    UITableViewCellAccessoryType accessoryTypeForAppWithId(const std::string& identifier) const;
    // Sets the bit on every listed application, or clears it from all when
    // the applications carrying it are exactly as many as those listed.
    void toggleAll();

    // ---- the base screen's
    void viewDidLoad() override;
    void localize() override;
    void populateDataSource() override;
    long indexedTableSection() override;

    // ---- the table's
    std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(UITableView& tableView,
                                                           const NSIndexPath& indexPath) override;
    void didSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;

private:
    std::shared_ptr<SWAppList> appList_;
    uint64_t exclusionMask_;
    std::optional<SWAppArray> applications_;
    std::shared_ptr<UIBarButtonItem> selectAllButton_;
};
