#pragma once
// A launch daemon switched through the launch service's own list of
// disabled services (its overrides), with the device's "launchctl": the
// state is whatever "launchctl print-disabled" says about the daemon's
// label, and switching loads or unloads each of its property lists with
// "-w", which writes the override. Nothing is cached: every read of the
// state runs the tool once.
//
// A run of the tool that cannot be started, is killed or exits with a
// status other than 0 has failed: a failed listing reads as no overrides
// (every daemon enabled), and a failed switch stops at that run and answers
// false, keeping the wanted state so that the next apply tries again.
//
// The tool prints an override's value as a boolean ("true" is disabled) or,
// on newer systems, as the word "disabled" or "enabled"; both are read.

#include <atomic>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "Model/Items/SWGuardedText.h"
#include "Model/Items/Togglable/SWFileDaemon.h"
#include "Model/Items/Togglable/SWTogglableItem.h"

class SWOverrideDaemon : public SWTogglableItem {
public:
    // The daemon, or nullptr when it has no property list on the device. An
    // empty identifier is a programming error
    // (NSInternalInconsistencyException). The wanted state is read at once.
    static std::shared_ptr<SWOverrideDaemon> initWithIdentifier(const std::string& identifier);

    // The overrides as the tool lists them now: label to printed value.
    // Empty without the tool or when its run failed.
    std::map<std::string, std::string> overridesDb() const;
    // The parsing of print-disabled's output: lines "KEY => VALUE", both
    // trimmed of white space and double quotes; other lines are skipped.
    static std::map<std::string, std::string> overridesInOutput(std::string_view output);
    // Whether an override's printed value means the daemon is disabled.
    static bool valueMeansDisabled(const std::string& value);

    // Loads (enabled) or unloads each property list with "-w", in order;
    // true when every run succeeded. false at once without the tool or
    // without lists.
    bool setDaemonEnabled(bool enabled);

    const std::shared_ptr<SWFileDaemon>& fileDaemon() const { return fileDaemon_; }

    // SWItem
    const std::string& identifier() const override { return identifier_; }
    std::optional<std::string> title() const override { return title_.get(); }
    void setTitle(std::optional<std::string> title) override { title_.set(std::move(title)); }

    // SWTogglableItem
    bool currentEnabledState() const override;
    bool enabledState() const override { return enabledState_.load(); }
    void setEnabledState(bool enabledState) override { enabledState_.store(enabledState); }
    bool applyChanges() override;
    bool discardChanges() override;

    SWOverrideDaemon(const SWOverrideDaemon&) = delete;
    SWOverrideDaemon& operator=(const SWOverrideDaemon&) = delete;

private:
    SWOverrideDaemon(std::shared_ptr<SWFileDaemon> fileDaemon, const std::string& identifier);

    std::atomic<bool> enabledState_{true};
    const std::shared_ptr<SWFileDaemon> fileDaemon_;
    const std::string identifier_;
    SWGuardedText title_;
};
