#pragma once
// Acting on the device as a whole with its own tools: restarting the home
// screen ("respring"), rebuilding the icon cache, rebooting, and restarting
// the preferences daemon. A tool that is not installed is skipped and the
// remaining steps still run; the tools' exit statuses are not looked at.
//
// The actions run on the calling thread and block it while the tools run
// (the respring waits 10 seconds for the home screen's daemon to stop;
// waits go through SWSleepForTimeInterval). Before the home screen or the
// device goes down, the application's delegate is sent prepareToClose.

#include <functional>

// Device action codes, shared by the alerts and screens that offer an action.
enum SWDeviceAction : unsigned long {
    SWDeviceActionNone = 0,
    SWDeviceActionRespring = 1,
    SWDeviceActionRebuildUICacheAndRespring = 2,
    SWDeviceActionReboot = 3,
};

namespace UIDeviceActions {

// 1 respring, 2 icon-cache rebuild and respring, 3 reboot; anything else
// does nothing.
void performAction(unsigned long action);

void respring();
void rebuildUICache();
void rebuildUICacheAndRespring();
void reboot();

// Whether the preferences daemon caches preferences, so that files changed
// on disk are seen only after it restarts (from iOS 8).
bool prefDaemonReloadIsNecessary();

// Restarts the preferences daemon in the background and runs the completion
// on the main queue when the restart has ended (or could not start). When
// no restart is necessary nothing happens and the completion is not called;
// without the daemon tool, or while a restart is still running, the
// completion is called at once on the calling thread. Main thread only.
void reloadPrefDaemonWithCompletion(std::function<void()> completion);

}  // namespace UIDeviceActions
