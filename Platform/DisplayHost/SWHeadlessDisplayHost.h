#pragma once
// The display host without a screen: no input, no frames. Windows are drawn
// only when asked, into images and PNG files (UIWindow::snapshotImage,
// SWScreenRenderer::renderScreen, SWUITestDriver::screenshot).

#include "UIKit/SWDisplayHost.h"

class SWHeadlessDisplayHost : public SWDisplayHost {
public:
    bool pollInput() override { return false; }
    bool showsFrames() const override { return false; }
    void displayScreen() override {}
};
