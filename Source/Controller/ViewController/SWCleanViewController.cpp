/*
 * Builds the cleaning screen: a disk usage panel above a section of step rows, one switch per
 * cleanup step and a three-part segmented control for message attachments, then a configuration
 * section for file types, custom files and excluded apps. Every control writes straight to the
 * settings object given at construction, which must not be null. After each change, both bar
 * buttons are enabled only while some step is on. The right bar button cleans and the left one
 * analyzes through the cleanup controller; a tap on a step row offers analyze or clean for that
 * step alone. Control handlers hold the controller weakly, and their tokens are kept in
 * controlTokens_.
 */
#include "Controller/ViewController/SWCleanViewController.h"

#include <algorithm>

#include "Categories/UIBarButtonItem+SWCompatibility.h"
#include "Categories/UIScreen+Additions.h"
#include "Categories/UISegmentedControl+SWCompatibility.h"
#include "Controller/ViewController/SWCleanupViewController.h"
#include "Controller/ViewController/SWTabBarController.h"
#include "Foundation/NSException.h"
#include "Foundation/NSUserDefaults.h"
#include "Model/NSUserDefaults+SWPreferences.h"
#include "Model/SWAppId.h"
#include "Services/SWImageCache.h"
#include "Services/SWLocalizationManager.h"
#include "UIKit/UIImage.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UISwitch.h"
#include "UIKit/UITextField.h"
#include "View/Alerts/SWAlertController+SWPresets.h"
#include "View/Progress/SWDiskUsageView.h"
#include "View/Table/SWTableViewCell.h"

namespace {

constexpr const char* kStepsSection = "cleanupSettings";
constexpr const char* kConfigurationSection = "configuration";
constexpr const char* kFileTypesRow = "fileTypeConfiguration";
constexpr const char* kCustomFilesRow = "customFilesConfiguration";
constexpr const char* kExcludedAppsRow = "excludedAppsConfiguration";
// The step key whose row gets the segmented control instead of a switch; its setting is a mode,
// not on or off.
constexpr const char* kAttachmentsKey = "ATTACHMENTS";
// Height of the disk usage panel; the steps section's header takes the panel's height.
constexpr CGFloat kDiskUsageHeight = 90;

// The application whose icon a step row shows, if any.
std::optional<std::string> stepAppIdentifier(const std::string& key) {
    // Keys map to app icons first. Keys not listed here fall through to stepImageName, and keys in
    // neither get no image.
    if (key == kAttachmentsKey) return SWAppId::Messages();
    if (key == "SAFARI") return SWAppId::Safari();
    if (key == "APPLICATIONS") return SWAppId::AppStore();
    if (key == "OTAUPDATES") return SWAppId::Preferences();
    return std::nullopt;
}

// The bundle image a step row shows, if any.
std::optional<std::string> stepImageName(const std::string& key) {
    // A key listed in stepAppIdentifier never reaches this map, since populateDataSource checks
    // that one first.
    if (key == "BATTERYDATA") return "BatteryIcon";
    if (key == "DEPENDENCIES") return "PackageIcon";
    if (key == "LOGFILES") return "TextIcon";
    if (key == "CACHEFILES" || key == "TEMPFILES" || key == "FILETYPECLEANUP") return "FileIcon";
    if (key == "CUSTOMFILES") return "FolderIcon";
    return std::nullopt;
}

// Pieces of the text between white-space characters (space and tab), the
// empty ones between two separators included.
PlistValue::Array splitAtWhiteSpace(const std::string& text) {
    // Example: "jpg  png" with two spaces gives "jpg", "", "png", and an empty text gives one
    // empty piece. Only space and tab split, so a newline stays inside a piece.
    PlistValue::Array pieces;
    std::string piece;
    for (char c : text) {
        if (c == ' ' || c == '\t') {
            pieces.emplace_back(piece);
            piece.clear();
        } else {
            piece += c;
        }
    }
    pieces.emplace_back(piece);
    return pieces;
}

// The space is skipped while the text is still empty, so a leading empty part also drops the space
// after it: {"", "a"} gives "a", while {"a", "", "b"} gives "a  b".
std::string joined(const std::vector<std::string>& parts) {
    std::string text;
    for (const auto& part : parts) {
        if (!text.empty()) text += ' ';
        text += part;
    }
    return text;
}

}  // namespace

