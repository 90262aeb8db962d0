#pragma once
// One optional home-screen integration of the program, tied to a tweak
// outside it. The program only records whether the user wants it and
// whether the tweak's library is installed; the home screen's companion
// library loads what the program lists.
//
// Whether the library is installed is decided once, when the plug-in is
// made. The enabled flag may be read on any thread (the defaults write it
// back while they synchronise); the title is set before the plug-in is
// handed out and not changed afterwards.

#include <atomic>
#include <optional>
#include <string>

class SWPlugin {
public:
    // identifier, dependency and dependencyDylibName must not be empty
    // (an NSException otherwise). The library is looked for under
    // dependencyDylibName in each resolved add-on folder, in their order;
    // the first item there that is not a folder is the library.
    SWPlugin(const std::string& identifier, const std::string& dependency, const std::string& dependencyDylibName,
             bool requiresRespring);
    SWPlugin(const SWPlugin&) = delete;
    SWPlugin& operator=(const SWPlugin&) = delete;

    bool enabled() const { return enabled_.load(std::memory_order_relaxed); }
    void setEnabled(bool enabled) { enabled_.store(enabled, std::memory_order_relaxed); }
    bool requiresRespring() const { return requiresRespring_.load(std::memory_order_relaxed); }
    void setRequiresRespring(bool requiresRespring) {
        requiresRespring_.store(requiresRespring, std::memory_order_relaxed);
    }

    // Package identifier of the tweak the plug-in needs.
    const std::string& dependency() const { return dependency_; }
    // Where the tweak's library was found; nullopt when it is not installed.
    const std::optional<std::string>& dependencyDylibPath() const { return dependencyDylibPath_; }
    const std::string& identifier() const { return identifier_; }
    // The display name; the identifier until it is set.
    const std::string& title() const { return title_; }
    void setTitle(const std::string& title) { title_ = title; }
    bool available() const { return dependencyDylibPath_.has_value(); }

private:
    std::string identifier_;
    std::string dependency_;
    std::optional<std::string> dependencyDylibPath_;
    std::string title_;
    std::atomic<bool> enabled_{false};
    std::atomic<bool> requiresRespring_;
};
