/*
 * Runs the cleaning core's long operations behind one presented screen and shows their progress.
 * Each operation checks the settings it needs, sets or keeps a completion handler, and hands a
 * task block to runCleanupTask (step progress) or runFileProgressTask (file count); both end in
 * runTask. runTask presents the runner and installs appear callbacks; once it has appeared, they
 * set the shared pending flag, start a repeating timer and run the block on the high-priority
 * global queue. Each tick reads the core's counters until isRunFinished, then drops the timer and
 * completes at once after an analysis, or after the ad controller's interstitial otherwise.
 * completeTask releases the long-running task, arranges reset for when the runner disappears, and
 * gives the cleanup view the handler, which shows the log or an alert.
 */
#include "Controller/ViewController/SWCleanupViewController.h"

#include "Ads/SWAdController.h"
#include "Controller/ViewController/SWTextViewControllerProvider.h"
#include "Categories/UIApplication+Close.h"
#include "Categories/UIViewController+SWModal.h"
#include "Dispatch/Dispatch.h"
#include "Foundation/NSException.h"
#include "Foundation/NSFoundationVersion.h"
#include "Model/NSUserDefaults+SWPreferences.h"
#include "Model/SWCore.h"
#include "Services/SWLocalizationManager.h"
#include "Services/SWLongRunningTasks.h"
#include "Services/UIDevice+Actions.h"
#include "UIKit/UIApplication.h"
#include "View/Alerts/SWAlertController+SWPresets.h"
#include "View/Presenters/SWActivityHUD.h"
#include "View/SWCleanupView.h"
#include "View/Theming/UIColor+SWColorScheme.h"

namespace {

// Seconds between progress ticks of the repeating timer that runTask schedules.
constexpr double kTickInterval = 0.5;

// The file-count footer, e.g. 42 files gives the PROCESSEDFILES text, then ": 42".
std::string processedFilesText(uint64_t count) {
    return SWLocalizedString("PROCESSEDFILES") + ": " + std::to_string(count);
}

// The steps whose completion alert offers a respring; runCleanup tests the same two keys against
// the enabled steps.
bool offersRespring(const std::string& key) { return key == "CACHEFILES" || key == "TEMPFILES"; }

// The application's delegate counts the long-running tasks (it is absent in
// tests that run no application).
void startLongRunningTask() {
    // Without an application delegate's task counter (tests), starting and stopping do nothing.
    if (auto* tasks = SWLongRunningTasks::ofApplication()) tasks->startLongRunningTask();
}
void stopLongRunningTask() {
    if (auto* tasks = SWLongRunningTasks::ofApplication()) tasks->stopLongRunningTask();
}

}  // namespace

SWCleanupViewController::SWCleanupViewController(SWCore* core, SWCleanupSettings* cleanupSettings,
                                                 SWAssetsSettings* assetsSettings,
                                                 SWLanguagesSettings* languagesSettings,
                                                 std::shared_ptr<SWAdController> adController)
    : core_(core),
      cleanupSettings_(cleanupSettings),
      assetsSettings_(assetsSettings),
      languagesSettings_(languagesSettings),
      adController_(std::move(adController)) {
    // The assets settings are left out of the check, so the asset operations report their absence
    // only when they are asked to run.
    if (!core_ || !adController_ || !cleanupSettings_ || !languagesSettings_)
        throw NSException(NSInternalInconsistencyException,
                          "Invalid parameter not satisfying: core && adController && cleanupSettings && languagesSettings");
    // Below the iOS 7 Foundation version the runner flips in; from it on it slides up from the
    // bottom.
    setModalTransitionStyle(NSFoundationVersionNumber() < kSWFoundationVersion_iOS_7_0 ? UIModalTransitionStyleFlipHorizontal
                                                                                     : UIModalTransitionStyleCoverVertical);
}

