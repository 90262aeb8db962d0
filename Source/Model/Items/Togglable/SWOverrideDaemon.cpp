/*
 * Reads and writes a daemon's state through launchctl: overridesDb runs print-disabled and parses
 * its output, currentEnabledState looks up the daemon's label there, and setDaemonEnabled runs
 * load or unload -w on each property list that the wrapped file daemon found. The wanted state is
 * an atomic seeded from the live state when the daemon is made; applyChanges compares it with the
 * live state, and discardChanges resets it to the live state.
 */
#include "Model/Items/Togglable/SWOverrideDaemon.h"

#include "Categories/NSDictionary+SWDeserialize.h"
#include "Foundation/NSCharacterSet.h"
#include "Foundation/NSException.h"
#include "Foundation/NSObjectValue.h"
#include "Services/SWTask.h"

namespace {

constexpr const char* kLaunchctl = "launchctl";

// A run of the tool that ended as it should: started, waited for, exit
// status 0.
bool succeeded(SWTask& task) { return task.launchSync() && task.terminationStatus() == 0; }

}  // namespace

SWOverrideDaemon::SWOverrideDaemon(std::shared_ptr<SWFileDaemon> fileDaemon, const std::string& identifier)
    : fileDaemon_(std::move(fileDaemon)), identifier_(identifier) {}

std::shared_ptr<SWOverrideDaemon> SWOverrideDaemon::initWithIdentifier(const std::string& identifier) {
    if (identifier.empty())
        throw NSException(NSInternalInconsistencyException, "Invalid parameter not satisfying: identifier");
    auto fileDaemon = SWFileDaemon::initWithIdentifier(identifier);
    if (!fileDaemon) return nullptr;
    // The object must exist before the state is read, because currentEnabledState uses its stored
    // identifier.
    std::shared_ptr<SWOverrideDaemon> daemon(new SWOverrideDaemon(std::move(fileDaemon), identifier));
    daemon->enabledState_.store(daemon->currentEnabledState());
    return daemon;
}

std::map<std::string, std::string> SWOverrideDaemon::overridesInOutput(std::string_view output) {
    // Quotes and white space are both stripped, so the line "com.apple.foo" => true reads as key
    // com.apple.foo with value true.
    static const NSCharacterSet trimmed = NSCharacterSet::characterSetWithCharactersInString("\"")
                                              .setByFormingUnionWithCharacterSet(
                                                  NSCharacterSet::whitespaceAndNewlineCharacterSet());
    return NSDictionarySWDeserialize::dictionaryWithString(output, "=>", {}, trimmed);
}

// The words are checked first; anything else is read as a property list boolean, and a value that
// yields no boolean counts as enabled.
bool SWOverrideDaemon::valueMeansDisabled(const std::string& value) {
    if (value == "disabled") return true;
    if (value == "enabled") return false;
    return NSObjectValue::boolValue(PlistValue(value)).value_or(false);
}

std::map<std::string, std::string> SWOverrideDaemon::overridesDb() const {
    auto launchctl = SWTask::launchPathForExecutable(kLaunchctl);
    if (!launchctl) return {};
    SWTask task(*launchctl, {"print-disabled"});
    task.setStdOutAction(SWTaskStreamCapture);
    task.setStdErrAction(SWTaskStreamDiscard);
    if (!succeeded(task)) return {};
    return overridesInOutput(task.output().value_or(""));
}

bool SWOverrideDaemon::currentEnabledState() const {
    const auto overrides = overridesDb();
    auto found = overrides.find(identifier_);
    // A label that is absent from the overrides, which includes every label when a failed run left
    // the map empty, counts as enabled.
    return found == overrides.end() || !valueMeansDisabled(found->second);
}

// Nothing is run when the live state already matches; the answer is then false, meaning nothing
// changed.
bool SWOverrideDaemon::applyChanges() {
    const bool wanted = enabledState();
    if (currentEnabledState() == wanted) return false;
    return setDaemonEnabled(wanted);
}

// Answers true when the wanted state differed from the live one and has been reset to it. Example:
// with wanted false and live true, the answer is true and wanted becomes true.
bool SWOverrideDaemon::discardChanges() {
    const bool current = currentEnabledState();
    return enabledState_.exchange(current) != current;
}

bool SWOverrideDaemon::setDaemonEnabled(bool enabled) {
    auto launchctl = SWTask::launchPathForExecutable(kLaunchctl);
    const auto& files = fileDaemon_->files();
    if (!launchctl || files.empty()) return false;
    for (const auto& file : files) {
        SWTask task(*launchctl, {enabled ? "load" : "unload", "-w", file->enabledPath()});
        task.setStdOutAction(SWTaskStreamDiscard);
        task.setStdErrAction(SWTaskStreamDiscard);
        // The first failure ends the switch; the lists after it are left.
        if (!succeeded(task)) return false;
    }
    return true;
}
