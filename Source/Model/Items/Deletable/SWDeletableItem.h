#pragma once
// An item that the user deletes whole: one or more files or folders under an
// identifier unique in its list. The title starts as the identifier.
//
// Deleting goes through the cleaning core's safe primitives
// (SWSafePath::removeItem): each path's folder is reached through no link but
// root's and the item itself is never followed, so a link planted in the
// mobile user's folders removes nothing but itself.

#include <optional>
#include <string>
#include <vector>

#include "Model/Items/SWItem.h"

class SWDeletableItem : public SWItem {
public:
    // A missing identifier or no path is a programming error (NSException
    // "Invalid parameter not satisfying: identifier && paths.count").
    SWDeletableItem(std::vector<std::string> paths, std::string identifier);
    // One path, which is also the identifier.
    explicit SWDeletableItem(const std::string& path);

    const std::vector<std::string>& paths() const { return paths_; }

    // SWItem
    const std::string& identifier() const override { return identifier_; }
    std::optional<std::string> title() const override { return title_; }
    void setTitle(std::optional<std::string> title) override { title_ = std::move(title); }

    // The total size of the paths as text ("1.50 KiB"), measured on the
    // first call and kept.
    const std::string& humanReadableSize();

    // Removes every path (a folder whole), carrying on past a failure;
    // answers whether every path is gone (one that was already gone counts).
    virtual bool removeFiles() const;
    // Removes the item at the path as removeFiles does; whether it is gone.
    static bool removePath(const std::string& path);

private:
    std::string identifier_;
    std::vector<std::string> paths_;
    std::optional<std::string> title_;
    std::optional<std::string> humanReadableSize_;
};
