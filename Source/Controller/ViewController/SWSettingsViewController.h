#pragma once
// The root screen of the settings tab. For now it shows the tab's title and
// nothing else. Held by std::shared_ptr. Main thread only.

#include "View/SWTableViewController.h"

class SWSettingsViewController : public SWTableViewController {
public:
    SWSettingsViewController();

    void localize() override;
};