SWCleanupViewController::SWCleanupViewController(SWCore* core, std::shared_ptr<SWAdController> adController)
    : core_(core), adController_(std::move(adController)) {
    if (!core_ || !adController_)
        throw NSException(NSInternalInconsistencyException, "Invalid parameter not satisfying: core && adController");
    setModalTransitionStyle(NSFoundationVersionNumber() < kSWFoundationVersion_iOS_7_0 ? UIModalTransitionStyleFlipHorizontal
                                                                                     : UIModalTransitionStyleCoverVertical);
}

// The run loop keeps a scheduled timer alive on its own, so a runner that goes mid-run stops it
// here; the tick would do nothing anyway through its weak reference.
SWCleanupViewController::~SWCleanupViewController() {
    if (auto timer = timer_.lock()) timer->invalidate();
}

// Callbacks and blocks hold this weak pointer, so a callback that outlives the runner finds it
// expired and returns without acting.
std::weak_ptr<SWCleanupViewController> SWCleanupViewController::weakSelf() {
    return std::static_pointer_cast<SWCleanupViewController>(sharedController());
}

// ---- state ------------------------------------------------------------------------

const std::shared_ptr<SWCleanupView>& SWCleanupViewController::cleanupView() {
    // Made with a zero frame; viewDidUnload drops it, so the next call makes a fresh one.
    if (!cleanupView_) cleanupView_ = std::make_shared<SWCleanupView>(CGRectZero);
    return cleanupView_;
}

std::vector<std::string> SWCleanupViewController::activeSteps() const {
    // An override from runCleanupStep wins; reset clears it, which falls back to the settings'
    // enabled steps.
    if (activeSteps_) return *activeSteps_;
    return cleanupSettings_ ? cleanupSettings_->enabledCleanupSteps() : std::vector<std::string>{};
}

void SWCleanupViewController::setTimer(const std::shared_ptr<NSTimer>& timer) {
    auto previous = timer_.lock();
    // Setting the same timer again must not invalidate the live one; setting null invalidates the
    // current one, which is how ticks and reset stop it.
    if (previous == timer) return;
    if (previous) previous->invalidate();
    timer_ = timer;
}

bool SWCleanupViewController::analyze() const { return core_->analyze(); }

void SWCleanupViewController::setAnalyze(bool analyze) { core_->setAnalyze(analyze); }

// The pending flag covers the time before the core has started running on the worker, so the first
// tick cannot mistake a run that has not begun for one that is over.
bool SWCleanupViewController::isRunFinished() const { return !isTaskPending() && !core_->isRunning(); }

void SWCleanupViewController::requireSettings(const void* settings, const char* name) const {
    // The runner made without settings can only handle backups; asking it for
    // more is a programmer error, reported before anything is presented.
    if (!settings)
        throw NSException(NSInternalInconsistencyException, std::string("Invalid parameter not satisfying: ") + name);
}

// ---- operations -------------------------------------------------------------------

void SWCleanupViewController::runCleanup(UIViewController& controller) {
    // Throws before anything is presented or any handler is replaced.
    requireSettings(cleanupSettings_, "cleanupSettings");
    SWCleanupSettings& settings = *cleanupSettings_;
    // The respring is offered when either the cache or temporary files step is among the enabled
    // steps of a full clean.
    setCleanupCompletionHandlerWithRespring(settings.isCleanupStepEnabled("CACHEFILES") ||
                                            settings.isCleanupStepEnabled("TEMPFILES"));
    SWCore& core = *core_;
    runCleanupTask([&core, &settings] { core.cleanWithSettings(settings); }, controller);
}

void SWCleanupViewController::runCleanupStep(const std::string& key, UIViewController& controller) {
    requireSettings(cleanupSettings_, "cleanupSettings");
    // A single step makes the progress go from 0 at step 0 to 1 at step 1, and the footer names
    // this step.
    setActiveSteps(std::vector<std::string>{key});
    setCleanupCompletionHandlerWithRespring(offersRespring(key));
    SWCore& core = *core_;
    SWCleanupSettings& settings = *cleanupSettings_;
    runCleanupTask([&core, &settings, key] { core.cleanStep(key, settings); }, controller);
}

