/*
 * Shows one folder level of the browser. loadFolderAtPath lists the folder through one open
 * descriptor and sorts containers, folders and files apart, each by name without case. It keeps
 * them in entries_, whose indices are both the table's rows and the add buttons' tags. Inside a
 * known container folder, subfolders named by an application's container get its name, taken from
 * an index built from the application list or, from iOS 8, from the container's metadata. Row taps
 * open folders through the navigation controller's pushFolder or pick files; add buttons pick
 * folders. Both kinds of pick reach the browser's delegate through select.
 */
#include "Controller/ViewController/CustomCleanup/SWTreeViewController.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include "Categories/UIImage+Tools.h"
#include "Categories/UIViewController+SWModal.h"
#include "Controller/ViewController/CustomCleanup/SWTreeNavigationController.h"
#include "Foundation/NSException.h"
#include "Foundation/NSFileTypeNames.h"
#include "Foundation/NSFoundationVersion.h"
#include "Foundation/NSStringCompare.h"
#include "Foundation/SWDirectoryWalker.h"
#include "Foundation/SWFileDescriptor.h"
#include "MobileContainerManager/MCMContainer.h"
#include "Model/SWAppList.h"
#include "Services/SWImageCache.h"
#include "UIKit/UIBarButtonItem.h"
#include "UIKit/UIColor.h"
#include "View/Table/SWTableViewCell.h"
#include "View/Theming/UIColor+SWColorScheme.h"

