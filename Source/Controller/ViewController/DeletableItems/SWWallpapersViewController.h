#pragma once
// The stored wallpapers, each with its thumbnail, deletable one by one; a
// tap shows the picture full screen. The Settings application is stopped
// before each deletion, so that it does not keep showing the wallpaper that
// goes.

#include <functional>
#include <memory>

#include "Controller/ViewController/DeletableItems/SWDeletableItemsViewController.h"
#include "UIKit/UIImage.h"

class SWWallpaper;

class SWWallpapersViewController : public SWDeletableItemsViewController {
public:
    using SWDeletableItemsViewController::SWDeletableItemsViewController;

    static constexpr CGFloat kRowHeight = 70;

    // Puts the wallpaper's thumbnail on the cell: the image cache's at once
    // (the placeholder while it loads), the loaded one later while the cell
    // still shows that row.
    void loadThumbnailForCell(const std::shared_ptr<UITableViewCell>& cell, const NSIndexPath& indexPath);
    // Shows the wallpaper's full picture over the screen, through the
    // image presenter.
    void showPreviewForWallpaperAtIndex(NSUInteger index);

    // Shows a picture full screen (the composition root gives the image
    // preview's); without one a tap shows nothing.
    using ImagePresenter = std::function<void(std::shared_ptr<UIImage> image)>;
    void setImagePresenter(ImagePresenter presenter) { imagePresenter_ = std::move(presenter); }

    void localize() override;
    std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;
    CGFloat heightForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;
    void didSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;
    void commitEditingStyle(UITableView& tableView, UITableViewCellEditingStyle style,
                            const NSIndexPath& indexPath) override;

private:
    std::shared_ptr<SWWallpaper> wallpaperAtIndex(NSUInteger index);

    ImagePresenter imagePresenter_;
};
