#pragma once
// The editor of one custom cleanup entry: its path (typed, or picked in the
// file tree browser behind the path cell's search button), whether it is a
// file or a folder, what to clean of a folder (all of it, its files and
// subfolders, only its files), whether to search the whole subtree, and the
// three name patterns. Only the sections that matter for the choices show;
// values chosen in hidden sections are kept and stored with the entry.
//
// The path field keeps a leading "/" (it cannot be deleted, the clear
// button leaves it, an empty field starts with it) and never a doubled
// trailing "/"; leaving the field tidies the path for its type (a folder
// whose contents are cleaned ends with "/", anything else does not).
// Apply stays disabled while the path is "/" alone or empty; nothing is
// stored until Apply.
//
// Applying an edited entry replaces it where it stands in the stored list;
// should the stored list have changed meanwhile (an entry it could not
// read dropped), the edited entry is looked for again, and when it is gone
// the applied one goes to the top, as a new entry does, so that another
// entry is never overwritten.
//
// The settings object is the builder's and outlives every screen (not
// owned); the browser is injected by the composition root and owned here.
// Held by std::shared_ptr. Main thread only.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Controller/ViewController/CustomCleanup/SWTreeNavigationController.h"
#include "Model/SWCustomFile.h"
#include "UIKit/UITextField.h"
#include "View/SWTableViewController.h"
#include "View/Table/SWTableViewCell.h"

class SWCleanupSettings;

class SWCustomCleanupDetailViewController : public SWTableViewController,
                                            public UITextFieldDelegate,
                                            public SWTreeNavigationControllerDelegate {
public:
    // Raises without settings (a programming error).
    explicit SWCustomCleanupDetailViewController(SWCleanupSettings* settings);
    ~SWCustomCleanupDetailViewController() override;

    SWCleanupSettings& settings() const { return *settings_; }
    const std::shared_ptr<SWTreeNavigationController>& treeNavigationController() const { return treeNavigationController_; }
    void setTreeNavigationController(std::shared_ptr<SWTreeNavigationController> controller) {
        treeNavigationController_ = std::move(controller);
    }

    // The kept cells and their fields' texts.
    const std::shared_ptr<SWFilePathTableViewCell>& filePathCell() const { return filePathCell_; }
    const std::shared_ptr<SWTextFieldTableViewCell>& startPatternCell() const { return startPatternCell_; }
    const std::shared_ptr<SWTextFieldTableViewCell>& middlePatternCell() const { return middlePatternCell_; }
    const std::shared_ptr<SWTextFieldTableViewCell>& endPatternCell() const { return endPatternCell_; }
    std::string filePath() const { return filePathCell_->textField()->text(); }
    void setFilePath(const std::string& text) { filePathCell_->textField()->setText(text); }
    std::string startPattern() const { return startPatternCell_->textField()->text(); }
    std::string middlePattern() const { return middlePatternCell_->textField()->text(); }
    std::string endPattern() const { return endPatternCell_->textField()->text(); }

    // The choices and the entry under edit (-1: a new one).
    long editIndex() const { return editIndex_; }
    bool isFolder() const { return isFolder_; }
    uint64_t folderMode() const { return folderMode_; }
    bool recursive() const { return recursive_; }
    const std::shared_ptr<UIBarButtonItem>& applyButton() const { return applyButton_; }

    // Prepare the editor before it is pushed: the stored entry at the index
    // (an index past the stored list leaves a new entry), or a new one.
    void loadCustomFileAtIndex(long index);
    void newCustomFile();

    // Stores the entry (see above) and goes back; nothing while Apply is
    // disabled.
    void apply();
    // Presents the browser at the path typed so far.
    void openTreeView();
    // Enables Apply exactly when the path is longer than one character;
    // answers the same.
    bool updateApplyButton();
    void validateFilePath();
    // Shows the sections the choices call for: 2 for a file, 3 for a whole
    // folder, 5 otherwise.
    void updateTableSectionsAnimated(bool animated);
    void addCheckmarkToRowAtIndexPath(const NSIndexPath& indexPath);
    void scrollTableToVisibleIndexPath(const NSIndexPath& indexPath);
    void dismissKeyboard();

    // ---- the browser's answer; a path that is not UTF-8 is refused with
    // an alert over the browser, which stays
    void didSelectFilePath(SWTreeNavigationController& treeNavigationController, const std::string& filePath,
                           const std::string& fileType) override;

    // ---- the text fields'
    void textFieldDidBeginEditing(UITextField& textField) override;
    void textFieldDidEndEditing(UITextField& textField) override;
    bool shouldChangeCharactersInRange(UITextField& textField, NSRange range, const std::string& replacement) override;
    bool textFieldShouldClear(UITextField& textField) override;
    bool textFieldShouldReturn(UITextField& textField) override;

    // ---- the base screen's and the table's
    void localize() override;
    void handleRotation() override;
    void viewDidLoad() override;
    // The sections the entry calls for: after a view unload (below iOS 6)
    // the data source is empty and they come back here.
    void populateDataSource() override;
    // Below iOS 6, after a memory warning took the view: the list of table
    // sections goes and is made again with the next load. The cells stay:
    // they hold the entry being edited.
    void viewDidUnload() override;
    void viewWillDisappear(bool animated) override;
    std::shared_ptr<UIView> viewForFooterInSection(UITableView& tableView, long section) override;
    std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;
    void didSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;

private:
    void initializeSections();
    // The path field, then the three pattern fields.
    std::vector<UITextField*> textFields() const;
    // The value a choice section's row stands for is selected (nullopt:
    // not a choice section).
    std::optional<long> selectedRowInSection(const std::string& section) const;
    void load(const std::optional<SWCustomFile>& file);

    SWCleanupSettings* settings_;
    std::shared_ptr<SWTreeNavigationController> treeNavigationController_;
    std::shared_ptr<SWFilePathTableViewCell> filePathCell_;
    std::shared_ptr<SWTextFieldTableViewCell> startPatternCell_;
    std::shared_ptr<SWTextFieldTableViewCell> middlePatternCell_;
    std::shared_ptr<SWTextFieldTableViewCell> endPatternCell_;
    std::vector<std::shared_ptr<SWTableViewSection>> tableSections_;
    std::shared_ptr<UIBarButtonItem> applyButton_;
    std::vector<UIActionToken> tokens_;
    long editIndex_ = -1;
    // The entry as loaded, to find it again in the stored list at Apply.
    std::optional<SWCustomFile> loadedFile_;
    bool isFolder_ = false;
    uint64_t folderMode_ = SWCustomFolderModeWholeFolder;
    bool recursive_ = false;
};