namespace {

using NSFileManager::NSFileType;

constexpr const char* kTreeCellIdentifier = "cell";
constexpr const char* kAppCellIdentifier = "appCell";
// The contact-add button is drawn this much larger, so that a finger finds it.
constexpr CGFloat kAddButtonScale = 1.5;
// From iOS 7 the glyph sits this far right of the enlarged button's centre,
// towards the row's edge.
constexpr CGFloat kAddButtonImageShift = 10;

// Sorts the entries by the name the key gives, without case; each name is
// folded once.
template <typename Key>
void sortByName(std::vector<SWTreeEntry>& entries, Key key) {
    // Each name is folded into its sort key once, and only keys are compared afterwards.
    // stable_sort keeps the listing's order for names that fold alike.
    std::vector<std::pair<std::u16string, size_t>> order;
    order.reserve(entries.size());
    for (size_t i = 0; i < entries.size(); ++i)
        order.emplace_back(NSStringCompare::sortKey(key(entries[i]), NSStringCompare::CaseInsensitive), i);
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<SWTreeEntry> sorted;
    sorted.reserve(entries.size());
    // Entries are moved out by their original index into sorted order, and the new list then
    // replaces the old one.
    for (const auto& [folded, i] : order) sorted.push_back(std::move(entries[i]));
    entries = std::move(sorted);
}

// "path" ends with the folder "dir": equal, or a longer path whose
// components before it differ ("/private/var/..." for "/var/...").
bool pathEndsWith(const std::string& path, const std::optional<std::string>& dir) {
    // A missing or empty directory name, or a path shorter than it, never matches.
    if (!dir || dir->empty() || path.size() < dir->size()) return false;
    if (path.compare(path.size() - dir->size(), dir->size(), *dir) != 0) return false;
    // The suffix must begin at a component boundary: a dir starting with "/" always does;
    // otherwise the character before it must be "/". So "/var/mobile/Containers" ends with
    // "mobile/Containers", but "/var/xmobile/Containers" does not.
    return path.size() == dir->size() || (*dir)[0] == '/' || path[path.size() - dir->size() - 1] == '/';
}

std::string trimmed(const std::string& text) {
    const char* blanks = " \t\n\r\v\f";
    size_t start = text.find_first_not_of(blanks);
    // Blanks only, or empty, trims to an empty string.
    if (start == std::string::npos) return {};
    size_t end = text.find_last_not_of(blanks);
    return text.substr(start, end - start + 1);
}

// The entry's own kind (a link is not followed): the directory entry's, or
// a stat's where the file system leaves it unknown; Unknown when it has gone.
NSFileType typeOfEntry(int folder, const char* name, unsigned char type) {
    switch (type) {
        case DT_DIR: return NSFileType::Directory;
        case DT_REG: return NSFileType::Regular;
        case DT_LNK: return NSFileType::SymbolicLink;
        case DT_UNKNOWN: break;
        default: return NSFileType::Unknown;  // sockets, devices, pipes
    }
    // Reached only for DT_UNKNOWN. The stat is made relative to the open folder descriptor without
    // following links. A name that has gone since the listing comes back Unknown and is then left
    // out of the level.
    struct stat st {};
    if (::fstatat(folder, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return NSFileType::Unknown;
    if (S_ISLNK(st.st_mode)) return NSFileType::SymbolicLink;
    return S_ISREG(st.st_mode) ? NSFileType::Regular : S_ISDIR(st.st_mode) ? NSFileType::Directory : NSFileType::Unknown;
}

// What stat (links followed) says the item is.
NSFileType typeOfStat(const struct stat& st) {
    // Anything but a regular file or a folder, after links are followed, counts as Unknown, so a
    // link to a device or a socket is not listed.
    if (S_ISREG(st.st_mode)) return NSFileType::Regular;
    if (S_ISDIR(st.st_mode)) return NSFileType::Directory;
    return NSFileType::Unknown;
}

}  // namespace

SWTreeViewController::SWTreeViewController(std::shared_ptr<SWAppList> appList) : appList_(std::move(appList)) {
    // A missing list fails here, at construction, so appDirIndex calls the list without a check.
    if (!appList_) throw NSException(NSInternalInconsistencyException, "Invalid parameter not satisfying: appList");
}

std::shared_ptr<UIImage> SWTreeViewController::linkFileIcon() {
    // Made on the first call as a function-local static and shared by every level; later calls
    // return the same image.
    static const std::shared_ptr<UIImage> icon =
        UIImageTools::addOverlay(UIImage::imageNamed("FileIcon"), UIImage::imageNamed("LinkIcon"));
    return icon;
}

std::shared_ptr<UIImage> SWTreeViewController::linkFolderIcon() {
    static const std::shared_ptr<UIImage> icon =
        UIImageTools::addOverlay(UIImage::imageNamed("FolderIcon"), UIImage::imageNamed("LinkIcon"));
    return icon;
}

std::string SWTreeViewController::childPath(const std::string& name) const {
    // Joins the name to the folder this level last loaded.
    return NSStringPathAdditions::stringByAppendingPathComponent(folderPath_, name);
}

SWTreeAppDirType SWTreeViewController::appDirType() const {
    // Checked in this order, and the first match wins. A folder matching none is an ordinary
    // folder, and its subfolders get no application names.
    if (pathEndsWith(folderPath_, SWAppList::userAppBundleContainerDir())) return SWTreeAppDirType::UserAppBundle;
    if (pathEndsWith(folderPath_, SWAppList::userAppDataContainerDir()) ||
        pathEndsWith(folderPath_, SWAppList::systemAppDataContainerDir()))
        return SWTreeAppDirType::AppData;
    if (pathEndsWith(folderPath_, SWAppList::pluginDataContainerDir())) return SWTreeAppDirType::PluginData;
    if (pathEndsWith(folderPath_, SWAppList::userGroupDataContainerDir()) ||
        pathEndsWith(folderPath_, SWAppList::systemGroupDataContainerDir()))
        return SWTreeAppDirType::GroupData;
    if (pathEndsWith(folderPath_, SWAppList::systemAppBundleContainerDir())) return SWTreeAppDirType::SystemAppBundle;
    return SWTreeAppDirType::None;
}

std::unordered_map<std::string, SWTreeEntry> SWTreeViewController::appDirIndex(SWTreeAppDirType type) const {
    std::unordered_map<std::string, SWTreeEntry> index;
    // An ordinary folder needs no index.
    if (type == SWTreeAppDirType::None) return index;
    // Every application, user ones included: before iOS 8 the containers
    // carry no metadata, and the catalogue is all that names them.
    for (const auto& app : appList_->appListWithTypeMask(SWAppTypeMaskSystem | SWAppTypeMaskUser)) {
        std::vector<std::string> candidates;
        switch (type) {
            case SWTreeAppDirType::SystemAppBundle: candidates.push_back(app->bundlePath()); break;
            case SWTreeAppDirType::UserAppBundle:
                if (app->bundleContainer()) candidates.push_back(*app->bundleContainer());
                break;
            case SWTreeAppDirType::AppData:
                if (app->dataContainer()) candidates.push_back(*app->dataContainer());
                break;
            case SWTreeAppDirType::PluginData:
                if (app->pluginDataContainers())
                    for (const auto& [plugin, path] : *app->pluginDataContainers()) candidates.push_back(path);
                break;
            case SWTreeAppDirType::GroupData:
                if (app->groupDataContainers())
                    for (const auto& [group, path] : *app->groupDataContainers()) candidates.push_back(path);
                break;
            case SWTreeAppDirType::None: break;
        }
        for (const auto& candidate : candidates) {
            // Keyed by the container's last path component, with trailing slashes removed, since
            // that is the name the listing gives the subfolder. emplace keeps the first
            // application seen for a name and ignores later ones with the same name.
            std::string name =
                NSStringPathAdditions::lastPathComponent(NSStringPathAdditions::stringByTrimmingTrailingSlashes(candidate));
            index.emplace(name, SWTreeEntry{name, NSFileType::Directory, {}, NSFileType::Unknown, app->identifier(),
                                            app->displayName()});
        }
    }
    return index;
}

std::optional<SWTreeEntry> SWTreeViewController::appDirEntry(const std::string& name, SWTreeAppDirType type,
                                                              const std::unordered_map<std::string, SWTreeEntry>& index) const {
    if (type == SWTreeAppDirType::None) return std::nullopt;
    std::optional<SWTreeEntry> found;
    // The catalogue's entry is the fallback.
    if (auto it = index.find(name); it != index.end()) found = it->second;
    // From iOS 8 each container names its owner in a metadata file that the
    // mobile user can write: read within the property-list reader's bounds,
    // and only ever shown as text.
    if (NSFoundationVersionNumber() >= kSWFoundationVersion_iOS_8_0) {
        // When the metadata names an owner, it replaces the catalogue's entry and serves as both
        // identifier and shown name; without one, the catalogue's entry, if any, stands.
        if (auto identifier = MCMContainer::identifierInMetadataOfContainerAtPath(childPath(name)))
            found = SWTreeEntry{name, NSFileType::Directory, {}, NSFileType::Unknown, *identifier, *identifier};
    }
    return found;
}

std::optional<SWTreeEntry> SWTreeViewController::appDirDictionaryForSubdirWithName(const std::string& name,
                                                                                    SWTreeAppDirType type) const {
    // Builds the whole index for a single name; loadFolderAtPath instead builds it once per folder
    // and calls appDirEntry for each subfolder.
    return appDirEntry(name, type, appDirIndex(type));
}

void SWTreeViewController::loadFolderAtPath(const std::string& path) {
    bool isDirectory = false;
    // A path that is missing or not a folder leaves the level exactly as it was, earlier listing
    // included.
    if (!NSFileManager::fileExistsAtPath(path, isDirectory) || !isDirectory) return;
    folderPath_ = path;
    navigationItem().setTitle(NSStringPathAdditions::lastPathComponent(path));
    // Sections and entries are cleared together so that entries_ indices keep matching the single
    // section's rows.
    dataSource().removeAllSections();
    entries_.clear();
    auto section = std::make_shared<SWTableViewSection>(kSectionName);
    section->headerTitle = path;
    dataSource().addSection(section);

    // Listed once by descriptor: the kinds come with the names (a stat only
    // where the file system does not say), so an entry costs no path walk.
    SWDirectoryListing listing;
    SWFileDescriptor folder(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK));
    // A folder that cannot be opened or read shows its header and no rows.
    if (!folder || !listing.read(folder.get())) listing = SWDirectoryListing();
    // The folder's container kind and its index are worked out once, before the loop, not per
    // subfolder.
    const SWTreeAppDirType kind = appDirType();
    const auto appDirs = appDirIndex(kind);
    std::vector<SWTreeEntry> containers, folders, files;
    for (size_t i = 0; i < listing.size(); ++i) {
        const std::string name = listing.name(i);
        const NSFileType type = typeOfEntry(folder.get(), listing.name(i), listing.type(i));
        SWTreeEntry entry{name, type};
        switch (type) {
            case NSFileType::Directory:
                // A subfolder becomes a container entry only when the index or the metadata names
                // an owner; otherwise it stays an ordinary folder.
                if (kind != SWTreeAppDirType::None) {
                    if (auto container = appDirEntry(name, kind, appDirs)) {
                        containers.push_back(std::move(*container));
                        break;
                    }
                }
                folders.push_back(std::move(entry));
                break;
            case NSFileType::Regular: files.push_back(std::move(entry)); break;
            case NSFileType::SymbolicLink: {
                // Only looked at: the target is never opened here.
                char resolved[PATH_MAX];
                struct stat st {};
                // The link's target is resolved in full, and a broken link or an unstat-able
                // target is left out. A link to a folder is listed among folders and a link to a
                // file among files, each keeping its resolved target for taps.
                if (!::realpath(childPath(name).c_str(), resolved) || ::stat(resolved, &st) != 0) break;
                entry.targetFilePath = resolved;
                entry.targetFileType = typeOfStat(st);
                if (entry.targetFileType == NSFileType::Directory) folders.push_back(std::move(entry));
                else if (entry.targetFileType == NSFileType::Regular) files.push_back(std::move(entry));
                break;
            }
            default: break;  // sockets, devices, pipes
        }
    }
    // Containers sort by their shown name; folders and files sort by file name.
    sortByName(containers, [](const SWTreeEntry& e) -> const std::string& { return *e.displayName; });
    sortByName(folders, [](const SWTreeEntry& e) -> const std::string& { return e.fileName; });
    sortByName(files, [](const SWTreeEntry& e) -> const std::string& { return e.fileName; });
    entries_.reserve(containers.size() + folders.size() + files.size());
    // Containers come first, then folders, then files. A row index counts through the three lists
    // in that order: 2 containers and 3 folders put the first file at row 5.
    for (auto* list : {&containers, &folders, &files})
        for (auto& entry : *list) entries_.push_back(std::move(entry));
    // When the level is loaded before its view exists there is no table yet; its rows then come
    // from entries_ when the table first asks.
    if (const auto& table = tableView()) table->reloadData();
}

std::shared_ptr<UIButton> SWTreeViewController::addButtonWithTag(long tag, const UIView* current) {
    // The cell's own button, else one that no cell holds any more.
    auto reusable = std::find_if(addButtons_.begin(), addButtons_.end(),
                                 [current](const auto& button) { return current && button.get() == current; });
    if (reusable == addButtons_.end())
        reusable = std::find_if(addButtons_.begin(), addButtons_.end(),
                                [](const auto& button) { return !button->superview(); });
    if (reusable != addButtons_.end()) {
        (*reusable)->setTag(tag);
        return *reusable;
    }
    auto button = UIButton::buttonWithType(UIButtonTypeContactAdd);
    CGRect frame = button->frame();
    frame.size.width *= kAddButtonScale;
    frame.size.height *= kAddButtonScale;
    button->setFrame(frame);
    button->setTag(tag);
    if (NSFoundationVersionNumber() >= kSWFoundationVersion_iOS_7_0)
        button->setImageEdgeInsets({0, kAddButtonImageShift, 0, -kAddButtonImageShift});
    // The action holds the level weakly: the level keeps addButtons_ and its tokens, so a strong
    // capture would keep the level alive through its own buttons.
    std::weak_ptr<SWTreeViewController> weak =
        std::static_pointer_cast<SWTreeViewController>(sharedController());
    addButtonTokens_.push_back(button->addTarget(UIControlEventTouchUpInside, [weak](UIControl& sender, UIEvent*) {
        if (auto self = weak.lock()) self->addButtonTapped(static_cast<const UIButton&>(sender));
    }));
    addButtons_.push_back(button);
    return button;
}

void SWTreeViewController::addButtonTapped(const UIButton& sender) {
    // A tag whose row no longer exists does nothing.
    const SWTreeEntry* entry = entryAtRow(sender.tag());
    if (!entry) return;
    // Only folders and links to folders are picked here. A link to a folder is picked by its
    // resolved target, not by the link's own path.
    if (entry->isLink()) {
        if (entry->targetFileType == NSFileType::Directory) select(entry->targetFilePath, NSFileTypeDirectory);
    } else if (entry->fileType == NSFileType::Directory) {
        select(childPath(entry->fileName), NSFileTypeDirectory);
    }
}

const SWTreeEntry* SWTreeViewController::entryAtRow(long row) const {
    // Negative or past-the-end rows give null, which every caller here checks.
    if (row < 0 || static_cast<size_t>(row) >= entries_.size()) return nullptr;
    return &entries_[static_cast<size_t>(row)];
}

void SWTreeViewController::select(const std::string& filePath, const std::string& fileType) {
    // Nothing happens when the level is not inside a tree browser.
    if (auto* tree = dynamic_cast<SWTreeNavigationController*>(navigationController()))
        tree->selectFilePath(filePath, fileType);
}

void SWTreeViewController::viewDidLoad() {
    SWTableViewController::viewDidLoad();
    // Closes the whole browser without a pick.
    std::weak_ptr<SWTreeViewController> weak =
        std::static_pointer_cast<SWTreeViewController>(sharedController());
    navigationItem().setRightBarButtonItem(
        std::make_shared<UIBarButtonItem>(UIBarButtonSystemItemStop, [weak](UIBarButtonItem&) {
            auto self = weak.lock();
            if (!self) return;
            // Dismissed from the navigation controller, so the whole browser closes, not just this
            // level.
            if (auto* navigation = self->navigationController())
                UIViewControllerSWModal::SWDismissViewControllerHierarchy(*navigation);
        }));
}

long SWTreeViewController::numberOfRowsInSection(UITableView&, long section) {
    // Only section 0 has rows, and it has none before a folder has been loaded.
    return section == 0 && !folderPath_.empty() ? static_cast<long>(entries_.size()) : 0;
}

std::shared_ptr<UITableViewCell> SWTreeViewController::cellForRowAtIndexPath(UITableView& table,
                                                                             const NSIndexPath& indexPath) {
    const SWTreeEntry* entry = entryAtRow(indexPath.row);
    std::shared_ptr<UITableViewCell> cell;
    // Container rows use the subtitle style, with the owner's name above and the folder's own name
    // below.
    if (entry && entry->displayName) {
        cell = table.dequeueReusableCellWithIdentifier(kAppCellIdentifier);
        if (!cell) cell = std::make_shared<SWTableViewCell>(UITableViewCellStyleSubtitle, kAppCellIdentifier);
        cell->textLabel()->setText(*entry->displayName);
        cell->detailTextLabel()->setText(entry->fileName);
        cell->detailTextLabel()->setLineBreakMode(NSLineBreakByTruncatingMiddle);
        // Cleared first, so that a reused cell does not keep a previous row's icon while the new
        // one is looked up.
        cell->imageView()->setImage(nullptr);
        if (auto cache = imageCache(); cache && entry->bundleIdentifier) {
            // The placeholder at once; the icon when it has been found, if
            // the cell still shows this row by then.
            std::weak_ptr<UITableViewCell> weakCell = cell;
            std::weak_ptr<UITableView> weakTable = std::static_pointer_cast<UITableView>(table.shared_from_this());
            const NSIndexPath path = indexPath;
            cell->imageView()->setImage(cache->iconForAppWithIdentifier(
                *entry->bundleIdentifier, false, [weakCell, weakTable, path](std::shared_ptr<UIImage> icon) {
                    auto shown = weakCell.lock();
                    auto tableNow = weakTable.lock();
                    // A late icon is set only when the table still shows this very cell at the row
                    // it was asked for. A cell reused for another row, or gone, keeps what it has.
                    if (!icon || !shown || !tableNow || tableNow->cellForRowAtIndexPath(path) != shown.get()) return;
                    shown->imageView()->setImage(icon);
                    shown->setNeedsLayout();
                }));
        }
    } else {
        cell = table.dequeueReusableCellWithIdentifier(kTreeCellIdentifier);
        if (!cell) cell = std::make_shared<SWTableViewCell>(UITableViewCellStyleDefault, kTreeCellIdentifier);
        // Names are shown trimmed of blanks; the entry keeps the untrimmed name that paths are
        // built from.
        cell->textLabel()->setText(entry ? trimmed(entry->fileName) : std::string());
        std::shared_ptr<UIImage> icon;
        // Links get the overlaid icons; leadsToDirectory picks between the folder and the file
        // look.
        if (entry && entry->isLink()) icon = entry->leadsToDirectory() ? linkFolderIcon() : linkFileIcon();
        else if (entry) icon = UIImage::imageNamed(entry->leadsToDirectory() ? "FolderIcon" : "FileIcon");
        cell->imageView()->setImage(icon);
    }
    cell->textLabel()->setLineBreakMode(NSLineBreakByTruncatingMiddle);
    // Folders, links to them and containers can be added.
    const bool addable = entry && (entry->leadsToDirectory() || entry->displayName);
    // Rows that can be added get a button, and every other row has its button taken off. A removed
    // button then has no superview and can serve another row.
    cell->setAccessoryView(addable ? addButtonWithTag(indexPath.row, cell->accessoryView().get()) : nullptr);
    // Set on the cell itself, so that the theme's text colour leaves it.
    if (auto themed = std::dynamic_pointer_cast<SWTableViewCell>(cell)) {
        // Set on every use, so a reused cell never keeps a link's inactive colour on a row that is
        // not a link.
        themed->setThemeTextColor(entry && entry->isLink() ? UIColorSWColorScheme::generalInactiveColor()
                                                            : UIColorSWColorScheme::generalTextColor());
    }
    return cell;
}

void SWTreeViewController::didSelectRowAtIndexPath(UITableView& table, const NSIndexPath& indexPath) {
    // Keeps the level alive while a new stack replaces it.
    auto keep = sharedController();
    if (const SWTreeEntry* found = entryAtRow(indexPath.row)) {
        // Copied, so that the entry stays valid while pushFolder replaces the stack this level
        // belongs to.
        const SWTreeEntry entry = *found;
        auto* tree = dynamic_cast<SWTreeNavigationController*>(navigationController());
        // A plain folder opens by its own path and a link to a folder by its resolved target, so
        // the new stack shows the target's real chain from "/". Any other link, and every plain
        // file, is picked as a regular file.
        if (entry.fileType == NSFileType::Directory) {
            if (tree) tree->pushFolder(childPath(entry.fileName));
        } else if (entry.isLink()) {
            if (entry.targetFileType == NSFileType::Directory) {
                if (tree) tree->pushFolder(entry.targetFilePath);
            } else {
                select(entry.targetFilePath, NSFileTypeRegular);
            }
        } else {
            select(childPath(entry.fileName), NSFileTypeRegular);
        }
    }
    table.deselectRowAtIndexPath(indexPath, true);
}