template <typename Settings>
void SWCleanupViewController::runSettingsFileTask(void (SWCore::*method)(Settings&), Settings* settings,
                                                  const char* settingsName, const std::string& title,
                                                  UIViewController& controller) {
    // Throws when the runner was made without this settings object.
    requireSettings(settings, settingsName);
    SWCore& core = *core_;
    runFileProgressTask([&core, method, settings] { (core.*method)(*settings); }, title, controller);
}

void SWCleanupViewController::removeLanguages(UIViewController& controller) {
    runSettingsFileTask(&SWCore::removeLanguagesWithSettings, languagesSettings_, "languagesSettings",
                        SWLocalizedString("LANGUAGES"), controller);
}

void SWCleanupViewController::removeKeyboards(UIViewController& controller) {
    runSettingsFileTask(&SWCore::removeKeyboardsWithSettings, languagesSettings_, "languagesSettings",
                        SWLocalizedString("KEYBOARDS"), controller);
}

void SWCleanupViewController::removeVoices(UIViewController& controller) {
    runSettingsFileTask(&SWCore::removeVoiceControlLanguagesWithSettings, languagesSettings_, "languagesSettings",
                        SWLocalizedString("VOICECONTROLLANGUAGES"), controller);
}

void SWCleanupViewController::removeImagesWithScale(unsigned scale, UIViewController& controller) {
    requireSettings(assetsSettings_, "assetsSettings");
    SWCore& core = *core_;
    SWAssetsSettings& settings = *assetsSettings_;
    // The title carries the scale, e.g. scale 2 gives the RETINAIMAGES text followed by " (@2x)".
    runFileProgressTask([&core, &settings, scale] { core.removeImagesWithScale(scale, settings); },
                        SWLocalizedString("RETINAIMAGES") + " (@" + std::to_string(scale) + "x)", controller);
}

void SWCleanupViewController::removeIPadImages(UIViewController& controller) {
    runSettingsFileTask(&SWCore::removeIPadImagesWithSettings, assetsSettings_, "assetsSettings",
                        SWLocalizedString("IPADIMAGES"), controller);
}

void SWCleanupViewController::remove4InchImages(UIViewController& controller) {
    runSettingsFileTask(&SWCore::remove4InchImagesWithSettings, assetsSettings_, "assetsSettings",
                        SWLocalizedString("4INCHIMAGES"), controller);
}

void SWCleanupViewController::removeITunesArtworks(UIViewController& controller) {
    runSettingsFileTask(&SWCore::removeITunesArtworksWithSettings, assetsSettings_, "assetsSettings",
                        SWLocalizedString("ITUNESARTWORKFILES"), controller);
}

void SWCleanupViewController::restoreBackupFiles(UIViewController& controller) {
    std::weak_ptr<SWCleanupViewController> weak = weakSelf();
    // A restore reports the processed file count instead of freed space and deleted files;
    // removeBackupFiles sets no handler and so gets the default one from completionHandler().
    setCompletionHandler([weak] {
        auto self = weak.lock();
        if (!self) return;
        self->showCompletionAlertWithMessage(
            self->outcomeText("OPERATIONCOMPLETED") + "\n" + processedFilesText(self->core().fileCount()), false);
    });
    SWCore& core = *core_;
    runFileProgressTask([&core] { core.restoreBackupFiles(); }, SWLocalizedString("RESBAKLBL"), controller);
}

void SWCleanupViewController::removeBackupFiles(UIViewController& controller) {
    SWCore& core = *core_;
    runFileProgressTask([&core] { core.removeBackupFiles(); }, SWLocalizedString("REMBAKLBL"), controller);
}

// ---- running ----------------------------------------------------------------------

