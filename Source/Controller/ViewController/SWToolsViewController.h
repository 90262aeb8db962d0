#pragma once
// The root screen of the Tools tab: a menu whose rows push the screens of
// the tools (launch daemons, add-ons, settings pages, preference files,
// dictionaries, languages, wallpapers, images) and run two tools in place
// after a YES/NO question, behind an activity HUD: clearing the package
// sources' downloaded lists and, before iOS 7, moving the fonts folder to
// the other partition. Everything is injected by the composition root
// before the view loads; a row exists only when what it opens was given
// (the dictionaries, languages, wallpapers and images rows always exist and
// do nothing without their screen). Held by std::shared_ptr. Main thread
// only; the two tools run on the high-priority queue.

#include <functional>
#include <memory>
#include <string>

#include "View/SWTableViewController.h"

class SWActivityHUD;
class SWAptSourcesClearer;
class SWFontsFolderMover;
class UILabel;

class SWToolsViewController : public SWTableViewController {
public:
    SWToolsViewController();

    // ---- collaborators (any of them may stay unset)
    const std::shared_ptr<UIViewController>& daemonsViewController() const { return daemonsViewController_; }
    void setDaemonsViewController(std::shared_ptr<UIViewController> controller) { daemonsViewController_ = std::move(controller); }
    const std::shared_ptr<UIViewController>& dylibsViewController() const { return dylibsViewController_; }
    void setDylibsViewController(std::shared_ptr<UIViewController> controller) { dylibsViewController_ = std::move(controller); }
    const std::shared_ptr<UIViewController>& preferenceBundlesViewController() const { return preferenceBundlesViewController_; }
    void setPreferenceBundlesViewController(std::shared_ptr<UIViewController> controller) {
        preferenceBundlesViewController_ = std::move(controller);
    }
    const std::shared_ptr<UIViewController>& preferenceFilesViewController() const { return preferenceFilesViewController_; }
    void setPreferenceFilesViewController(std::shared_ptr<UIViewController> controller) {
        preferenceFilesViewController_ = std::move(controller);
    }
    const std::shared_ptr<UIViewController>& dictionariesViewController() const { return dictionariesViewController_; }
    void setDictionariesViewController(std::shared_ptr<UIViewController> controller) {
        dictionariesViewController_ = std::move(controller);
    }
    const std::shared_ptr<UIViewController>& wallpapersViewController() const { return wallpapersViewController_; }
    void setWallpapersViewController(std::shared_ptr<UIViewController> controller) {
        wallpapersViewController_ = std::move(controller);
    }
    const std::shared_ptr<UIViewController>& languageToolsViewController() const { return languageToolsViewController_; }
    void setLanguageToolsViewController(std::shared_ptr<UIViewController> controller) {
        languageToolsViewController_ = std::move(controller);
    }
    const std::shared_ptr<UIViewController>& imageToolsViewController() const { return imageToolsViewController_; }
    void setImageToolsViewController(std::shared_ptr<UIViewController> controller) {
        imageToolsViewController_ = std::move(controller);
    }
    const std::shared_ptr<SWAptSourcesClearer>& aptSourcesClearer() const { return aptSourcesClearer_; }
    void setAptSourcesClearer(std::shared_ptr<SWAptSourcesClearer> clearer) { aptSourcesClearer_ = std::move(clearer); }
    const std::shared_ptr<SWFontsFolderMover>& fontsFolderMover() const { return fontsFolderMover_; }
    void setFontsFolderMover(std::shared_ptr<SWFontsFolderMover> mover) { fontsFolderMover_ = std::move(mover); }

    // ---- the two tools run in place
    // Asks, then empties the package sources' lists; the HUD ends with a
    // check mark only when every list went.
    void clearAptSources();
    // Asks (the question names the partition the fonts leave), then moves
    // them; nothing at all when there is no fonts folder. A failed move ends
    // with a cross and an alert with the error.
    void moveFontsFolder();
    // The YES/NO question with the message; on YES the action runs on the
    // high-priority queue with the presented HUD, which ends with the
    // action's answer. The application counts a long-running task meanwhile.
    void performAction(std::function<bool(SWActivityHUD&)> action, const std::string& message);

    // The accessory of the fonts row (made when the table is populated).
    const std::shared_ptr<UILabel>& folderSizeLabel() const { return folderSizeLabel_; }

    // ---- hooks and the platform's calls
    void viewDidLoad() override;
    void populateDataSource() override;
    void localize() override;
    void didSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;

private:
    // The screen a pushing row opens (nullptr for the others).
    std::shared_ptr<UIViewController> screenForRow(const std::string& name) const;

    std::shared_ptr<UIViewController> daemonsViewController_;
    std::shared_ptr<UIViewController> dylibsViewController_;
    std::shared_ptr<UIViewController> preferenceBundlesViewController_;
    std::shared_ptr<UIViewController> preferenceFilesViewController_;
    std::shared_ptr<UIViewController> dictionariesViewController_;
    std::shared_ptr<UIViewController> wallpapersViewController_;
    std::shared_ptr<UIViewController> languageToolsViewController_;
    std::shared_ptr<UIViewController> imageToolsViewController_;
    std::shared_ptr<SWAptSourcesClearer> aptSourcesClearer_;
    std::shared_ptr<SWFontsFolderMover> fontsFolderMover_;
    std::shared_ptr<UILabel> folderSizeLabel_;
};
