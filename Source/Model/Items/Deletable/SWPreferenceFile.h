#pragma once
// A preference file of an application, an add-on or another program, titled
// after its owner when the owner is known, else after the file name: the
// name without its extension split at ".", the first two parts dropped when
// there are three or more, the first when there are two, joined with "_"
// ("com.example.app.settings.plist" is "app_settings").

#include <optional>
#include <string>
#include <vector>

#include "Model/Items/Deletable/SWDeletableItem.h"

class SWPreferenceFile : public SWDeletableItem {
public:
    SWPreferenceFile(std::vector<std::string> paths, std::string identifier);
    explicit SWPreferenceFile(const std::string& path);

    const std::string& path() const { return paths().front(); }

    std::optional<NSURL> iconURL() const override { return iconURL_; }
    void setIconURL(std::optional<NSURL> iconURL) override { iconURL_ = std::move(iconURL); }

    // Removes the file, or the link as a link; a folder that has taken its
    // place since it was listed stays (the file listed is gone all the same).
    bool removeFiles() const override;

    // The title that the file name at the path gives.
    static std::string titleForPath(const std::string& path);

private:
    std::optional<NSURL> iconURL_;
};