void SWCleanupViewController::runCleanupTask(Block task, UIViewController& controller) {
    // The steps are read once here only to name the first one in the footer; the ticks read them
    // again.
    auto steps = activeSteps();
    const auto& view = cleanupView();
    if (steps.empty()) {
        // Every step is off (a request from outside the clean screen): the
        // core will count nothing, so the run shows its completed state from
        // the start rather than naming a step that does not exist.
        view->setFooterText(SWLocalizedString("OPERATIONCOMPLETED"), false);
        view->setProgress(1.0f, false);
    } else {
        view->setFooterText(SWLocalizedString(steps.front()), false);
    }
    // The title follows the core's analyze flag as it stands when the run is requested.
    view->setTitleText(SWLocalizedString(analyze() ? "ANALYZELBL" : "CLEANLBL"));
    runTask(std::move(task), controller, SWCleanupViewModeStep);
}

void SWCleanupViewController::runFileProgressTask(Block task, const std::string& title, UIViewController& controller) {
    // Clears the previous run's count from the footer before the screen appears.
    setProcessed(0);
    cleanupView()->setTitleText(title + "...");
    runTask(std::move(task), controller, SWCleanupViewModeFile);
}

void SWCleanupViewController::runTask(Block task, UIViewController& controller, unsigned long mode) {
    std::weak_ptr<SWCleanupViewController> weak = weakSelf();
    // The mode is set before the view is visible, so it never shows the wrong layout.
    setWillAppearCallback([weak, mode] {
        if (auto self = weak.lock()) self->cleanupView()->setMode(mode);
    });
    setDidAppearCallback([weak, mode, task = std::move(task)] {
        auto self = weak.lock();
        if (!self) return;
        self->cleanupView()->startAnimating();
        // A copy of the pointer keeps the flag alive for the worker even if the runner has gone by
        // the time the task returns.
        auto pending = self->pending_;
        // Set before the timer and the dispatch, so no tick can run before the flag is up.
        pending->store(true, std::memory_order_release);
        // The mode chosen at request time selects which tick reads the core: the file count or the
        // step count.
        auto timer = NSTimer::scheduledTimerWithTimeInterval(kTickInterval, true, [weak, mode](NSTimer&) {
            auto runner = weak.lock();
            if (!runner) return;
            if (mode == SWCleanupViewModeFile)
                runner->fileProgressTick();
            else
                runner->progressTick();
        });
        self->setTimer(timer);
        std::weak_ptr<NSTimer> weakTimer = timer;
        // The worker holds the task and the flag but only a weak pointer to the timer, so it keeps
        // no timer alive.
        dispatch_async(dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_HIGH, 0), [task, pending, weakTimer] {
            task();
            pending->store(false, std::memory_order_release);
            // The screen still learns of the run only through the timer's
            // tick; its last one comes as soon as the run is over rather than
            // up to half a second later. A tick that already saw the end has
            // invalidated the timer.
            dispatch_async(dispatch_get_main_queue(), [weakTimer] {
                // Firing runs the tick at once on the main thread; an invalidated or released
                // timer is skipped.
                if (auto live = weakTimer.lock(); live && live->isValid()) live->fire();
            });
        });
    });
    // The run holds the application from the request on, not from the
    // moment its screen has slid in: a launch that asks for a clean and
    // goes to the background at once (a home-screen plug-in's request, a
    // shortcut) still sees it through. A presentation the platform refused
    // never appears, and holds nothing.
    startLongRunningTask();
    UIViewControllerSWModal::SWPresentViewController(controller, sharedController(), true);
    // The caller showing another modal controller means the presentation did not take, so the
    // callbacks are dropped and the hold taken above is given back.
    if (controller.modalViewController() != this) {
        setWillAppearCallback(nullptr);
        setDidAppearCallback(nullptr);
        stopLongRunningTask();
    }
}

void SWCleanupViewController::setStep(uint64_t step) {
    auto steps = activeSteps();
    if (steps.empty()) return;
    // Progress is step over the number of steps, e.g. 4 steps at step 1 gives 0.25; at step 4 it
    // reaches 1.0 and the footer keeps its last step name.
    cleanupView()->setProgress((1.0f / static_cast<float>(steps.size())) * static_cast<float>(step), true);
    if (step < steps.size()) cleanupView()->setFooterText(SWLocalizedString(steps[step]), true);
}