// Throws when settings is null. The pointer is stored without ownership, and the tab bar item is
// set up before any view exists.
SWCleanViewController::SWCleanViewController(SWCleanupSettings* settings) : settings_(settings) {
    if (!settings_) throw NSException(NSInternalInconsistencyException, "Invalid parameter not satisfying: settings");
    SWTabBarController::configureTabBarItem(*this, "CleanIcon", "CLEANBTN");
}

// Valid only once the controller is owned by the shared_ptr that sharedController returns. Every
// handler uses it, so none of them keeps the controller alive.
std::weak_ptr<SWCleanViewController> SWCleanViewController::weakSelf() {
    return std::static_pointer_cast<SWCleanViewController>(sharedController());
}

// Made on demand and kept until viewDidUnload; flexible side margins keep it centred when the
// width changes.
const std::shared_ptr<SWDiskUsageView>& SWCleanViewController::diskUsageView() {
    if (!diskUsageView_) {
        diskUsageView_ = std::make_shared<SWDiskUsageView>(CGRectZero);
        diskUsageView_->setAutoresizingMask(UIViewAutoresizingFlexibleLeftMargin | UIViewAutoresizingFlexibleRightMargin);
    }
    return diskUsageView_;
}

// Made once with the segments off, smart and on. On screens that are not wide it is narrowed, to
// 80% on thin ones and 90% otherwise: a 200-point control becomes 160 or 180. The stored mode is
// used directly as the segment index, so modes and segment order must match.
const std::shared_ptr<UISegmentedControl>& SWCleanViewController::msgAttachControl() {
    if (!msgAttachControl_) {
        msgAttachControl_ = UISegmentedControlSWCompatibility::SWControlWithItems({"off", "smart", "on"});
        msgAttachControl_->sizeToFit();
        const UIScreen& screen = UIScreen::mainScreen();
        if (!UIScreenAdditions::isWide(screen)) {
            CGRect frame = msgAttachControl_->frame();
            frame.size.width *= UIScreenAdditions::isThin(screen) ? 0.8 : 0.9;
            msgAttachControl_->setFrame(frame);
        }
        msgAttachControl_->setSelectedSegmentIndex(static_cast<long>(settings_->messageAttachmentsMode()));
        std::weak_ptr<SWCleanViewController> weak = weakSelf();
        controlTokens_.push_back(msgAttachControl_->addTarget(UIControlEventValueChanged, [weak](UIControl& sender, UIEvent*) {
            if (auto self = weak.lock()) self->switchChanged(sender);
        }));
    }
    return msgAttachControl_;
}

// ---- loading ----------------------------------------------------------------------

void SWCleanViewController::loadView() {
    // The panel is centred and sized from the shorter side: three quarters of it on iPad, 20
    // points less than it elsewhere. For a 320 by 480 view that is 300 wide at x 10.
    SWTableViewController::loadView();
    CGRect bounds = view()->bounds();
    CGFloat shorter = std::min(bounds.size.width, bounds.size.height);
    CGFloat width = UIScreenAdditions::isiPadDisplay() ? shorter * 0.75 : shorter - 20;
    const auto& panel = diskUsageView();
    panel->setFrame(CGRectMake((bounds.size.width - width) * 0.5, 0, width, kDiskUsageHeight));
    // In the first section's header space, whose height is the panel's.
    tableView()->addSubview(panel);
}

void SWCleanViewController::viewDidLoad() {
    SWTableViewController::viewDidLoad();
    std::weak_ptr<SWCleanViewController> weak = weakSelf();
    // Both bar buttons share this handler; barButtonPressed tells them apart by comparing the
    // sender with the left item.
    auto pressed = [weak](UIBarButtonItem& sender) {
        if (auto self = weak.lock()) self->barButtonPressed(sender);
    };
    navigationItem().setRightBarButtonItem(
        std::make_shared<UIBarButtonItem>(SWLocalizedString("CLEANBTN"), UIBarButtonItemSWCompatibility::SWNormalStyle(), pressed));
    navigationItem().setLeftBarButtonItem(
        std::make_shared<UIBarButtonItem>(SWLocalizedString("ANALYZEBTN"), UIBarButtonItemSWCompatibility::SWNormalStyle(), pressed));
    // The buttons start disabled when no step is enabled; localize then sets their titles and the
    // row texts and reloads the table.
    updateBarButtons();
    localize();
}

void SWCleanViewController::viewDidAppear(bool animated) {
    SWTableViewController::viewDidAppear(animated);
    // Disk usage is read again each time the screen appears.
    diskUsageView()->refresh();
}

