#pragma once
// Told, on the main thread, when a restart of the preferences daemon that
// the preference-file list asked for starts and when it has ended.

class SWPrefDaemonReloadDelegate {
public:
    virtual ~SWPrefDaemonReloadDelegate() = default;
    virtual void prefDaemonReloadStarted() = 0;
    virtual void prefDaemonReloadEnded() = 0;
};