void SWCleanupViewController::setProcessed(uint64_t count) {
    cleanupView()->setFooterText(processedFilesText(count), false);
}

void SWCleanupViewController::progressTick() {
    if (!isRunFinished()) {
        // Still running: the core's step count moves the bar and the footer.
        setStep(core_->stepCount());
        return;
    }
    // Invalidating first makes the worker's final fire and any later tick do nothing, so the end
    // is handled once.
    setTimer(nullptr);
    cleanupView()->setFooterText(SWLocalizedString("OPERATIONCOMPLETED"), true);
    // An analysis completes without filling the bar and without the interstitial.
    if (analyze()) {
        completeTask();
        return;
    }
    cleanupView()->setProgress(1.0f, true);
    finishWithInterstitial();
}

void SWCleanupViewController::fileProgressTick() {
    // Updated before the check, so the footer shows the final count on the last tick too.
    setProcessed(core_->fileCount());
    if (!isRunFinished()) return;
    setTimer(nullptr);
    if (analyze())
        completeTask();
    else
        finishWithInterstitial();
}

void SWCleanupViewController::finishWithInterstitial() {
    std::weak_ptr<SWCleanupViewController> weak = weakSelf();
    // The interstitial is shown over the runner; completion waits for its handler.
    adController_->showInterstitialWithRootViewController(sharedController(), [weak] {
        if (auto self = weak.lock()) self->completeTask();
    });
}

void SWCleanupViewController::completeTask() {
    // Gives back the hold taken in runTask when the run was requested.
    stopLongRunningTask();
    std::weak_ptr<SWCleanupViewController> weak = weakSelf();
    // Resetting only once the runner has disappeared keeps the analyze flag and exit setting for
    // the completion handler and its alert.
    setDidDisappearCallback([weak] {
        if (auto self = weak.lock()) self->reset();
    });
    // The view receives the set handler, or a fresh default one when none was set.
    cleanupView()->completeWithHandler(completionHandler());
}

// ---- completion -------------------------------------------------------------------

std::string SWCleanupViewController::outcomeText(const char* completedKey) const {
    // Notes the core recorded during the run replace the plain completed text; e.g. one unknown
    // note "X" and the unreadable-record note give "X", a newline, then the
    // BACKUPRECORDUNREADABLEMSG text.
    const auto& notes = core().summaryNotes();
    if (notes.empty()) return SWLocalizedString(completedKey);
    std::string text;
    for (const auto& note : notes) {
        if (!text.empty()) text += "\n";
        // The two known notes are matched by value and shown in their localized form; any other
        // note is shown as it stands.
        if (note == SWCore::kBackupRecordUnreadableNote) {
            text += SWLocalizedString("BACKUPRECORDUNREADABLEMSG");
        } else if (note == SWCore::kBackupSearchFailedNote) {
            text += SWLocalizedString("BACKUPSEARCHFAILEDMSG");
        } else {
            text += note;
        }
    }
    return text;
}

SWCleanupViewController::Block SWCleanupViewController::completionHandler() {
    // A set handler wins; the default one is built on each call and never stored.
    if (completionHandler_) return completionHandler_;
    std::weak_ptr<SWCleanupViewController> weak = weakSelf();
    return [weak] {
        auto self = weak.lock();
        if (!self) return;
        // After an analysis the default handler shows the log; after a clean it shows an alert
        // with the outcome, freed space and deleted files, with no respring offered.
        if (self->analyze()) {
            self->showLog();
            return;
        }
        const SWCore& core = self->core();
        self->showCompletionAlertWithMessage(self->outcomeText("OPERATIONCOMPLETED") + "\n" + SWLocalizedString("FREEDSPACE") + ": " +
                                                 core.humanReadableFreedSpace() + "\n" + SWLocalizedString("DELETEDFILES") +
                                                 ": " + std::to_string(core.fileCount()),
                                             false);
    };
}

