#pragma once
// The root screen of the tools tab. For now it shows the tab's title and
// nothing else. Held by std::shared_ptr. Main thread only.

#include "View/SWTableViewController.h"

class SWToolsViewController : public SWTableViewController {
public:
    SWToolsViewController();

    void localize() override;
};
