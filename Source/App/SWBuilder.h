#pragma once
// The composition root: the one place that creates the long-lived objects of
// the engine and wires them together. One instance per process, made on the
// first request and kept until the process ends.
//
// Each accessor follows one of three rules: "once" (made on the first
// request, kept and answered ever after, with its extra step done as it is
// made: a registration with the standard defaults or an observation of
// "SWLocalizationNotification"), "kept" (a process-wide object answered as
// it is, registered on the first request) and "fresh" (a new object on every
// call, owned by the caller). Collaborators come through the builder's own
// accessors, so the first request for the core makes and registers the
// application list first, and every object registered with the defaults
// carries its stored state before anyone else sees it.
//
// Used on the main thread only: the command line and the terminal menus
// fetch every collaborator there before they hand work to another queue.

#include <cstdint>
#include <memory>
#include <vector>

#include "App/SWControllerBuilder.h"
#include "Foundation/NSNotificationCenter.h"

class NSUserDefaults;
class SWAdController;
class SWAdProvider;
class SWAdScheduler;
struct SWBuildProfile;
class SWAppList;
class SWAssetsSettings;
class SWCleanupSettings;
class SWAptSourcesClearer;
class SWCore;
class SWCSAddonsViewController;
class SWCustomCleanupDetailViewController;
class SWCustomCleanupViewController;
class SWTreeNavigationController;
class SWDaemonList;
class SWDaemonsViewController;
class SWDictionariesViewController;
class SWPreferenceBundlesViewController;
class SWPreferenceFilesViewController;
class SWWallpapersViewController;
class SWDictionaryList;
class SWFontsFolderMover;
class SWLanguagesSettings;
class SWLocalizationManager;
class SWLogger;
class SWPackageWorkspace;
class SWPluginLoader;
class SWPreferenceFileList;
class SWSystemRestore;
class SWRemovalSettings;
class SWUserInterfaceSettings;
class SWWallpaperList;
class SWImageCache;
class SWIntentHandler;
class SWKeyboardListener;
class SWLanguageSelectionViewController;
class SWLanguageToolsViewController;
class SWNavigationController;
class SWThemingEngine;
class SWTabBarController;
class SWToolsViewController;
class SWCleanViewController;
class SWCleanupViewController;
class SWExcludedAppsViewController;
class SWFlowController;
class SWImageToolsViewController;
class SWTextViewControllerProvider;
class SWSettingsViewController;
class SWMoreInfoViewController;
class SWViewController;
class UIViewController;
class UIWindow;

class SWBuilder : public SWControllerBuilder {
public:
    static SWBuilder& shared();

    SWBuilder(const SWBuilder&) = delete;
    SWBuilder& operator=(const SWBuilder&) = delete;

    // Once: the application catalogue, registered with the standard defaults
    // as it is made, so that its stored exclusions are loaded at once.
    std::shared_ptr<SWAppList> appList();
    // Once: the cleaning core, over the builder's application list.
    SWCore& core();
    // Once: the package workspace over the builder's application list (it
    // starts its own background load).
    std::shared_ptr<SWPackageWorkspace> packageWorkspace();
    // Once: the launch daemons, localized again on every change of the user
    // language.
    std::shared_ptr<SWDaemonList> daemonList();
    // Once: the home-screen plug-ins, registered with the standard defaults
    // as they are made, which loads the stored choices at once.
    std::shared_ptr<SWPluginLoader> pluginLoader();
    // Once: the preference files, over the builder's application list and
    // package workspace.
    std::shared_ptr<SWPreferenceFileList> preferenceFileList();
    // Once: the installed dictionaries and the stored wallpapers.
    std::shared_ptr<SWDictionaryList> dictionaryList();
    std::shared_ptr<SWWallpaperList> wallpaperList();
    // Kept: the standard defaults, observing "SWLocalizationNotification"
    // from the first request on (a change of language drops the protected
    // languages from the languages to remove).
    NSUserDefaults& defaults();
    // Kept: the shared localization manager, registered with the standard
    // defaults on the first request, which loads the stored language.
    std::shared_ptr<SWLocalizationManager> localizationManager();

