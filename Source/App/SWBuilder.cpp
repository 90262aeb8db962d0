/*
 * Builds and keeps the process's shared engine and screen objects, and hands each caller its
 * collaborators. Lazy accessors make an object on its first request from the builder's own
 * accessors, so asking for one object can first make and register the objects it depends on. For
 * example, core() makes the application list first, and that registration also makes the defaults
 * observe the language change. The builder methods put the three tabs together from fresh screens.
 * Each screen is set up by configureSWViewController, and the cleanup runner, the add-ons screen
 * and the text-viewer provider are made once and shared by all of them.
 */
#include "App/SWBuilder.h"

#include "Ads/SWAdColony.h"
#include "App/SWFlowController.h"
#include "App/SWIntentHandler.h"
#include "Controller/ViewController/CustomCleanup/SWCustomCleanupDetailViewController.h"
#include "Controller/ViewController/CustomCleanup/SWCustomCleanupViewController.h"
#include "Controller/ViewController/CustomCleanup/SWTreeNavigationController.h"
#include "Controller/ViewController/DeletableItems/SWDictionariesViewController.h"
#include "Controller/ViewController/DeletableItems/SWPreferenceFilesViewController.h"
#include "Controller/ViewController/DeletableItems/SWWallpapersViewController.h"
#include "Controller/ViewController/SWCleanViewController.h"
#include "Controller/ViewController/SWCleanupViewController.h"
#include "Controller/ViewController/SWExcludedAppsViewController.h"
#include "Controller/ViewController/SWImagePreviewController.h"
#include "Controller/ViewController/SWImageToolsViewController.h"
#include "Controller/ViewController/SWLanguageSelectionViewController.h"
#include "Controller/ViewController/SWLanguageToolsViewController.h"
#include "Controller/ViewController/SWNavigationController.h"
#include "Controller/ViewController/SWSettingsViewController.h"
#include "Controller/ViewController/SWMoreInfoViewController.h"
#include "Controller/ViewController/SWTabBarController.h"
#include "Controller/ViewController/SWTextViewControllerProvider.h"
#include "Controller/ViewController/SWToolsViewController.h"
#include "Controller/ViewController/TogglableItems/SWCSAddonsViewController.h"
#include "Controller/ViewController/TogglableItems/SWDaemonsViewController.h"
#include "Controller/ViewController/TogglableItems/SWPreferenceBundlesViewController.h"
#include "Services/SWImageCache.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UIWindow.h"
#include "View/SWKeyboardListener.h"
#include "View/SWViewController.h"
#include "View/Theming/SWThemingEngine.h"
#include "Ads/SWAdController.h"
#include "Ads/SWAdMob.h"
#include "Ads/SWAdScheduler.h"
#include "Ads/SWMoPub.h"
#include "Categories/NSUserDefaults+SWUserDefaultsSync.h"
#include "Foundation/NSFoundationVersion.h"
#include "Product/SWBuildProfile.h"
#include "Foundation/NSUserDefaults.h"
#include "Model/Items/Deletable/SWDictionaryList.h"
#include "Model/Items/Deletable/SWPreferenceFileList.h"
#include "Model/Items/Deletable/SWWallpaperList.h"
#include "Model/Items/Togglable/SWDaemonList.h"
#include "Model/NSUserDefaults+SWLocalization.h"
#include "Model/NSUserDefaults+SWPreferences.h"
#include "Model/Packages/SWPackageWorkspace.h"
#include "Model/Plugins/SWPluginLoader.h"
#include "Model/SWAppList.h"
#include "Model/SWAptSourcesClearer.h"
#include "Model/SWCore.h"
#include "Model/SWFontsFolderMover.h"
#include "Model/SWSystemRestore.h"
#include "Services/SWLocalizationManager.h"
#include "Services/SWLogger.h"

// Gives the single builder of the process, which every other part goes through.
SWBuilder& SWBuilder::shared() {
    // Made once, never destroyed: what it keeps lives as long as the process.
    static SWBuilder* builder = new SWBuilder();
    return *builder;
}

