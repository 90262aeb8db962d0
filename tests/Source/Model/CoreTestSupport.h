#pragma once
// Fixtures for the cleaning core's tests: small trees, snapshots of trees
// (names, kinds, contents, modes, times) and the log's entries.

#include <sys/stat.h>
#include <sys/types.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "ItemState.h"
#include "Model/NSUserDefaults+SWPreferences.h"

namespace CoreTest {

// Removal settings with a fixed test mode.
class TestModeSettings : public SWRemovalSettings {
public:
    explicit TestModeSettings(bool on) : on_(on) {}
    bool testMode() const override { return on_; }
    void setTestMode(bool on) override { on_ = on; }

private:
    bool on_;
};

// The text's lines, split at line feeds (a final one gives an empty line).
std::vector<std::string> lines(const std::string& text);

// Items as read with their contents (SWTest::ItemDetail::Contents).
using SWTest::ItemState;

// Every item below root (not root itself), by relative path; links are not
// followed.
std::map<std::string, ItemState> snapshot(const std::string& root);
std::set<std::string> names(const std::string& root);

// Creates parents as needed.
void file(const std::string& path, const std::string& content = "x");
void folder(const std::string& path);
void link(const std::string& path, const std::string& target, uid_t owner = 0);

bool exists(const std::string& path);  // without following a final link
off_t ownSize(const std::string& path);

// The log file's text, and its entries (one path each) when it holds
// nothing but entries.
std::string logText();
std::vector<std::string> logEntries();
std::multiset<std::string> logEntrySet();

}  // namespace CoreTest