    // The builder's defaults seen through each settings protocol: one and
    // the same object, so a change through one shows through all.
    SWRemovalSettings& removalSettings();
    SWCleanupSettings& cleanupSettings();
    SWAssetsSettings& assetsSettings();
    SWLanguagesSettings& languagesSettings();
    SWUserInterfaceSettings& userInterfaceSettings();

    // Fresh: a plain logger that writes nothing.
    std::unique_ptr<SWLogger> logger();
    // Fresh: the package sources' list clearer and the fonts-folder mover.
    std::unique_ptr<SWAptSourcesClearer> aptSourcesClearer();
    std::unique_ptr<SWFontsFolderMover> fontsFolderMover();
    // Fresh: a system restore over the builder's package workspace and
    // daemon list.
    std::unique_ptr<SWSystemRestore> systemRestore();

    // Fresh: the ad providers of the running build, each over a new adapter
    // with the starting priority 1: AdMob, AdColony from iOS 8, MoPub from
    // iOS 9; the build for iOS 6 and 7 has AdMob alone, the build for iOS 4
    // and 5 none. The overload decides for any build and system.
    std::vector<std::shared_ptr<SWAdProvider>> adProviders();
    static std::vector<std::shared_ptr<SWAdProvider>> adProviders(const SWBuildProfile& profile,
                                                                   double foundationVersion);
    // Fresh: a scheduler over a fresh provider list and the builder's defaults.
    std::shared_ptr<SWAdScheduler> adScheduler();
    // Once: the ad controller over a fresh scheduler (which starts fetching
    // the priorities as it is made).
    std::shared_ptr<SWAdController> adController();

    // ---- the user-interface side (main thread only)

    // Once: the window, with the main screen's bounds.
    std::shared_ptr<UIWindow> window();
    // Kept: the process's one keyboard listener.
    SWKeyboardListener& keyboardListener();
    // Once: the image cache over the builder's application list.
    std::shared_ptr<SWImageCache> imageCache();
    // Once: the theming engine over the window (its first request makes
    // the window) and the user-interface settings.
    SWThemingEngine& themingEngine();
    // Once: where URL requests and shortcut items go, over the plug-in
    // loader, the ad controller and the flow controller; it refreshes the
    // shortcut items on every change of the user language.
    SWIntentHandler& intentHandler();
    // Once: the two flows of the requests from outside, over this builder.
    std::shared_ptr<SWFlowController> flowController();
    // Once: the root tab bar controller: navigation controllers around a new
    // tools, clean and settings screen, in that order, with Clean (index 1)
    // selected.
    std::shared_ptr<SWTabBarController> rootViewController() override;

    // Once: the cleanup runner over the core, the one settings object and
    // the ad controller, with the text-viewer provider, then configured;
    // shared by every screen that starts operations.
    std::shared_ptr<SWCleanupViewController> cleanupViewController() override;
    // Once: what shows the cleanup log, over the keyboard listener.
    std::shared_ptr<SWTextViewControllerProvider> textViewControllerProvider();
    // Fresh, configured: the applications left out of what the mask's bit
    // covers (1 cleaning, 2 image tools, 4 language tools).
    std::shared_ptr<SWExcludedAppsViewController> buildExcludedAppsViewController(uint64_t exclusionMask);
    // Fresh, configured: the image tools over the assets settings, with the
    // shared cleanup runner and their own excluded-applications screen.
    std::shared_ptr<SWImageToolsViewController> buildImageToolsViewController();