void SWCleanViewController::viewDidUnload() {
    // Made again on the next load.
    diskUsageView_.reset();
    SWTableViewController::viewDidUnload();
}

// Steps follow the settings' order. A row gets an app icon when stepAppIdentifier names one and a
// cache is set, otherwise a bundle image when stepImageName names one, otherwise none. Row names
// are the step keys, which cellForRowAtIndexPath and didSelectRowAtIndexPath read back.
void SWCleanViewController::populateDataSource() {
    SWTableViewController::populateDataSource();
    auto steps = std::make_shared<SWTableViewSection>(kStepsSection);
    for (const auto& key : settings_->allCleanupSteps()) {
        auto row = std::make_shared<SWTableViewRow>(key);
        if (auto identifier = stepAppIdentifier(key)) {
            if (imageCache()) row->image = imageCache()->iconForAppWithIdentifier(*identifier, true);
        } else if (auto name = stepImageName(key)) {
            row->image = UIImage::imageNamed(*name);
        }
        steps->addRow(row);
    }
    // The configuration rows carry disclosure indicators; two push other screens and one opens the
    // file-type alert.
    auto configuration = std::make_shared<SWTableViewSection>(kConfigurationSection);
    auto fileTypes = std::make_shared<SWTableViewRow>(kFileTypesRow);
    fileTypes->image = UIImage::imageNamed("FileIcon");
    fileTypes->accessoryType = UITableViewCellAccessoryDisclosureIndicator;
    auto customFiles = std::make_shared<SWTableViewRow>(kCustomFilesRow);
    customFiles->image = UIImage::imageNamed("FolderIcon");
    customFiles->accessoryType = UITableViewCellAccessoryDisclosureIndicator;
    auto excludedApps = std::make_shared<SWTableViewRow>(kExcludedAppsRow);
    if (imageCache()) excludedApps->image = imageCache()->iconForAppWithIdentifier(SWAppId::AppStore(), true);
    excludedApps->accessoryType = UITableViewCellAccessoryDisclosureIndicator;
    configuration->addRow(fileTypes);
    configuration->addRow(customFiles);
    configuration->addRow(excludedApps);
    dataSource().addSection(steps);
    dataSource().addSection(configuration);
}

// Pops any pushed configuration screen back to this one, then resets bar titles and row texts.
// Step rows are matched to keys by position, stopping at the shorter of the two lists.
void SWCleanViewController::localize() {
    SWTableViewController::localize();
    if (auto* navigation = navigationController()) navigation->popToRootViewControllerAnimated(true);
    if (auto right = navigationItem().rightBarButtonItem()) right->setTitle(SWLocalizedString("CLEANBTN"));
    if (auto left = navigationItem().leftBarButtonItem()) left->setTitle(SWLocalizedString("ANALYZEBTN"));
    if (auto steps = dataSource().sectionWithName(kStepsSection)) {
        auto keys = settings_->allCleanupSteps();
        auto rows = steps->allRows();
        for (size_t i = 0; i < keys.size() && i < rows.size(); ++i) rows[i]->text = SWLocalizedString(keys[i]);
    }
    if (auto configuration = dataSource().sectionWithName(kConfigurationSection)) {
        configuration->rowWithName(kFileTypesRow)->text = SWLocalizedString("FILETYPELBL");
        configuration->rowWithName(kCustomFilesRow)->text = SWLocalizedString("CUSTOMFILES");
        configuration->rowWithName(kExcludedAppsRow)->text = SWLocalizedString("EXAPPSLBL");
    }
    if (tableView()) tableView()->reloadData();
}

// ---- the table --------------------------------------------------------------------

std::optional<std::string> SWCleanViewController::titleForHeaderInSection(UITableView&, long) { return " "; }

// Only the steps section's header takes the panel's height, leaving room for the panel at the
// table's top. The section index is checked against the count before its name is read.
CGFloat SWCleanViewController::heightForHeaderInSection(UITableView& tableView, long section) {
    if (section >= 0 && static_cast<NSUInteger>(section) < dataSource().numberOfSections() &&
        dataSource().sectionNameAtIndex(section) == kStepsSection)
        return diskUsageView()->bounds().size.height;
    return SWTableViewController::heightForHeaderInSection(tableView, section);
}

