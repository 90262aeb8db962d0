#pragma once
// The preference files of applications and add-ons, deletable one by one,
// each titled after its owner with the file's name below. A tap opens a menu:
// open the file in an installed file manager, or delete it. Where deleting
// needs the preferences daemon restarted, a first row restarts it at once,
// its button spinning while the restart runs.

#include <memory>
#include <string>
#include <vector>

#include "Controller/ViewController/DeletableItems/SWDeletableItemsViewController.h"
#include "Model/Items/Deletable/SWPrefDaemonReloadDelegate.h"

class SWBarButtonSystemItemView;
class SWPreferenceFile;
class SWPreferenceFileList;

class SWPreferenceFilesViewController : public SWDeletableItemsViewController, public SWPrefDaemonReloadDelegate {
public:
    static constexpr const char* kSectionPrefDaemon = "sectionPrefDaemon";

    using SWDeletableItemsViewController::SWDeletableItemsViewController;

    // The file managers that can be opened by URL, "iFile" before "Filza";
    // asked once per screen.
    const std::vector<std::string>& fileManagerApps();
    // The file managers asked about, in the order they are offered.
    static const std::vector<std::string>& knownFileManagerApps();
    // The URL that opens the path in the file manager of that name (its
    // scheme the name in lower case); nothing for a path that is not
    // absolute.
    static std::optional<std::string> fileManagerURL(const std::string& app, const std::string& path);

    // The reload row's cell; made only while the list needs the daemon
    // restarted (nullptr otherwise).
    std::shared_ptr<SWTableViewCell> prefDaemonCell();
    // The refresh button that restarts the daemon.
    const std::shared_ptr<SWBarButtonSystemItemView>& reloadButton();

    void configureCell(UITableViewCell& cell, const SWPreferenceFile& file, const NSIndexPath& indexPath);
    void showFileMenuForFileAtIndex(NSUInteger index);

    // SWPrefDaemonReloadDelegate: the row's button spins while the restart
    // runs.
    void prefDaemonReloadStarted() override;
    void prefDaemonReloadEnded() override;
    void prefDaemonReloadChangedState(bool running);

    // ---- hooks and the table
    void populateDataSource() override;
    void localize() override;
    std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;
    bool canEditRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;
    void didSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;
    long indexedTableSection() override;
    std::string tableIndexStringForRow(NSUInteger row) override;

private:
    std::shared_ptr<SWPreferenceFileList> preferenceFileList() const;
    std::shared_ptr<SWPreferenceFile> fileAtIndex(NSUInteger index);

    std::optional<std::vector<std::string>> fileManagerApps_;
    std::shared_ptr<SWTableViewCell> prefDaemonCell_;
    std::shared_ptr<SWBarButtonSystemItemView> reloadButton_;
};
