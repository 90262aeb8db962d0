#pragma once
// What screens that run long work on another queue need of the application's
// delegate: the count of long-running tasks that keeps the device awake and
// the application open. The delegate implements it; screens reach it through
// the application object without knowing the delegate's class.
#include "UIKit/UIApplication.h"
#include "UIKit/UIApplicationDelegate.h"

class SWLongRunningTasks {
public:
    virtual ~SWLongRunningTasks() = default;
    virtual void startLongRunningTask() = 0;
    virtual void stopLongRunningTask() = 0;

    // The application's delegate when it counts tasks (nullptr when there
    // is none, as in tests that run no application).
    static SWLongRunningTasks* ofApplication() {
        return dynamic_cast<SWLongRunningTasks*>(UIApplication::sharedApplication().delegate());
    }
};
