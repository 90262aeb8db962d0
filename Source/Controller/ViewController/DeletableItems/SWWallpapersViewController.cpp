/*
 * Shows the base deletable-items screen's wallpapers in 70-point rows with thumbnails loaded
 * through the image cache. The first time a thumbnail's file URL is seen, a loader that draws it
 * from the wallpaper is registered with the cache. A tap passes the full picture to an injected
 * presenter. Deleting an item row first kills the Settings process, then leaves the removal to the
 * base class's commit.
 */
#include "Controller/ViewController/DeletableItems/SWWallpapersViewController.h"

#include "Model/Items/Deletable/SWWallpaper.h"
#include "Services/SWImageCache.h"
#include "Services/SWLocalizationManager.h"
#include "Services/SWTaskManager.h"
#include "UIKit/UIImageView.h"
#include "View/Table/SWTableViewCell.h"

namespace {

// The Settings application's process.
constexpr const char* kSettingsProcessName = "Preferences";

}  // namespace

// Needs the item list to be set; yields null for an item that is not an SWWallpaper.
std::shared_ptr<SWWallpaper> SWWallpapersViewController::wallpaperAtIndex(NSUInteger index) {
    return std::dynamic_pointer_cast<SWWallpaper>(itemList()->itemAtIndex(index));
}

void SWWallpapersViewController::localize() {
    SWDeletableItemsViewController::localize();
    if (tableView()) tableView()->setHeaderTitle(SWLocalizedString("WALLPAPERSLBL"), SWLocalizedString("WALLPAPERSMSG"));
}

// The base class makes every cell. Item rows are made selectable when the cell is an
// SWTableViewCell, then get their thumbnail.
std::shared_ptr<UITableViewCell> SWWallpapersViewController::cellForRowAtIndexPath(UITableView& tableView,
                                                                                 const NSIndexPath& indexPath) {
    auto cell = SWDeletableItemsViewController::cellForRowAtIndexPath(tableView, indexPath);
    if (!isItemSection(indexPath.section)) return cell;
    if (auto themed = std::dynamic_pointer_cast<SWTableViewCell>(cell)) themed->setSelectable(true);
    loadThumbnailForCell(cell, indexPath);
    return cell;
}

// Rows outside the item section keep the base height.
CGFloat SWWallpapersViewController::heightForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) {
    if (!isItemSection(indexPath.section)) return SWDeletableItemsViewController::heightForRowAtIndexPath(tableView, indexPath);
    return kRowHeight;
}

// The placeholder stays when there is no cache, no wallpaper at the row, or no thumbnail path. The
// path becomes a file URL marked as not a directory.
void SWWallpapersViewController::loadThumbnailForCell(const std::shared_ptr<UITableViewCell>& cell,
                                                      const NSIndexPath& indexPath) {
    auto wallpaper = wallpaperAtIndex(static_cast<NSUInteger>(indexPath.row));
    auto placeholder = SWWallpaper::thumbnailPlaceholder();
    const auto& cache = imageCache();
    std::optional<NSURL> url = wallpaper && wallpaper->thumbnailPath()
                                   ? NSURL::fileURLWithPath(*wallpaper->thumbnailPath(), false)
                                   : std::nullopt;
    if (!cache || !url) {
        cell->imageView()->setImage(placeholder);
        return;
    }
    // A loader is registered once per URL, so a later row with the same path keeps the first
    // wallpaper's loader. The loader holds its wallpaper by shared_ptr, so the cache keeps that
    // wallpaper alive.
    if (!cache->hasLoaderForURL(*url)) {
        // The thumbnail is drawn on the cache's queue; the wallpaper works
        // its paths out under a once-flag, so that is safe.
        cache->setLoader([wallpaper] { return wallpaper->thumbnail(); }, *url);
    }
    std::weak_ptr<UITableViewCell> weakCell = cell;
    std::weak_ptr<SWTableView> weakTable = tableView();
    auto image = cache->imageWithURL(*url, placeholder, [weakCell, weakTable, indexPath](std::shared_ptr<UIImage> loaded) {
        auto shown = weakCell.lock();
        auto table = weakTable.lock();
        // A reused cell shows another row by now.
        if (!loaded || !shown || !table || table->cellForRowAtIndexPath(indexPath) != shown.get()) return;
        shown->imageView()->setImage(loaded);
        shown->setNeedsLayout();
    });
    // The returned image, placeholder or cached thumbnail, goes on the cell at once; the callback
    // replaces it when the load finishes and the cell still shows that row.
    cell->imageView()->setImage(image);
}

void SWWallpapersViewController::didSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) {
    if (isItemSection(indexPath.section)) showPreviewForWallpaperAtIndex(static_cast<NSUInteger>(indexPath.row));
    tableView.deselectRowAtIndexPath(indexPath, true);
}

// Nothing happens when the row holds no wallpaper, its picture can't be read, or no presenter is
// set.
void SWWallpapersViewController::showPreviewForWallpaperAtIndex(NSUInteger index) {
    auto wallpaper = wallpaperAtIndex(index);
    auto image = wallpaper ? wallpaper->image() : nullptr;
    if (!image || !imagePresenter_) return;  // no picture that can be read within the limits
    imagePresenter_(std::move(image));
}

// The kill happens only for a delete in the item section, and before the base commit removes the
// item; other styles and rows go straight to the base class.
void SWWallpapersViewController::commitEditingStyle(UITableView& tableView, UITableViewCellEditingStyle style,
                                                    const NSIndexPath& indexPath) {
    if (style == UITableViewCellEditingStyleDelete && isItemSection(indexPath.section))
        SWTaskManager::killTask(kSettingsProcessName);
    SWDeletableItemsViewController::commitEditingStyle(tableView, style, indexPath);
}
