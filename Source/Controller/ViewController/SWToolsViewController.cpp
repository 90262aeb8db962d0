#include "Controller/ViewController/SWToolsViewController.h"

#include "Categories/NSString+SWCompatibility.h"
#include "Controller/ViewController/SWTabBarController.h"
#include "Dispatch/Dispatch.h"
#include "Model/SWAptSourcesClearer.h"
#include "Model/SWFontsFolderMover.h"
#include "Services/SWLocalizationManager.h"
#include "Services/SWLongRunningTasks.h"
#include "UIKit/UIImage.h"
#include "UIKit/UILabel.h"
#include "UIKit/UINavigationController.h"
#include "View/Alerts/SWAlertController+SWPresets.h"
#include "View/Presenters/SWActivityHUD.h"
#include "View/Theming/UIColor+SWColorScheme.h"

namespace {

constexpr const char* kAdvancedSection = "advanced";
constexpr const char* kMiscSection = "misc";
constexpr const char* kLanguagesSection = "languages";
constexpr const char* kImagesSection = "images";

constexpr const char* kAptSourcesRow = "aptSources";
constexpr const char* kMoveFontsRow = "moveFonts";

// Where a fonts move that failed asks people to write.
constexpr const char* kFontsErrorRequest =
    "Please take a screenshot of this message and send it by e-mail to support@sweepora.app so that we can "
    "find out what went wrong.";

struct RowSpec {
    const char* section;
    const char* name;
    const char* image;
    const char* textKey;
};

// Every row of the menu in its order; populateDataSource leaves out those
// whose collaborator is missing.
constexpr RowSpec kRows[] = {
    {kAdvancedSection, "launchDaemons", "LaunchDaemonsIcon", "LDAEMONSLBL"},
    {kAdvancedSection, "mobileSubstrateAddons", "TweakIcon", "MSADDONSLBL"},
    {kAdvancedSection, "preferenceBundles", "PreferenceBundlesIcon", "PREFBUNDLESLBL"},
    {kMiscSection, "preferenceFiles", "PreferencesIcon", "PREFLBL"},
    {kMiscSection, kAptSourcesRow, "PackageIcon", "APTSOURCES"},
    {kMiscSection, kMoveFontsRow, "FontsIcon", "FONTSBTN"},
    {kLanguagesSection, "dictionaries", "DictionaryIcon", "DICTIONARIESLBL"},
    {kLanguagesSection, "languages", "LanguageIcon", "LANGUAGES"},
    {kImagesSection, "wallpapers", "WallpaperIcon", "WALLPAPERSLBL"},
    {kImagesSection, "images", "ImageIcon", "IMAGES"},
};

}  // namespace

SWToolsViewController::SWToolsViewController() { SWTabBarController::configureTabBarItem(*this, "AdvancedIcon", "ADVANCEDLBL"); }

std::shared_ptr<UIViewController> SWToolsViewController::screenForRow(const std::string& name) const {
    if (name == "launchDaemons") return daemonsViewController_;
    if (name == "mobileSubstrateAddons") return dylibsViewController_;
    if (name == "preferenceBundles") return preferenceBundlesViewController_;
    if (name == "preferenceFiles") return preferenceFilesViewController_;
    if (name == "dictionaries") return dictionariesViewController_;
    if (name == "languages") return languageToolsViewController_;
    if (name == "wallpapers") return wallpapersViewController_;
    if (name == "images") return imageToolsViewController_;
    return nullptr;
}

void SWToolsViewController::viewDidLoad() {
    SWTableViewController::viewDidLoad();
    localize();
}

void SWToolsViewController::populateDataSource() {
    SWTableViewController::populateDataSource();
    bool advanced = daemonsViewController_ || dylibsViewController_ || preferenceBundlesViewController_;
    for (const RowSpec& spec : kRows) {
        std::string name = spec.name;
        if (spec.section == kAdvancedSection && !advanced) continue;
        if (!dataSource().containsSectionWithName(spec.section))
            dataSource().addSection(std::make_shared<SWTableViewSection>(spec.section));
        // The rows of the first two sections exist only with what they open
        // or run; the others always.
        bool present = true;
        if (name == kAptSourcesRow) present = aptSourcesClearer_ != nullptr;
        else if (name == kMoveFontsRow) present = fontsFolderMover_ != nullptr;
        else if (spec.section == kAdvancedSection || spec.section == kMiscSection) present = screenForRow(name) != nullptr;
        if (!present) continue;
        auto row = std::make_shared<SWTableViewRow>(name);
        row->image = UIImage::imageNamed(spec.image);
        if (name == kMoveFontsRow) {
            auto label = std::make_shared<UILabel>(CGRectZero);
            CGSize size = NSStringSWCompatibility::SWSizeWithFont("999 MiB", label->font());
            label->setFrame(CGRectMake(0, 0, size.width + 5, size.height + 5));
            label->setTextColor(UIColorSWColorScheme::generalInactiveColor());
            label->setTextAlignment(NSTextAlignmentCenter);
            label->setBackgroundColor(UIColor::clearColor());
            // Read once here: a move does not refresh it.
            label->setText(fontsFolderMover_->humanReadableFolderSize());
            folderSizeLabel_ = label;
            row->accessoryView = label;
        } else if (name != kAptSourcesRow) {
            row->accessoryType = UITableViewCellAccessoryDisclosureIndicator;
        }
        dataSource().addRow(row, spec.section);
    }
}

