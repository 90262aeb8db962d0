#pragma once
// A launch daemon as the lists show it: the title is its identifier without
// Apple's "com.apple." prefix, and everything else goes to the way the
// running system switches daemons, chosen once when the daemon is made:
// through the launch service's overrides from iOS 10 on (SWOverrideDaemon),
// by moving its property lists below that (SWFileDaemon).

#include <memory>
#include <optional>
#include <string>

#include "Model/Items/SWGuardedText.h"
#include "Model/Items/Togglable/SWTogglableItem.h"

class SWDaemon : public SWTogglableItem {
public:
    // Whether the running system switches daemons with "launchctl".
    static bool usesLaunchCtl();

    // The daemon, or nullptr when it has no property list on the device.
    static std::shared_ptr<SWDaemon> initWithIdentifier(const std::string& identifier);

    // The title for an identifier: what follows "com.apple.", or the whole
    // identifier when it does not begin so or is nothing more.
    void updateTitleFromIdentifier(const std::string& identifier);

    const std::shared_ptr<SWTogglableItem>& implementor() const { return implementor_; }

    // SWItem
    const std::string& identifier() const override { return implementor_->identifier(); }
    std::optional<std::string> title() const override { return title_.get(); }
    void setTitle(std::optional<std::string> title) override { title_.set(std::move(title)); }

    // SWTogglableItem: the implementor's.
    bool currentEnabledState() const override { return implementor_->currentEnabledState(); }
    bool enabledState() const override { return implementor_->enabledState(); }
    void setEnabledState(bool enabledState) override { implementor_->setEnabledState(enabledState); }
    bool applyChanges() override { return implementor_->applyChanges(); }
    bool discardChanges() override { return implementor_->discardChanges(); }

    SWDaemon(const SWDaemon&) = delete;
    SWDaemon& operator=(const SWDaemon&) = delete;

private:
    explicit SWDaemon(std::shared_ptr<SWTogglableItem> implementor);

    const std::shared_ptr<SWTogglableItem> implementor_;
    SWGuardedText title_;
};