std::shared_ptr<SWAppList> SWBuilder::appList() {
    // An empty pointer means this is the first request, so every later call returns the same list.
    if (!appList_) {
        appList_ = std::make_shared<SWAppList>();
        // Calling defaults() here also adds the language observer if no earlier accessor has done
        // so yet.
        NSUserDefaults_SWUserDefaultsSync::registerObject(defaults(), appList_);
    }
    return appList_;
}

SWCore& SWBuilder::core() {
    // Asking for appList() first means the core is built over a list that already holds its stored
    // exclusions.
    if (!core_) core_ = std::make_unique<SWCore>(appList());
    return *core_;
}

std::shared_ptr<SWPackageWorkspace> SWBuilder::packageWorkspace() {
    // The workspace and the core share the same application list, so exclusions changed through
    // one are seen by the other.
    if (!packageWorkspace_) packageWorkspace_ = std::make_shared<SWPackageWorkspace>(appList());
    return packageWorkspace_;
}

std::shared_ptr<SWDaemonList> SWBuilder::daemonList() {
    if (!daemonList_) {
        daemonList_ = std::make_shared<SWDaemonList>();
        // The list lives as long as the process; the token keeps the
        // observation for as long.
        daemonListLocalization_ = NSNotificationCenter::defaultCenter().addObserverForName(
            SWLocalizationNotification, nullptr,
            [list = daemonList_.get()](const NSNotification&) { list->localize(); });
    }
    return daemonList_;
}

std::shared_ptr<SWPluginLoader> SWBuilder::pluginLoader() {
    if (!pluginLoader_) {
        pluginLoader_ = std::make_shared<SWPluginLoader>();
        NSUserDefaults_SWUserDefaultsSync::registerObject(defaults(), pluginLoader_);
    }
    return pluginLoader_;
}

std::shared_ptr<SWPreferenceFileList> SWBuilder::preferenceFileList() {
    if (!preferenceFileList_)
        preferenceFileList_ = std::make_shared<SWPreferenceFileList>(appList(), packageWorkspace());
    return preferenceFileList_;
}

std::shared_ptr<SWDictionaryList> SWBuilder::dictionaryList() {
    if (!dictionaryList_) dictionaryList_ = std::make_shared<SWDictionaryList>();
    return dictionaryList_;
}

std::shared_ptr<SWWallpaperList> SWBuilder::wallpaperList() {
    if (!wallpaperList_) wallpaperList_ = std::make_shared<SWWallpaperList>();
    return wallpaperList_;
}

NSUserDefaults& SWBuilder::defaults() {
    NSUserDefaults& defaults = NSUserDefaults::standardUserDefaults();
    // The token records that the observer was added, so it is added only on the first call. Later
    // calls return the same standard defaults and add nothing.
    if (!defaultsLocalization_.isRegistered()) {
        defaultsLocalization_ = NSNotificationCenter::defaultCenter().addObserverForName(
            SWLocalizationNotification, nullptr,
            [&defaults](const NSNotification& notification) { SWLocalization::localize(defaults, notification); });
    }
    return defaults;
}

std::shared_ptr<SWLocalizationManager> SWBuilder::localizationManager() {
    const std::shared_ptr<SWLocalizationManager>& manager = SWLocalizationManager::sharedLocalizationManager();
    // The flag makes sure the shared manager is registered only once. A second registration would
    // load the stored language again.
    if (!localizationManagerRegistered_) {
        localizationManagerRegistered_ = true;
        NSUserDefaults_SWUserDefaultsSync::registerObject(defaults(), manager);
    }
    return manager;
}

namespace {

// Every settings accessor comes through here, so the defaults observer is always in place before
// any settings object is handed out.
SWPreferences::Settings& settingsOf(SWBuilder& builder) {
    // The standard settings are the standard defaults seen through the
    // protocols; asking for the defaults first does their extra step.
    builder.defaults();
    return SWPreferences::standardSettings();
}

}  // namespace