void SWCleanupViewController::setCleanupCompletionHandlerWithRespring(bool respring) {
    std::weak_ptr<SWCleanupViewController> weak = weakSelf();
    // An analysis ends with the log alone, so the respring flag is ignored.
    if (analyze()) {
        setCompletionHandler([weak] {
            if (auto self = weak.lock()) self->showLog();
        });
        return;
    }
    setCompletionHandler([weak, respring] {
        auto self = weak.lock();
        if (!self) return;
        const SWCore& core = self->core();
        std::string message = SWLocalizedString("CLEANUPCOMPLETED") + "\n" + SWLocalizedString("FREEDSPACE") + ": " +
                              core.humanReadableFreedSpace() + "\n" + SWLocalizedString("DELETEDFILES") + ": " +
                              std::to_string(core.fileCount());
        // With a respring the message gains the RESPRINGMSG1 line and the alert asks Yes or No.
        if (respring) message += "\n" + SWLocalizedString("RESPRINGMSG1");
        self->showCompletionAlertWithMessage(message, respring);
    });
}

void SWCleanupViewController::showLog() {
    if (textProvider_) textProvider_->presentTextViewControllerOfType(SWTextViewControllerTypeCleanupLog, *this);
}

void SWCleanupViewController::showCompletionAlertWithMessage(const std::string& message, bool respring) {
    std::weak_ptr<SWCleanupViewController> weak = weakSelf();
    // Taken now, so the closing action uses the setting the alert was made with.
    bool exitOnComplete = exitOnComplete_;
    auto closing = [weak, exitOnComplete](SWAlertAction&) {
        if (exitOnComplete) {
            // The application is closed instead of dismissing the screens.
            UIApplicationClose::close(UIApplication::sharedApplication());
            return;
        }
        // Dismisses the runner and whatever it presented, such as the log.
        if (auto self = weak.lock()) UIViewControllerSWModal::SWDismissViewControllerHierarchy(*self);
    };
    std::shared_ptr<SWAlertController> alert;
    if (respring) {
        // Yes runs the device's UI cache rebuild and respring under a cleanup-style HUD and
        // dismisses the alert by itself; No closes as OK would.
        auto yes = SWAlertAction::actionWithTitle(SWLocalizedString("YES"), UIAlertActionStyleDefault,
                                                  SWDeviceActionRebuildUICacheAndRespring, SWActivityHUD::hudWithCleanupStyle());
        yes->setAutoDismissFlag(true);
        auto no = SWAlertAction::actionWithTitle(SWLocalizedString("NO"), UIAlertActionStyleCancel, closing);
        alert = SWAlertControllerSWPresets::defaultAlertWithActions({yes, no});
    } else {
        // The exit setting goes to the OK alert preset as well.
        alert = SWAlertControllerSWPresets::okAlertWithHandler(closing, exitOnComplete);
    }
    alert->setMessage(message);
    alert->showInViewController(this);
}

void SWCleanupViewController::reset() {
    // Returns every per-run setting to its default so the next operation starts from the
    // constructor's state.
    setAnalyze(false);
    exitOnComplete_ = false;
    setTimer(nullptr);
    setWillAppearCallback(nullptr);
    setDidAppearCallback(nullptr);
    completionHandler_ = nullptr;
    activeSteps_.reset();
    cleanupView()->reset();
}

// ---- appearance -------------------------------------------------------------------

void SWCleanupViewController::loadView() { setView(cleanupView()); }

void SWCleanupViewController::viewDidUnload() {
    // The next load makes a new cleanup view through cleanupView().
    cleanupView_.reset();
    SWViewController::viewDidUnload();
}

UIStatusBarStyle SWCleanupViewController::preferredStatusBarStyle() const {
    // The colour scheme's cleanup style is converted to the platform's status bar style.
    return static_cast<UIStatusBarStyle>(UIColorSWColorScheme::cleanupStatusBarStyle());
}
