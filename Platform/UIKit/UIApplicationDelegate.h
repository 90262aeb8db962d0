#pragma once
// The application delegate protocol. Optional methods have empty defaults, so
// a delegate overrides only what it answers; the platform and the system send
// them to whatever delegate the application object holds.

class UIApplicationDelegate {
public:
    virtual ~UIApplicationDelegate() = default;

    // The application's own preparation for going away (saving preferences,
    // restarting the preferences daemon). The device actions send it before
    // the home screen or the device goes down; a delegate that has nothing
    // to save leaves it empty.
    virtual void prepareToClose() {}

    // The system is short of memory: let go of what can be made again.
    virtual void applicationDidReceiveMemoryWarning() {}
};