// The removal settings are reached through the cleanup-settings view of the same object, so they
// share its state with the four accessors below.
SWRemovalSettings& SWBuilder::removalSettings() { return static_cast<SWCleanupSettings&>(settingsOf(*this)); }
SWCleanupSettings& SWBuilder::cleanupSettings() { return settingsOf(*this); }
SWAssetsSettings& SWBuilder::assetsSettings() { return settingsOf(*this); }
SWLanguagesSettings& SWBuilder::languagesSettings() { return settingsOf(*this); }
SWUserInterfaceSettings& SWBuilder::userInterfaceSettings() { return settingsOf(*this); }

// Each call returns a new object owned by the caller, and no state is kept in the builder.
std::unique_ptr<SWLogger> SWBuilder::logger() { return std::make_unique<SWLogger>(); }

std::unique_ptr<SWAptSourcesClearer> SWBuilder::aptSourcesClearer() { return std::make_unique<SWAptSourcesClearer>(); }

std::unique_ptr<SWFontsFolderMover> SWBuilder::fontsFolderMover() { return std::make_unique<SWFontsFolderMover>(); }

std::unique_ptr<SWSystemRestore> SWBuilder::systemRestore() {
    // A fresh restore, but over the shared workspace and daemon list, making them on the first
    // call if needed.
    return std::make_unique<SWSystemRestore>(packageWorkspace(), daemonList());
}

std::vector<std::shared_ptr<SWAdProvider>> SWBuilder::adProviders() {
    return adProviders(SWCurrentBuildProfile(), NSFoundationVersionNumber());
}

// Worked example: a build that ends before iOS 8, running on iOS 9, stops at the second check and
// gets AdMob alone. A build for iOS 8 and later on an iOS 8 system gets AdMob and AdColony. On iOS
// 9 it also gets MoPub.
std::vector<std::shared_ptr<SWAdProvider>> SWBuilder::adProviders(const SWBuildProfile& profile,
                                                                   double foundationVersion) {
    std::vector<std::shared_ptr<SWAdProvider>> providers;
    // The build for iOS 4 and 5 carries no ad client at all.
    if (profile.endsBefore(kSWFoundationVersion_iOS_6_0)) return providers;
    providers.push_back(std::make_shared<SWAdProvider>(std::make_shared<SWAdMob>(profile), 1));
    // Builds that end before iOS 8 stop here with AdMob alone, whatever the system version is.
    if (profile.endsBefore(kSWFoundationVersion_iOS_8_0)) return providers;
    // From here on the running system decides, so a build for newer systems that runs on an older
    // one gets fewer providers.
    if (foundationVersion >= kSWFoundationVersion_iOS_8_0)
        providers.push_back(std::make_shared<SWAdProvider>(std::make_shared<SWAdColony>(), 1));
    if (foundationVersion >= kSWFoundationVersion_iOS_9_0)
        providers.push_back(std::make_shared<SWAdProvider>(std::make_shared<SWMoPub>(), 1));
    return providers;
}

std::shared_ptr<SWAdScheduler> SWBuilder::adScheduler() {
    // Each call makes its own provider list, so two schedulers never share adapter objects.
    return std::make_shared<SWAdScheduler>(adProviders(), defaults(), SWUniformRandom::platform(),
                                           SWAdScheduler::loadASCIIText);
}

std::shared_ptr<SWAdController> SWBuilder::adController() {
    // The controller is kept, so every screen and the intent handler get the same one, built over
    // the scheduler made on this first call.
    if (!adController_) adController_ = SWAdController::make(adScheduler());
    return adController_;
}

std::shared_ptr<UIWindow> SWBuilder::window() {
    // The bounds are read only once, when the window is made.
    if (!window_) window_ = std::make_shared<UIWindow>(UIScreen::mainScreen().bounds());
    return window_;
}

SWKeyboardListener& SWBuilder::keyboardListener() { return SWKeyboardListener::sharedInstance(); }

std::shared_ptr<SWImageCache> SWBuilder::imageCache() {
    // The single image cache shared by the screens and the file-tree browser.
    if (!imageCache_) imageCache_ = std::make_shared<SWImageCache>(appList());
    return imageCache_;
}

SWThemingEngine& SWBuilder::themingEngine() {
    // The window is made here if no earlier call has made it, so the engine and the root screen
    // share one window.
    if (!themingEngine_) themingEngine_ = std::make_unique<SWThemingEngine>(window(), userInterfaceSettings());
    return *themingEngine_;
}