void SWToolsViewController::localize() {
    SWTableViewController::localize();
    if (auto* navigation = navigationController()) navigation->popToRootViewControllerAnimated(true);
    for (const auto& section : dataSource().allSections()) section->headerTitle.clear();
    if (auto first = dataSource().sectionAtIndex(0)) first->headerTitle = SWLocalizedString("ADVANCEDLBL");
    if (auto languages = dataSource().sectionWithName(kLanguagesSection)) languages->headerTitle = SWLocalizedString("LANGUAGES");
    if (auto images = dataSource().sectionWithName(kImagesSection)) images->headerTitle = SWLocalizedString("IMAGES");
    for (const RowSpec& spec : kRows) {
        if (auto path = dataSource().indexPathOfRowWithName(spec.name, spec.section))
            dataSource().rowAtIndexPath(*path)->text = SWLocalizedString(spec.textKey);
    }
    reloadTableAnimated(false);
}

void SWToolsViewController::didSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) {
    std::string name = dataSource().rowAtIndexPath(indexPath)->name();
    if (name == kMoveFontsRow) {
        moveFontsFolder();
    } else if (name == kAptSourcesRow) {
        clearAptSources();
    } else if (auto screen = screenForRow(name); screen && navigationController()) {
        navigationController()->pushViewController(screen, true);
    }
    tableView.deselectRowAtIndexPath(indexPath, true);
}

// ---- the two tools ----------------------------------------------------------------

void SWToolsViewController::performAction(std::function<bool(SWActivityHUD&)> action, const std::string& message) {
    auto self = std::static_pointer_cast<SWToolsViewController>(sharedController());
    std::weak_ptr<SWToolsViewController> weak = self;
    auto run = [action = std::move(action)](SWAlertAction&) {
        if (auto* tasks = SWLongRunningTasks::ofApplication()) tasks->startLongRunningTask();
        auto hud = SWActivityHUD::hudWithGeneralStyle();
        hud->present();
        dispatch_async(dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_HIGH, 0), [action, hud] {
            bool succeeded = action(*hud);
            dispatch_async(dispatch_get_main_queue(), [hud, succeeded] {
                hud->dismissWithSuccess(succeeded);
                if (auto* tasks = SWLongRunningTasks::ofApplication()) tasks->stopLongRunningTask();
            });
        });
    };
    auto alert = SWAlertControllerSWPresets::yesNoAlertWithYesHandler(run, nullptr);
    alert->setMessage(message);
    alert->showInViewController(this);
}

void SWToolsViewController::clearAptSources() {
    auto clearer = aptSourcesClearer_;
    if (!clearer) return;
    performAction([clearer](SWActivityHUD&) { return clearer->clear(); },
                  SWLocalizedString("APTSOURCESMSG") + " " + SWLocalizedString("CONTINUE"));
}

void SWToolsViewController::moveFontsFolder() {
    auto mover = fontsFolderMover_;
    if (!mover) return;
    SWFontsFolderLocation location = mover->folderLocation();
    if (location != SWFontsFolderLocationSystem && location != SWFontsFolderLocationData) return;
    std::weak_ptr<UIViewController> weak = sharedController();
    performAction(
        [mover, weak](SWActivityHUD& hud) {
            std::optional<NSError> error;
            if (mover->moveFolderWithError(&error)) return true;
            std::string description = error ? error->localizedDescription() : std::string();
            // The HUD belongs to the main thread: its block is set there,
            // ahead of the dismissal this answer leads to (the main queue
            // runs in order).
            auto shown = std::static_pointer_cast<SWActivityHUD>(hud.shared_from_this());
            dispatch_async(dispatch_get_main_queue(), [shown, weak, description] {
              shown->setOnDismiss([weak, description] {
                auto screen = weak.lock();
                if (!screen) return;
                auto alert = SWAlertControllerSWPresets::okAlertWithHandler(nullptr);
                alert->setMessage("ERROR: " + description + "\n\n" + kFontsErrorRequest);
                alert->showInViewController(screen.get());
              });
            });
            return false;
        },
        SWLocalizedString(location == SWFontsFolderLocationSystem ? "FSYSMSG" : "FDATAMSG"));
}
