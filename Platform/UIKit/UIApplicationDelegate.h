#pragma once
// The application delegate protocol. Optional methods have empty defaults, so
// a delegate overrides only what it answers; the platform and the system send
// them to whatever delegate the application object holds.

#include <functional>
#include <optional>
#include <string>

class UIApplication;

// What the home screen hands over when it starts the application: a URL it
// was opened with (and who opened it), or the home-screen shortcut item the
// user pressed.
struct UIApplicationLaunchOptions {
    std::optional<std::string> url;
    std::optional<std::string> sourceApplication;
    std::optional<std::string> shortcutItemType;
};

// The options of a URL request from another application (iOS 9 on).
struct UIApplicationOpenURLOptions {
    std::optional<std::string> sourceApplication;
};

class UIApplicationDelegate {
public:
    virtual ~UIApplicationDelegate() = default;

    // The application has launched; the answer tells the system whether a
    // URL or shortcut item in the options should still reach the delegate
    // through the callbacks below.
    virtual bool applicationDidFinishLaunchingWithOptions(UIApplication&, const UIApplicationLaunchOptions&) {
        return true;
    }

    // The user left the application (the home button); it is in the
    // background now.
    virtual void applicationDidEnterBackground(UIApplication&) {}

    // A URL request from another application, in the form the running
    // system uses: the plain form before iOS 4.2, with the source
    // application from 4.2, with an options dictionary from iOS 9. Answers
    // whether the URL was handled.
    virtual bool applicationHandleOpenURL(UIApplication&, const std::string& url) { return false; }
    virtual bool applicationOpenURL(UIApplication&, const std::string& url,
                                    const std::optional<std::string>& sourceApplication) {
        return false;
    }
    virtual bool applicationOpenURLWithOptions(UIApplication&, const std::string& url,
                                               const UIApplicationOpenURLOptions& options) {
        return false;
    }

    // A home-screen shortcut item was pressed (iOS 9 on); the completion is
    // told whether it was handled.
    virtual void applicationPerformActionForShortcutItem(UIApplication&, const std::string& type,
                                                         const std::function<void(bool)>& completion) {
        if (completion) completion(false);
    }

    // The application's own preparation for going away (saving preferences,
    // restarting the preferences daemon). The device actions send it before
    // the home screen or the device goes down; a delegate that has nothing
    // to save leaves it empty.
    virtual void prepareToClose() {}

    // The system is short of memory: let go of what can be made again.
    virtual void applicationDidReceiveMemoryWarning() {}
};
