#pragma once
// What every listed item offers the screens that list it: a key unique in
// its list, a title, and optionally a second line and an icon. Togglable
// items (SWTogglableItem.h) and deletable items adopt it.

#include <optional>
#include <string>

#include "Foundation/NSURL.h"

class SWItem {
public:
    virtual ~SWItem() = default;

    virtual const std::string& identifier() const = 0;
    virtual std::optional<std::string> title() const = 0;
    virtual void setTitle(std::optional<std::string> title) = 0;

    // Optional: an item without them answers nothing and ignores a change.
    virtual std::optional<std::string> itemDescription() const { return std::nullopt; }
    virtual void setItemDescription(std::optional<std::string>) {}
    // An icon for the image cache.
    virtual std::optional<NSURL> iconURL() const { return std::nullopt; }
    virtual void setIconURL(std::optional<NSURL>) {}
};
