#pragma once
// One level of the file tree browser: the entries of one folder, folders
// first, then files, each by name; in the folders that hold application
// containers, the containers come first under the name of the application
// they belong to, with its icon. Links show with the link overlay on their
// icon and in the inactive colour, and stand for what they resolve to: a
// link to a folder opens (and is picked as) the folder it leads to. A
// dangling link, sockets, devices and other special files are not listed.
//
// Folder names, container metadata and link targets are the mobile user's:
// the metadata is read with the bounded property-list reader, link targets
// are only looked at (stat), never opened, and every name is shown as text.
// A level reads its folder once, when the browser makes it, and keeps the
// entries (names and kinds) sorted; rows get their cells, icons and add
// buttons only while they show, so a folder of any size opens at once.
// Main thread only.
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "Foundation/NSFileManager.h"
#include "UIKit/UIButton.h"
#include "View/SWTableViewController.h"

class SWAppList;

// What kind of container folder a level shows (decides how its subfolders
// are named).
enum class SWTreeAppDirType : int {
    None = 0,
    SystemAppBundle = 1,  // "/Applications": the bundles themselves
    UserAppBundle = 2,    // user bundle containers
    AppData = 3,          // user or system data containers
    PluginData = 4,       // extensions' data containers
    GroupData = 5,        // user or system group containers
};

// One listed entry: the row's info.
struct SWTreeEntry {
    std::string fileName;
    NSFileManager::NSFileType fileType = NSFileManager::NSFileType::Unknown;
    // Symbolic links: the resolved target and its kind (regular or
    // directory).
    std::string targetFilePath;
    NSFileManager::NSFileType targetFileType = NSFileManager::NSFileType::Unknown;
    // Application containers.
    std::optional<std::string> bundleIdentifier;
    std::optional<std::string> displayName;

    bool isLink() const { return fileType == NSFileManager::NSFileType::SymbolicLink; }
    bool leadsToDirectory() const {
        return fileType == NSFileManager::NSFileType::Directory ||
               (isLink() && targetFileType == NSFileManager::NSFileType::Directory);
    }
};

class SWTreeViewController : public SWTableViewController {
public:
    static constexpr const char* kSectionName = "dirContents";

    // Raises without an application list (a programming error).
    explicit SWTreeViewController(std::shared_ptr<SWAppList> appList);

    const std::shared_ptr<SWAppList>& appList() const { return appList_; }
    const std::string& folderPath() const { return folderPath_; }

    // Fills the level with the folder's entries; nothing when the path is
    // not an existing folder.
    void loadFolderAtPath(const std::string& path);
    // The container kind of folderPath.
    SWTreeAppDirType appDirType() const;
    // The entry of the subfolder when it is an application container of the
    // kind; nullopt otherwise.
    std::optional<SWTreeEntry> appDirDictionaryForSubdirWithName(const std::string& name, SWTreeAppDirType type) const;
    // An add button for the row at the index: a new one, or one that no
    // row shows any more (or that the cell showing the row already has).
    std::shared_ptr<UIButton> addButtonWithTag(long tag, const UIView* current = nullptr);
    void addButtonTapped(const UIButton& sender);
    // The entries as listed, in the rows' order.
    const std::vector<SWTreeEntry>& entries() const { return entries_; }

    // "FileIcon" and "FolderIcon" with the link overlay; made once.
    static std::shared_ptr<UIImage> linkFileIcon();
    static std::shared_ptr<UIImage> linkFolderIcon();

    // ---- the base screen's and the table's
    void viewDidLoad() override;
    long numberOfRowsInSection(UITableView& tableView, long section) override;
    std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;
    void didSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;

private:
    // Each application's container folder names of the kind, to the entry
    // naming the application (the first application to claim a name keeps
    // it).
    std::unordered_map<std::string, SWTreeEntry> appDirIndex(SWTreeAppDirType type) const;
    std::optional<SWTreeEntry> appDirEntry(const std::string& name, SWTreeAppDirType type,
                                           const std::unordered_map<std::string, SWTreeEntry>& index) const;
    // The entry of the row at the index; nullptr when out of range.
    const SWTreeEntry* entryAtRow(long row) const;
    void select(const std::string& filePath, const std::string& fileType);
    std::string childPath(const std::string& name) const;

    std::shared_ptr<SWAppList> appList_;
    std::string folderPath_;
    std::vector<SWTreeEntry> entries_;
    // The add buttons made so far: no more than rows have shown at once.
    std::vector<std::shared_ptr<UIButton>> addButtons_;
    std::vector<UIActionToken> addButtonTokens_;
};
