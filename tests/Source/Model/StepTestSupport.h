#pragma once
// Support for the tests of the cleanup steps on a populated device (inside a
// device sandbox): populating "/" and bringing it back to its populated
// state between tests, snapshots of the device's own file tree, the run's log
// read back as paths, and what a step is expected to take by the planted
// items' tags.

#include <sys/types.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "DevicePopulate.h"
#include "ItemState.h"

namespace StepTest {

enum class RunMode { Analysis, TestRun, Deletion };
const char* runModeName(RunMode mode);

// Items of the device's tree, read with their owners and the hashes of
// their contents (SWTest::ItemDetail::HashAndOwners).
using SWTest::ItemState;

// Every item of the device's own tree (not the host's /usr, /etc, /proc,
// /dev, /opt nor the bundle shown at /Applications/Sweepora.app), by path,
// leaving out what the tools and the run write for themselves (the run's
// log, the device tools' call log and state).
using Snapshot = std::map<std::string, ItemState>;
Snapshot snapshot();
bool isVolatile(const std::string& path);
// Whether the path names a test run's backup of a file.
bool isBackupName(const std::string& path);

// Names with the backup suffix that no test run made, planted as the mobile
// user can: a file of root's renamed beside root's folder in /var/tmp and
// beside root's Bundle folder in the user's Containers, and one beside a
// file that the temporary-files step keeps. Answers their paths; the items
// beside them are made too where the device lacks them.
std::vector<std::string> plantForeignBackups();
// The line a restore or removal writes for such a name.
std::string notMadeByATestRunLine(const std::string& path);

// The populated device of a test program: populated once, then brought back
// before each test.
class PopulatedDevice {
public:
    static PopulatedDevice& shared();

    // Brings every item back as populated (contents, kinds, modes, owners
    // and times) and removes whatever the populated device did not have
    // (test-run backups, say). Answers the differences that remain, empty
    // when the device is as populated.
    std::vector<std::string> reset();
    // The same from a snapshot of the device as it is now: only the items
    // that differ from the populated device's are written again.
    std::vector<std::string> reset(const Snapshot& now);

    const std::vector<DevicePlantedItem>& items() const { return items_; }
    const std::map<std::string, DeviceInstalledApp>& apps() const { return apps_; }
    // The paths tagged with a tag.
    std::set<std::string> tagged(const std::string& tag) const;
    std::string iosVersion() const { return ios_; }

private:
    PopulatedDevice();
    bool populate();

    // Writes the item at path back as the populated device had it.
    bool restore(const std::string& path, const ItemState& state);

    std::string ios_;
    std::vector<DevicePlantedItem> items_;
    std::map<std::string, DeviceInstalledApp> apps_;
    Snapshot baseline_;
    // What the populating writes that snapshots leave out (the registry's
    // database).
    Snapshot unsnapshotted_;
    // The populated files' bytes by path.
    std::map<std::string, std::string> contents_;
};

// What one step run is expected to do: the units it takes (files, or
// folders whole) whose paths it logs, and those it removes without logging.
struct Expectation {
    std::set<std::string> units;
    std::set<std::string> unlogged;
};
// variant: the attachments mode for "ATTACHMENTS", whether "APPLICATIONS" is
// on (1) or off (0) for "FILETYPECLEANUP"; otherwise unused.
Expectation expectationFor(const std::vector<DevicePlantedItem>& items, const std::string& step, int variant,
                           RunMode mode);

// The units with everything below them, as the snapshot has them.
std::set<std::string> expand(const std::set<std::string>& units, const Snapshot& before);

// A path as the file system gives it back: "/var", "/tmp" and "/User"
// resolved, "." components and repeated slashes dropped.
std::string canonical(const std::string& path);

// The paths the last run logged (resolved against its "In dir" lines,
// canonical), in order, leaving out titles, the summary and messages; only
// paths of the device's own tree, and only with withVolatile those that
// snapshots leave out.
std::vector<std::string> loggedPaths(bool withVolatile = false);
std::string logText();
// Takes out of a run's log the paths it logged in the trees the sandbox
// shows from the host (the build and source folders among them, which
// builds and test runs on the host change while the run searches "/"), and
// answers how many.
size_t leaveOutHostEntries(std::string& log);

}  // namespace StepTest