SWIntentHandler& SWBuilder::intentHandler() {
    if (!intentHandler_) {
        // Making the handler also makes the plug-in loader, the ad controller and the flow
        // controller, if they do not exist yet.
        intentHandler_ = std::make_unique<SWIntentHandler>(pluginLoader(), adController(), flowController());
        // The shortcut items' titles follow the user language.
        intentHandlerLocalization_ = NSNotificationCenter::defaultCenter().addObserverForName(
            SWLocalizationNotification, nullptr,
            [handler = intentHandler_.get()](const NSNotification&) { handler->refreshShortcutItems(); });
    }
    return *intentHandler_;
}

std::shared_ptr<SWFlowController> SWBuilder::flowController() {
    // The flow controller keeps a raw pointer to the builder. That holds because the builder is
    // never destroyed.
    if (!flowController_) flowController_ = std::make_shared<SWFlowController>(this);
    return flowController_;
}

std::shared_ptr<SWTabBarController> SWBuilder::rootViewController() {
    if (!rootViewController_) {
        auto tabs = std::make_shared<SWTabBarController>();
        // The items of a braced list are built from left to right. So the tools screen is built
        // first, and through its language tools it makes the shared cleanup runner before the
        // clean and settings screens ask for it.
        tabs->setViewControllers({buildNavController(buildToolsViewController()),
                                  buildNavController(buildCleanViewController()),
                                  buildNavController(buildSettingsViewController())});
        // Index 1 is the clean tab, the second of the three.
        tabs->setSelectedIndex(1);
        rootViewController_ = std::move(tabs);
    }
    return rootViewController_;
}

std::shared_ptr<SWToolsViewController> SWBuilder::buildToolsViewController() {
    auto controller = std::make_shared<SWToolsViewController>();
    configureSWViewController(*controller);
    controller->setAptSourcesClearer(aptSourcesClearer());
    // From iOS 7 the system partition is large enough for the fonts.
    if (NSFoundationVersionNumber() < kSWFoundationVersion_iOS_7_0) controller->setFontsFolderMover(fontsFolderMover());
    controller->setDictionariesViewController(buildDictionariesViewController());
    controller->setImageToolsViewController(buildImageToolsViewController());
    controller->setLanguageToolsViewController(buildLanguageToolsViewController());
    controller->setWallpapersViewController(buildWallpapersViewController());
    controller->setDaemonsViewController(buildDaemonsViewController());
    // This is the only row whose screen is shared rather than made fresh.
    controller->setDylibsViewController(dylibsViewController());
    controller->setPreferenceBundlesViewController(buildPreferenceBundlesViewController());
    controller->setPreferenceFilesViewController(buildPreferenceFilesViewController());
    return controller;
}

std::shared_ptr<SWLanguageToolsViewController> SWBuilder::buildLanguageToolsViewController() {
    auto controller = std::make_shared<SWLanguageToolsViewController>(&languagesSettings());
    configureSWViewController(*controller);
    controller->setCleanupViewController(cleanupViewController());
    controller->setExcludedAppsViewController(buildExcludedAppsViewController(SWAppExclusionMaskLanguageTools));
    controller->setLanguageSelectionViewController(buildLanguageSelectionViewController());
    return controller;
}

std::shared_ptr<SWLanguageSelectionViewController> SWBuilder::buildLanguageSelectionViewController() {
    auto controller = std::make_shared<SWLanguageSelectionViewController>(&languagesSettings());
    configureSWViewController(*controller);
    return controller;
}

std::shared_ptr<SWCleanupViewController> SWBuilder::cleanupViewController() {
    // This is made on the first request. Later callers such as the clean, settings, image and
    // language screens all get this one runner.
    if (!cleanupViewController_) {
        auto controller = std::make_shared<SWCleanupViewController>(&core(), &cleanupSettings(), &assetsSettings(),
                                                                    &languagesSettings(), adController());
        // The provider is set before configure runs, and it is the same provider the settings
        // screen gets.
        controller->setTextViewControllerProvider(textViewControllerProvider());
        configureSWViewController(*controller);
        cleanupViewController_ = std::move(controller);
    }
    return cleanupViewController_;
}

