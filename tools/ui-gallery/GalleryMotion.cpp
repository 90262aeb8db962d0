// Screens caught part-way through their motion: an action sheet sliding up,
// a push sliding in, a drag from the left edge going back, an alert fading
// in and the device turning. Each is drawn a fixed time after it started.
#include "DisplayHost/SWScreenInput.h"
#include "DisplayHost/SWUITestDriver.h"
#include "Foundation/NSFoundationVersion.h"
#include "GalleryPages.h"
#include "UIKit/UIAlertController.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UITableView.h"

namespace {

// A plain list of settings-like rows whose texts show what lies behind.
class MotionList : public UIViewController, public UITableViewDataSource {
public:
    MotionList(std::string title, std::vector<std::string> rows) : rows_(std::move(rows)) { setTitle(std::move(title)); }
    // The table was given this controller as its data source; clearing it stops a table that
    // outlives the controller from calling back into it.
    ~MotionList() override {
        if (table_) table_->setDataSource(nullptr);
    }
    void loadView() override {
        // Grouped style, sized to the whole screen.
        table_ = std::make_shared<UITableView>(UIScreen::mainScreen().bounds(), UITableViewStyleGrouped);
        table_->setDataSource(this);
        setView(table_);
    }
    long numberOfSectionsInTableView(UITableView&) override { return 1; }
    // One section holding every row, so path.row in cellForRowAtIndexPath stays below
    // rows_.size().
    long numberOfRowsInSection(UITableView&, long) override { return long(rows_.size()); }
    std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(UITableView& table, const NSIndexPath& path) override {
        // Cells are reused under the identifier row, and a new one is made only when none is free
        // to reuse.
        auto cell = table.dequeueReusableCellWithIdentifier("row");
        if (!cell) cell = std::make_shared<UITableViewCell>(UITableViewCellStyleDefault, "row");
        cell->textLabel()->setText(rows_[path.row]);
        cell->setAccessoryType(UITableViewCellAccessoryDisclosureIndicator);
        return cell;
    }

private:
    std::vector<std::string> rows_;
    std::shared_ptr<UITableView> table_;
};

std::shared_ptr<UIViewController> settingsList() {
    return std::make_shared<MotionList>(
        "Settings", std::vector<std::string>{"Test mode", "Warning pop-ups", "Language", "Theme", "Restore backups",
                                             "Remove backups", "Custom entries", "Excluded paths", "About",
                                             "Languages to remove", "Keyboards", "Voice control languages"});
}

std::shared_ptr<UIViewController> detailList() {
    return std::make_shared<MotionList>("Languages", std::vector<std::string>{"English", "French", "German", "Italian",
                                                                              "Japanese", "Spanish", "Swedish"});
}

// Every screen starts from a navigation stack whose root is the settings list, which push and
// dragBack rely on when they cast.
std::shared_ptr<UIViewController> stack() { return std::make_shared<UINavigationController>(settingsList()); }

void presentCompletion(UIViewController& root) {
    auto alert = UIAlertController::alertControllerWithTitle("Operation completed", "312 files deleted, 48.2 MB freed.",
                                                             UIAlertControllerStyleAlert);
    alert->addAction(UIAlertAction::actionWithTitle("Ok", UIAlertActionStyleDefault, nullptr));
    // Presented animated, so it is still fading in when the screen is drawn 0.04 seconds later.
    root.presentViewController(alert, true);
}

// The cast relies on the root being the navigation controller that stack builds.
void push(UIViewController& root) { static_cast<UINavigationController&>(root).pushViewController(detailList(), true); }

// Pushed, then dragged from the left edge to 40 % of the width and held.
void dragBack(UIViewController& root) {
    // Pushed without animation, and the clock advanced by zero, so the detail list is in place
    // before the drag begins.
    static_cast<UINavigationController&>(root).pushViewController(detailList(), false);
    SWUITestDriver::advance(0);
    CGFloat y = 400, width = UIScreen::mainScreen().bounds().size.width;
    // The touch starts 3 points from the left edge, which puts it on the edge that starts a drag
    // back.
    SWScreenInput::touch(0, UITouchPhaseBegan, {3, y});
    for (int step = 1; step <= 4; ++step) {
        SWUITestDriver::advance(0.05);
        // Four moves, 0.05 seconds apart, each a quarter of 40 percent of the width further right;
        // on a 375 wide screen the x values are 50.5, 88, 125.5 and 163. No end phase is sent, so
        // the drag stays held.
        SWScreenInput::touch(0, UITouchPhaseMoved, {3 + 10 + width * 0.4 * step / 4, y});
    }
}

// Rotates to landscape left; the screen is drawn 0.15 seconds into the turn.
void turn(UIViewController&) { UIApplication::sharedApplication().rotateToInterfaceOrientation(UIInterfaceOrientationLandscapeLeft); }

}  // namespace

// Each entry is a name, the root builder, the action and the seconds after the action when the
// screen is drawn; the edge swipe uses 0 because its action already steps the clock through the
// drag.
std::vector<GalleryScreen> galleryMotionScreens() {
    return {
        {"motion-sheet-mid-slide", stack, galleryPresentActionSheet, 0.15},
        {"motion-push-mid-way", stack, push, 0.15},
        {"motion-edge-swipe-mid-way", stack, dragBack, 0},
        {"motion-alert-fading-in", stack, presentCompletion, 0.04},
        {"motion-rotation-mid-way", stack, turn, 0.15},
    };
}
