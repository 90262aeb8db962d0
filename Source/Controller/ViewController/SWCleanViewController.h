#pragma once
// The root screen of the clean tab. For now it shows the tab's title and
// nothing else. Held by std::shared_ptr. Main thread only.

#include "View/SWTableViewController.h"

class SWCleanViewController : public SWTableViewController {
public:
    SWCleanViewController();

    void localize() override;
};