std::shared_ptr<UITableViewCell> SWCleanViewController::cellForRowAtIndexPath(UITableView& tableView,
                                                                               const NSIndexPath& indexPath) {
    // Step cells are reused under two identifiers, so the segmented control's cell and the switch
    // cells never trade accessories. Each new switch cell gets its own switch with a weak handler.
    auto row = dataSource().rowAtIndexPath(indexPath);
    std::shared_ptr<UITableViewCell> cell;
    if (dataSource().sectionNameAtIndex(indexPath.section) == kStepsSection) {
        bool attachments = row->name() == kAttachmentsKey;
        std::string identifier = attachments ? "messageAttachmentsCell" : "switchCell";
        cell = tableView.dequeueReusableCellWithIdentifier(identifier);
        if (!cell) {
            cell = std::make_shared<SWTableViewCell>(UITableViewCellStyleDefault, identifier);
            if (attachments) {
                cell->setAccessoryView(msgAttachControl());
            } else {
                auto toggle = std::make_shared<UISwitch>(CGRectZero);
                std::weak_ptr<SWCleanViewController> weak = weakSelf();
                controlTokens_.push_back(toggle->addTarget(UIControlEventValueChanged, [weak](UIControl& sender, UIEvent*) {
                    if (auto self = weak.lock()) self->switchChanged(sender);
                }));
                cell->setAccessoryView(toggle);
            }
        }
        // The switch is set on every use, since a reused cell still shows the previous row's
        // state.
        if (!attachments) {
            if (auto* toggle = dynamic_cast<UISwitch*>(cell->accessoryView().get()))
                toggle->setOn(settings_->isCleanupStepEnabled(row->name()), false);
        }
        // The accessory is tagged with its row so switchChanged can find the key; this holds only
        // while step rows keep the order of allCleanupSteps.
        if (cell->accessoryView()) cell->accessoryView()->setTag(static_cast<long>(indexPath.row));
    } else {
        cell = tableView.dequeueReusableCellWithIdentifier("configurationCell");
        if (!cell) {
            cell = std::make_shared<SWTableViewCell>(UITableViewCellStyleDefault, "configurationCell");
            cell->setAccessoryType(UITableViewCellAccessoryDisclosureIndicator);
        }
    }
    cell->imageView()->setImage(row->image);
    cell->textLabel()->setText(row->text);
    return cell;
}

// Deselects first. Step rows open the analyze-or-clean sheet; the custom files and excluded apps
// rows push their screens only when that screen and a navigation controller both exist.
void SWCleanViewController::didSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) {
    tableView.deselectRowAtIndexPath(indexPath, true);
    auto row = dataSource().rowAtIndexPath(indexPath);
    const std::string& section = dataSource().sectionNameAtIndex(indexPath.section);
    if (section == kStepsSection) {
        showActionSheetForRowWithName(row->name());
        return;
    }
    if (row->name() == kFileTypesRow) {
        showFileTypeConfigurationAlert();
    } else if (row->name() == kCustomFilesRow) {
        if (customCleanupViewController_ && navigationController())
            navigationController()->pushViewController(customCleanupViewController_, true);
    } else if (row->name() == kExcludedAppsRow) {
        if (excludedAppsViewController_ && navigationController())
            navigationController()->pushViewController(excludedAppsViewController_, true);
    }
}

// ---- actions ----------------------------------------------------------------------

void SWCleanViewController::updateBarButtons() {
    // Both buttons are enabled exactly when at least one step is enabled.
    bool enabled = !settings_->enabledCleanupSteps().empty();
    if (auto right = navigationItem().rightBarButtonItem()) right->setEnabled(enabled);
    if (auto left = navigationItem().leftBarButtonItem()) left->setEnabled(enabled);
}

// The left button analyzes and the right one cleans; the choice is set on the cleanup controller
// before the run. Nothing happens without a cleanup controller.
void SWCleanViewController::barButtonPressed(const UIBarButtonItem& sender) {
    if (!cleanupViewController_) return;
    cleanupViewController_->setAnalyze(&sender == navigationItem().leftBarButtonItem().get());
    cleanupViewController_->runCleanup(*this);
}