std::shared_ptr<SWTextViewControllerProvider> SWBuilder::textViewControllerProvider() {
    if (!textViewControllerProvider_) {
        // The listener lives as long as the process; the provider shares it
        // without owning it.
        textViewControllerProvider_ = std::make_shared<SWTextViewControllerProvider>(
            std::shared_ptr<SWKeyboardState>(std::shared_ptr<void>(), &keyboardListener()));
    }
    return textViewControllerProvider_;
}

std::shared_ptr<SWExcludedAppsViewController> SWBuilder::buildExcludedAppsViewController(uint64_t exclusionMask) {
    // Every screen made here is new, but they all share one application list. An exclusion set on
    // any of them changes that list.
    auto controller = std::make_shared<SWExcludedAppsViewController>(appList(), exclusionMask);
    configureSWViewController(*controller);
    return controller;
}

std::shared_ptr<SWImageToolsViewController> SWBuilder::buildImageToolsViewController() {
    auto controller = std::make_shared<SWImageToolsViewController>(assetsSettings());
    configureSWViewController(*controller);
    controller->setCleanupViewController(cleanupViewController());
    controller->setExcludedAppsViewController(buildExcludedAppsViewController(SWAppExclusionMaskImageTools));
    return controller;
}

std::shared_ptr<SWCleanViewController> SWBuilder::buildCleanViewController() {
    auto controller = std::make_shared<SWCleanViewController>(&cleanupSettings());
    configureSWViewController(*controller);
    controller->setCleanupViewController(cleanupViewController());
    // Exclusion bit 1: the cleaning.
    controller->setExcludedAppsViewController(buildExcludedAppsViewController(1));
    controller->setCustomCleanupViewController(buildCustomCleanupViewController());
    return controller;
}

namespace {

// The settings screen's view of the intent handler, which owns the
// home-screen shortcut preference.
class IntentHandlerShortcuts final : public SWShortcutItemsPreference {
public:
    // Keeps a reference to the handler, and each override passes the call straight on to it.
    explicit IntentHandlerShortcuts(SWIntentHandler& handler) : handler_(handler) {}
    bool shortcutItemsAvailable() const override { return handler_.shortcutItemsAvailable(); }
    bool shortcutItemsUserPreference() const override { return handler_.shortcutItemsUserPreference(); }
    void setShortcutItemsUserPreference(bool enabled) override { handler_.setShortcutItemsUserPreference(enabled); }
    void refreshShortcutItems() override { handler_.refreshShortcutItems(); }

private:
    // Holds a reference and not a copy, so it depends on intentHandler_ staying alive. It does,
    // because the builder never frees it.
    SWIntentHandler& handler_;
};

}  // namespace

std::shared_ptr<SWSettingsViewController> SWBuilder::buildSettingsViewController() {
    // The intent handler lives as long as the builder, and so does its view.
    static auto* shortcuts = new IntentHandlerShortcuts(intentHandler());
    // This makes the theming engine, and through it the window, on first use if nothing else has
    // made them yet.
    auto controller = std::make_shared<SWSettingsViewController>(&removalSettings(), localizationManager(), pluginLoader(),
                                                                 adController(), shortcuts, &themingEngine());
    configureSWViewController(*controller);
    controller->setCleanupViewController(cleanupViewController());
    controller->setMoreInfoViewController(buildMoreInfoViewController());
    controller->setTextViewControllerProvider(textViewControllerProvider());
    return controller;
}

std::shared_ptr<SWMoreInfoViewController> SWBuilder::buildMoreInfoViewController() {
    // The more-info screen is returned without configureSWViewController, so it gets no ad
    // listener, keyboard listener or image cache.
    return std::make_shared<SWMoreInfoViewController>();
}

std::shared_ptr<SWNavigationController> SWBuilder::buildNavController(std::shared_ptr<UIViewController> rootViewController) {
    // The navigation controller takes the screen as its root, and it is not configured either.
    return std::make_shared<SWNavigationController>(std::move(rootViewController));
}

