#pragma once
// The cleanup runner: the one screen that runs the cleaning core's long
// operations and shows their progress. Each operation presents the runner
// over the caller, marks a long-running task, runs the core on the
// high-priority global queue and reads the core's counters from a 0.5-second
// main-thread timer until the run is over; then it shows the completed state,
// lets the ad controller show an interstitial after a run that removed
// files, and shows the log (after an analysis) or an alert with what was
// freed, offering a respring after the cache or temporary files steps.
//
// One runner per process, shared by every screen that starts operations.
// Main thread only, except the task block on the worker.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Foundation/NSRunLoop.h"
#include "View/SWViewController.h"

class SWAdController;
class SWAssetsSettings;
class SWCleanupSettings;
class SWCleanupView;
class SWCore;
class SWLanguagesSettings;
class SWTextViewControllerProvider;

class SWCleanupViewController : public SWViewController {
public:
    using Block = std::function<void()>;

    // The assets settings may be null; the others are required.
    SWCleanupViewController(SWCore* core, SWCleanupSettings* cleanupSettings, SWAssetsSettings* assetsSettings,
                            SWLanguagesSettings* languagesSettings, std::shared_ptr<SWAdController> adController);
    // Without settings: only the backup operations can run.
    SWCleanupViewController(SWCore* core, std::shared_ptr<SWAdController> adController);
    ~SWCleanupViewController() override;

    SWCore& core() const { return *core_; }
    const std::shared_ptr<SWAdController>& adController() const { return adController_; }
    SWCleanupSettings* cleanupSettings() const { return cleanupSettings_; }
    SWAssetsSettings* assetsSettings() const { return assetsSettings_; }
    SWLanguagesSettings* languagesSettings() const { return languagesSettings_; }

    const std::shared_ptr<SWTextViewControllerProvider>& textViewControllerProvider() const { return textProvider_; }
    void setTextViewControllerProvider(std::shared_ptr<SWTextViewControllerProvider> provider) {
        textProvider_ = std::move(provider);
    }

    // Made on first use and kept; it is the controller's view.
    const std::shared_ptr<SWCleanupView>& cleanupView();

    // The run's steps: when none were set, the enabled steps of the cleanup
    // settings (none without settings).
    std::vector<std::string> activeSteps() const;
    void setActiveSteps(std::optional<std::vector<std::string>> steps) { activeSteps_ = std::move(steps); }

    // What runs once the finished state has been shown: the default handler
    // when none was set.
    Block completionHandler();
    void setCompletionHandler(Block handler) { completionHandler_ = std::move(handler); }

    // The scheduled tick; replacing it invalidates the previous one.
    std::shared_ptr<NSTimer> timer() const { return timer_.lock(); }
    void setTimer(const std::shared_ptr<NSTimer>& timer);

    // When set, the completion alert closes the application.
    bool exitOnComplete() const { return exitOnComplete_; }
    void setExitOnComplete(bool exit) { exitOnComplete_ = exit; }
    // The core's flag: an analysis only counts.
    bool analyze() const;
    void setAnalyze(bool analyze);
    // From dispatch until the task block has returned on the worker.
    bool isTaskPending() const { return pending_->load(std::memory_order_acquire); }

    // ---- operations (main thread; each presents the runner over the controller)
    void runCleanup(UIViewController& controller);
    void runCleanupStep(const std::string& key, UIViewController& controller);
    void removeLanguages(UIViewController& controller);
    void removeKeyboards(UIViewController& controller);
    void removeVoices(UIViewController& controller);
    void removeImagesWithScale(unsigned scale, UIViewController& controller);
    void removeIPadImages(UIViewController& controller);
    void remove4InchImages(UIViewController& controller);
    void removeITunesArtworks(UIViewController& controller);
    void restoreBackupFiles(UIViewController& controller);
    void removeBackupFiles(UIViewController& controller);

    // ---- the steps of a run (public for the tests that drive them)
    void runCleanupTask(Block task, UIViewController& controller);
    void runFileProgressTask(Block task, const std::string& title, UIViewController& controller);
    void runTask(Block task, UIViewController& controller, unsigned long mode);
    void setCleanupCompletionHandlerWithRespring(bool respring);
    void setStep(uint64_t step);
    void setProcessed(uint64_t count);
    void progressTick();
    void fileProgressTick();
    void completeTask();
    void showCompletionAlertWithMessage(const std::string& message, bool respring);
    // How the end of a run is told: the text of completedKey, or, when the
    // run could not do all it was asked, what it could not do.
    std::string outcomeText(const char* completedKey) const;
    void reset();
    // Whether the pending mark is clear and the core has stopped.
    bool isRunFinished() const;

    // ---- appearance
    void loadView() override;
    // Below iOS 6, after a memory warning took the view: the cleanup view
    // goes and is made again with the next load.
    void viewDidUnload() override;
    UIStatusBarStyle preferredStatusBarStyle() const override;

private:
    void requireSettings(const void* settings, const char* name) const;
    // A file-count operation of the core over one of the settings.
    template <typename Settings>
    void runSettingsFileTask(void (SWCore::*method)(Settings&), Settings* settings, const char* settingsName,
                             const std::string& title, UIViewController& controller);
    // The log of the run, over the runner (closing it closes both).
    void showLog();
    // The interstitial after a run that removed files, then completeTask.
    void finishWithInterstitial();
    std::weak_ptr<SWCleanupViewController> weakSelf();

    SWCore* core_;
    SWCleanupSettings* cleanupSettings_ = nullptr;
    SWAssetsSettings* assetsSettings_ = nullptr;
    SWLanguagesSettings* languagesSettings_ = nullptr;
    std::shared_ptr<SWAdController> adController_;
    std::shared_ptr<SWTextViewControllerProvider> textProvider_;
    std::shared_ptr<SWCleanupView> cleanupView_;
    std::optional<std::vector<std::string>> activeSteps_;
    Block completionHandler_;
    std::weak_ptr<NSTimer> timer_;
    bool exitOnComplete_ = false;
    // Shared with the worker, which may still hold it after the runner has gone.
    std::shared_ptr<std::atomic<bool>> pending_ = std::make_shared<std::atomic<bool>>(false);
};