// The sender's tag is its step row, and tags outside the key list are ignored. For attachments,
// the first choice other than off shows a warning, once per controller and only while warning
// popups are on.
void SWCleanViewController::switchChanged(UIControl& sender) {
    auto keys = settings_->allCleanupSteps();
    long index = sender.tag();
    if (index < 0 || static_cast<size_t>(index) >= keys.size()) return;
    const std::string& key = keys[index];
    if (key == kAttachmentsKey) {
        auto* control = dynamic_cast<UISegmentedControl*>(&sender);
        if (!control) return;
        long segment = control->selectedSegmentIndex();
        if (NSUserDefaults::standardUserDefaults().boolForKey("warningPopups") && !hasShownMessagesWarning_ &&
            segment != 0) {
            auto alert = SWAlertControllerSWPresets::okAlertWithHandler(nullptr);
            alert->setMessage(SWLocalizedString("MSGATTACHMSG"));
            alert->showInViewController(this);
            hasShownMessagesWarning_ = true;
        }
        // A negative segment, meaning none is selected, is stored as mode 0.
        settings_->setMessageAttachmentsMode(segment < 0 ? 0 : static_cast<uint64_t>(segment));
    } else if (auto* toggle = dynamic_cast<UISwitch*>(&sender)) {
        settings_->setCleanupStep(key, toggle->isOn());
    }
    updateBarButtons();
}

// The sheet's two handlers share one runner, flagged true for analyze and false for clean; it
// holds the controller weakly and the step key by value. The sheet is anchored on the step's cell
// when the table shows one.
void SWCleanViewController::showActionSheetForRowWithName(const std::string& key) {
    std::weak_ptr<SWCleanViewController> weak = weakSelf();
    auto run = [weak, key](bool analyze) {
        auto self = weak.lock();
        if (!self || !self->cleanupViewController_) return;
        self->cleanupViewController_->setAnalyze(analyze);
        self->cleanupViewController_->runCleanupStep(key, *self);
    };
    auto sheet = SWAlertControllerSWPresets::analyzeCleanSheetWithAnalyzeHandler(
        [run](SWAlertAction&) { run(true); }, [run](SWAlertAction&) { run(false); }, false);
    UIView* anchor = nullptr;
    if (auto path = dataSource().indexPathOfRowWithName(key, kStepsSection); path && tableView())
        anchor = tableView()->cellForRowAtIndexPath(*path);
    sheet->showInViewController(this, anchor ? SWAlertControl(anchor) : SWAlertControl());
}

void SWCleanViewController::showFileTypeConfigurationAlert() {
    // Shows the current types joined by spaces in a field with autocorrection and capitalization
    // off. Apply stores the typed text, and Cancel leaves the settings as they were.
    auto alert = SWAlertControllerSWPresets::defaultAlertWithActions({});
    alert->setMessage(SWLocalizedString("FILETYPEMSG"));
    std::string current = joined(settings_->fileTypes());
    alert->showTextFieldWithConfigurationHandler([current](UITextField& field) {
        field.setAutocorrectionType(UITextAutocorrectionTypeNo);
        field.setAutocapitalizationType(UITextAutocapitalizationTypeNone);
        field.setText(current);
    });
    // The field goes with the alert, before the chosen action runs: its text
    // is taken as the alert starts to go.
    auto typed = std::make_shared<std::string>(current);
    std::weak_ptr<SWAlertController> weakAlert = alert;
    // The text starts as the current types, so Apply stores them unchanged when no field text can
    // be read.
    alert->setWillDismissBlock([typed, weakAlert] {
        auto shown = weakAlert.lock();
        if (shown && shown->textField()) *typed = shown->textField()->text();
    });
    std::weak_ptr<SWCleanViewController> weak = weakSelf();
    alert->addAction(SWAlertAction::actionWithTitle(SWLocalizedString("APPLY"), UIAlertActionStyleDefault, [weak, typed](SWAlertAction&) {
        if (auto self = weak.lock()) self->applyFileTypes(*typed);
    }));
    alert->addAction(SWAlertAction::actionWithTitle(SWLocalizedString("CANCEL"), UIAlertActionStyleCancel, nullptr));
    alert->showInViewController(this);
}

// Warns when the stored count differs from the piece count. "jpg  png" with a double space gives
// three pieces, one of them empty; since empty types are not stored, that input always warns.
void SWCleanViewController::applyFileTypes(const std::string& text) {
    auto pieces = splitAtWhiteSpace(text);
    settings_->setFileTypes(pieces);
    // Empty, invalid and protected types are not stored: say so when any
    // piece was left out.
    if (settings_->fileTypes().size() != pieces.size()) {
        auto warning = SWAlertControllerSWPresets::okAlertWithHandler(nullptr);
        warning->setMessage(SWLocalizedString("ILLFILETYPEMSG"));
        warning->showInViewController(this);
    }
}