    // Fresh, configured screens: the three tabs' roots. The tools screen
    // gets a package-source clearer, before iOS 7 a fonts-folder mover, and
    // new screens for each of its rows (the add-ons screen is the shared
    // one); the clean screen gets the shared cleanup runner.
    std::shared_ptr<SWToolsViewController> buildToolsViewController();
    std::shared_ptr<SWCleanViewController> buildCleanViewController();
    // The settings screen also gets the shared cleanup runner, a new
    // more-information screen (not configured) and the text-viewer provider.
    std::shared_ptr<SWSettingsViewController> buildSettingsViewController();
    std::shared_ptr<SWMoreInfoViewController> buildMoreInfoViewController();
    // Fresh, configured: the language tools with the shared cleanup runner,
    // a new language selection and (when there is one) a new screen of the
    // applications left out of the language tools; the selection alone.
    std::shared_ptr<SWLanguageToolsViewController> buildLanguageToolsViewController();
    std::shared_ptr<SWLanguageSelectionViewController> buildLanguageSelectionViewController();
    // Fresh: a navigation controller around the screen (not configured).
    std::shared_ptr<SWNavigationController> buildNavController(std::shared_ptr<UIViewController> rootViewController);
    // What every built screen gets, right after it is made: the ad
    // controller as its banner listener, the keyboard listener and the image
    // cache.
    void configureSWViewController(SWViewController& controller);

    // ---- the Tools tab's list screens, configured: fresh on every call,
    // except the add-ons screen, which is made once (its pending switches
    // and its place in the URL routes last the whole process).
    std::shared_ptr<SWDaemonsViewController> buildDaemonsViewController();
    std::shared_ptr<SWPreferenceBundlesViewController> buildPreferenceBundlesViewController();
    std::shared_ptr<SWCSAddonsViewController> dylibsViewController() override;
    std::shared_ptr<SWDictionariesViewController> buildDictionariesViewController();
    // The screen is also the preference-file list's reload delegate.
    std::shared_ptr<SWPreferenceFilesViewController> buildPreferenceFilesViewController();
    std::shared_ptr<SWWallpapersViewController> buildWallpapersViewController();

    // ---- the custom cleanup screens: fresh on every call. The list (with a
    // new editor) and the editor (with a new file tree browser whose
    // delegate it is) are configured; the browser is not, and gets the
    // image cache alone.
    std::shared_ptr<SWCustomCleanupViewController> buildCustomCleanupViewController();
    std::shared_ptr<SWCustomCleanupDetailViewController> buildCustomCleanupDetailViewController();
    std::shared_ptr<SWTreeNavigationController> buildTreeNavigationController();

private:
    SWBuilder() = default;

    std::shared_ptr<SWAppList> appList_;
    std::unique_ptr<SWCore> core_;
    std::shared_ptr<SWPackageWorkspace> packageWorkspace_;
    std::shared_ptr<SWDaemonList> daemonList_;
    NSObserverToken daemonListLocalization_;
    std::shared_ptr<SWPluginLoader> pluginLoader_;
    std::shared_ptr<SWPreferenceFileList> preferenceFileList_;
    std::shared_ptr<SWDictionaryList> dictionaryList_;
    std::shared_ptr<SWWallpaperList> wallpaperList_;
    NSObserverToken defaultsLocalization_;
    bool localizationManagerRegistered_ = false;
    std::shared_ptr<SWAdController> adController_;
    std::shared_ptr<UIWindow> window_;
    std::shared_ptr<SWImageCache> imageCache_;
    std::unique_ptr<SWThemingEngine> themingEngine_;
    std::unique_ptr<SWIntentHandler> intentHandler_;
    NSObserverToken intentHandlerLocalization_;
    std::shared_ptr<SWFlowController> flowController_;
    std::shared_ptr<SWTabBarController> rootViewController_;
    std::shared_ptr<SWCleanupViewController> cleanupViewController_;
    std::shared_ptr<SWCSAddonsViewController> dylibsViewController_;
    std::shared_ptr<SWTextViewControllerProvider> textViewControllerProvider_;
};
