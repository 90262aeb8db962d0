#pragma once
// The two application-level flows that requests from outside lead to: run
// the cleanup and quit, or show the add-ons screen on the Tools tab. Main
// thread only.

#include <cstddef>

class SWControllerBuilder;
class UIViewController;

class SWFlowController {
public:
    // The builder is required (NSException "Invalid parameter not
    // satisfying: builder") and must outlive the flow controller.
    explicit SWFlowController(SWControllerBuilder* builder);

    SWControllerBuilder& builder() const { return *builder_; }

    // Runs the enabled cleanup steps in the shared cleanup runner over the
    // root tab bar controller, with the runner set to close the application
    // from its completion alert. A run already presented is left as it is
    // (its completion and whether it closes the application included): the
    // request is ignored.
    void runCleanupAndExit();
    // Whether the cleanup runner is presented or its work still running.
    bool isCleanupRunPresented() const;
    // Selects the Tools tab and shows the shared add-ons screen on it:
    // pushed when it is not on the tab's stack, popped back to when it is
    // below other screens, left alone when it is on top, so that it is never
    // on the stack twice.
    void showDylibsViewControllerAnimated(bool animated);
    // Selects the tab and answers its view controller (the tab's navigation
    // controller); nullptr for an index without a tab.
    UIViewController* selectTabBarItemAtIndex(size_t index);

private:
    SWControllerBuilder* builder_;
};
