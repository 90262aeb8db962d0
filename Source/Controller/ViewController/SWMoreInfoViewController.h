#pragma once
// The more-information screen, presented from the Settings tab's
// information button in a navigation controller of its own: a manual update
// check, the help pages (the legal notes from the bundle and the maker's
// pages, in the web viewer) and the contact rows (the social pages in their
// applications when installed, else in the web viewer; the support e-mail
// as a mail link carrying the device's lines).
//
// Made once with the settings screen and presented any number of times,
// each time in a new navigation controller. Held by std::shared_ptr. Main
// thread only.

#include <memory>
#include <string>

#include "View/SWTableViewController.h"

class SWNavigationController;
class UIImage;

class SWMoreInfoViewController : public SWTableViewController {
public:
    SWMoreInfoViewController();
    ~SWMoreInfoViewController() override;

    // The navigation controller made for the current presentation; nullptr
    // while the screen is not presented. While presented, it is also what
    // the platform's navigationController() answers.
    const std::shared_ptr<SWNavigationController>& ownNavigationController() const { return navigation_; }

    // Slides up over the controller in a new navigation controller.
    void presentOnViewController(UIViewController& controller);
    // Closes the chain it is in; afterwards the navigation controller is
    // let go, so the next presentation makes a new one.
    void dismiss();

    // The system's refresh glyph in the theme's tint, as an image.
    static std::shared_ptr<UIImage> refreshIcon();

    // Opens the support mail, addressed, with the device's lines.
    void composeSupportEmail();
    // The body of that mail.
    static std::string supportEmailBody();
    // The page of a help or contact row: the service's application for the
    // social rows when it is installed, else the page in the web viewer.
    void handleSupportUrlForRowWithName(const std::string& name);
    // The web address of a row's page (the legal notes as a file URL of the
    // bundle's resource); empty for a row without one.
    static std::string webAddressForRowWithName(const std::string& name);

    // ---- hooks and the platform's calls
    void viewDidLoad() override;
    void populateDataSource() override;
    void localize() override;
    std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;
    void didSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;

private:
    std::shared_ptr<SWNavigationController> navigation_;
};
