/*
 * Wraps a daemon's toggling in an implementor chosen by Foundation version: SWOverrideDaemon when
 * usesLaunchCtl holds (iOS 10 on), SWFileDaemon below. No daemon is made when the chosen
 * implementor cannot be.
 */
#include "Model/Items/Togglable/SWDaemon.h"

#include "Foundation/NSFoundationVersion.h"
#include "Model/Items/Togglable/SWFileDaemon.h"
#include "Model/Items/Togglable/SWOverrideDaemon.h"

namespace {

constexpr std::string_view kApplePrefix = "com.apple.";

}  // namespace

bool SWDaemon::usesLaunchCtl() { return NSFoundationVersionNumber() >= kSWFoundationVersion_iOS_10_0; }

SWDaemon::SWDaemon(std::shared_ptr<SWTogglableItem> implementor) : implementor_(std::move(implementor)) {}

std::shared_ptr<SWDaemon> SWDaemon::initWithIdentifier(const std::string& identifier) {
    std::shared_ptr<SWTogglableItem> implementor;
    if (usesLaunchCtl()) {
        implementor = SWOverrideDaemon::initWithIdentifier(identifier);
    } else {
        implementor = SWFileDaemon::initWithIdentifier(identifier);
    }
    if (!implementor) return nullptr;
    std::shared_ptr<SWDaemon> daemon(new SWDaemon(std::move(implementor)));
    daemon->updateTitleFromIdentifier(identifier);
    return daemon;
}

void SWDaemon::updateTitleFromIdentifier(const std::string& identifier) {
    // Only a strict prefix is cut: "com.apple.mDNSResponder" becomes "mDNSResponder", while
    // "com.apple." alone stays whole, so the title is never empty.
    const bool prefixed = identifier.size() > kApplePrefix.size() && identifier.starts_with(kApplePrefix);
    setTitle(prefixed ? identifier.substr(kApplePrefix.size()) : identifier);
}