std::shared_ptr<SWDaemonsViewController> SWBuilder::buildDaemonsViewController() {
    auto controller = std::make_shared<SWDaemonsViewController>(daemonList());
    configureSWViewController(*controller);
    return controller;
}

std::shared_ptr<SWPreferenceBundlesViewController> SWBuilder::buildPreferenceBundlesViewController() {
    auto controller = std::make_shared<SWPreferenceBundlesViewController>(packageWorkspace());
    configureSWViewController(*controller);
    return controller;
}

std::shared_ptr<SWCSAddonsViewController> SWBuilder::dylibsViewController() {
    // This is made and configured only once. Each new tools screen gets this same add-ons screen,
    // so switches still pending carry over.
    if (!dylibsViewController_) {
        dylibsViewController_ = std::make_shared<SWCSAddonsViewController>(packageWorkspace());
        configureSWViewController(*dylibsViewController_);
    }
    return dylibsViewController_;
}

std::shared_ptr<SWDictionariesViewController> SWBuilder::buildDictionariesViewController() {
    auto controller = std::make_shared<SWDictionariesViewController>(dictionaryList());
    configureSWViewController(*controller);
    return controller;
}

std::shared_ptr<SWPreferenceFilesViewController> SWBuilder::buildPreferenceFilesViewController() {
    // The list is shared, so each new screen is set as the reload delegate of the same list
    // object.
    auto list = preferenceFileList();
    auto controller = std::make_shared<SWPreferenceFilesViewController>(list);
    configureSWViewController(*controller);
    // The delegate is set after the screen is configured, so it is complete by the time the list
    // can call it.
    list->setPrefDaemonReloadDelegate(controller);
    return controller;
}

std::shared_ptr<SWWallpapersViewController> SWBuilder::buildWallpapersViewController() {
    auto controller = std::make_shared<SWWallpapersViewController>(wallpaperList());
    configureSWViewController(*controller);
    // A tapped wallpaper opens in a preview of its own; shown, it keeps
    // itself until it has faded out.
    controller->setImagePresenter([](std::shared_ptr<UIImage> image) {
        auto preview = SWImagePreviewController::imagePreviewControllerWithGeneralStyle();
        preview->setImage(std::move(image));
        preview->present();
    });
    return controller;
}

void SWBuilder::configureSWViewController(SWViewController& controller) {
    // Each screen gets the shared ad controller, the one keyboard listener and the single image
    // cache. The image cache is made here on its first use.
    controller.setAdBannerListener(adController());
    // The listener lives as long as the process; the screen shares it
    // without owning it.
    controller.setKeyboardListener(std::shared_ptr<SWKeyboardState>(std::shared_ptr<void>(), &keyboardListener()));
    controller.setImageCache(imageCache());
}

std::shared_ptr<SWCustomCleanupViewController> SWBuilder::buildCustomCleanupViewController() {
    auto controller = std::make_shared<SWCustomCleanupViewController>(&cleanupSettings());
    configureSWViewController(*controller);
    // Each custom-cleanup list gets its own new editor, and that editor gets its own new browser.
    controller->setCustomCleanupDetailViewController(buildCustomCleanupDetailViewController());
    return controller;
}

std::shared_ptr<SWCustomCleanupDetailViewController> SWBuilder::buildCustomCleanupDetailViewController() {
    auto controller = std::make_shared<SWCustomCleanupDetailViewController>(&cleanupSettings());
    configureSWViewController(*controller);
    auto browser = buildTreeNavigationController();
    // The editor is set as the browser's delegate before the browser is handed to it, so the two
    // are linked both ways once this returns.
    browser->setTreeNavigationControllerDelegate(controller);
    controller->setTreeNavigationController(browser);
    return controller;
}

std::shared_ptr<SWTreeNavigationController> SWBuilder::buildTreeNavigationController() {
    auto controller = std::make_shared<SWTreeNavigationController>(appList());
    // The browser gets only the image cache and not the full configuration, which is why it is
    // made here and not with configureSWViewController.
    controller->setImageCache(imageCache());
    return controller;
}
