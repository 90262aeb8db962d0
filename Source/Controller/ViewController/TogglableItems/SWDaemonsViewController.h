#pragma once
// The launch daemons, in the groups of the daemon list. The standard view
// ("std") shows one switch per group and tells a group's purpose on a tap;
// the professional view ("pro") lists the groups, each opening a screen of
// its daemons. Apply stays here: a group's screen arms it.
//
// Where daemons are switched by moving their property lists (no launchctl),
// the change takes a reboot, which Apply then offers.

#include <memory>

#include "Controller/ViewController/TogglableItems/SWTogglableItemsViewController.h"
#include "UIKit/UISegmentedControl.h"

class SWDaemonGroup;

class SWDaemonsViewController : public SWTogglableItemsViewController {
public:
    static constexpr const char* kProCellIdentifier = "ProCell";
    // The cross-dissolve between the two views, in seconds.
    static constexpr double kModeTransitionDuration = 0.3;

    using SWTogglableItemsViewController::SWTogglableItemsViewController;

    bool proMode() const { return proMode_; }
    void setProMode(bool proMode) { proMode_ = proMode; }
    // The "std"/"pro" switch in the navigation bar (after the view loaded).
    const std::shared_ptr<UISegmentedControl>& modeControl() const { return modeControl_; }

    void segmentedControlDidChange(UISegmentedControl& control);
    void pushViewControllerForGroup(const std::shared_ptr<SWDaemonGroup>& group);

    void viewDidLoad() override;
    void localize() override;
    bool applyChanges() override;
    bool shouldShowTableIndexTitles() override { return false; }
    std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;
    void didSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;

private:
    bool proMode_ = false;
    std::shared_ptr<UISegmentedControl> modeControl_;
    UIActionToken modeToken_;
};
