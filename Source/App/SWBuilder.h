#pragma once
// The composition root: the one place that creates the long-lived objects of
// the engine and wires them together. One instance per process, made on the
// first request and kept until the process ends; each object it builds once
// is made on its first request.
//
// Used on the main thread only: the command line fetches every collaborator
// there before it hands work on.

#include <memory>

class NSUserDefaults;
class SWAppList;
class SWCleanupSettings;
class SWCore;

class SWBuilder {
public:
    static SWBuilder& shared();

    SWBuilder(const SWBuilder&) = delete;
    SWBuilder& operator=(const SWBuilder&) = delete;

    // The application catalogue, registered with the standard defaults as it
    // is made, so that its stored exclusions are loaded before anyone sees it.
    std::shared_ptr<SWAppList> appList();
    // The cleaning core, over the builder's application list.
    SWCore& core();
    // The standard defaults.
    NSUserDefaults& defaults();
    // The standard defaults seen as the cleanup settings.
    SWCleanupSettings& cleanupSettings();

private:
    SWBuilder() = default;

    std::shared_ptr<SWAppList> appList_;
    std::unique_ptr<SWCore> core_;
};
