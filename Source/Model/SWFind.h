#pragma once
// Searches the file system with the device's find tool: start paths, a name
// or regular-expression test, an exclusion that prunes whole subtrees, depth
// limits, an age and an item type, turned into one argument list for the
// tool's GNU or BSD dialect. The tool prints the paths NUL-separated, so a
// file whose name holds a line break is still one path.

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Model/SWPathSpool.h"

class SWTask;

class SWFind {
public:
    // nullptr when the device has no find tool, so that every search quietly
    // finds nothing then.
    static std::unique_ptr<SWFind> initWithPathArray(std::vector<std::string> paths);
    static std::unique_ptr<SWFind> initWithPaths(std::initializer_list<std::string> paths);
    static std::unique_ptr<SWFind> initWithPath(const std::string& path);

    const std::vector<std::string>& paths() const { return paths_; }

    // Shell-style pattern an item's name must match.
    const std::optional<std::string>& name() const { return name_; }
    void setName(std::optional<std::string> name) { name_ = std::move(name); }
    // POSIX extended regular expression the whole path must match.
    const std::optional<std::string>& regex() const { return regex_; }
    void setRegex(std::optional<std::string> regex) { regex_ = std::move(regex); }
    // Subtrees whose name (or path) matches are pruned.
    const std::optional<std::string>& excludeName() const { return excludeName_; }
    void setExcludeName(std::optional<std::string> name) { excludeName_ = std::move(name); }
    const std::optional<std::string>& excludeRegex() const { return excludeRegex_; }
    void setExcludeRegex(std::optional<std::string> regex) { excludeRegex_ = std::move(regex); }
    bool caseInsensitive() const { return caseInsensitive_; }
    void setCaseInsensitive(bool caseInsensitive) { caseInsensitive_ = caseInsensitive; }
    // 0: not set.
    uint64_t minDepth() const { return minDepth_; }
    void setMinDepth(uint64_t depth) { minDepth_ = depth; }
    uint64_t maxDepth() const { return maxDepth_; }
    void setMaxDepth(uint64_t depth) { maxDepth_ = depth; }
    // The tool's age expression, such as "+7" (modified more than 7 days ago).
    const std::optional<std::string>& mtime() const { return mtime_; }
    void setMtime(std::optional<std::string> mtime) { mtime_ = std::move(mtime); }
    // 0 any item, 1 regular files, anything else folders.
    uint64_t type() const { return type_; }
    void setType(uint64_t type) { type_ = type; }
    // Do not descend into an item that passed the tests.
    bool prune() const { return prune_; }
    void setPrune(bool prune) { prune_ = prune; }

    // Runs the tool and answers the paths it printed, in its order (absolute
    // when the start paths are); empty when the argument list is invalid.
    // The tool's exit status is not looked at: what it printed before an
    // error (an unreadable folder, say) still counts.
    std::vector<std::string> match() const;
    // The same paths, spooled as the tool prints them (SWPathSpool), so a
    // search that finds millions of paths costs the memory of the batches
    // they are then handed out in. Paths are the file system's bytes, UTF-8
    // or not. answered, when given, says whether the tool ran and its output
    // was read whole (an empty answer is then "nothing found").
    SWPathSpool matchSpooled(bool* answered = nullptr) const;
    // matchSpooled, handed out in batches once the tool has ended; false
    // when there was no answer.
    bool matchInBatches(const std::function<void(const std::vector<std::string>&)>& action) const;

    // The paths in the tool's output: each one ends with a NUL. A last piece
    // without its NUL is a path the tool did not finish printing (it was
    // killed, or its output cut short) and is left out, since the beginning
    // of a path names another, wider item.
    static std::vector<std::string> pathsInOutput(const std::string& output);

    // The argument list, or nullopt when the filters do not go together.
    std::optional<std::vector<std::string>> buildArgs() const;
    // A task running the tool with that list, output captured and errors
    // discarded; nullptr when the list is invalid.
    std::unique_ptr<SWTask> buildTask() const;

    // Name patterns matching names that begin with the prefix, contain the
    // middle text after it and end with the suffix; each part is taken
    // literally, an empty one is left out.
    static std::string nameWithPrefix(const std::string& prefix, const std::string& containing,
                                      const std::string& suffix);
    static std::string nameWithPrefix(const std::string& prefix);
    static std::string nameWithPrefix(const std::string& prefix, const std::string& containing);
    static std::string nameContaining(const std::string& containing);
    static std::string nameContaining(const std::string& containing, const std::string& suffix);
    static std::string nameWithSuffix(const std::string& suffix);

    // The tool's path, and whether it speaks the GNU dialect; each found out
    // once per process.
    static std::optional<std::string> findExe();
    static bool isGNU();
    // Lets tests build the other dialect's lists; nullopt asks the tool again.
    static void setIsGNUForTesting(std::optional<bool> gnu);

private:
    explicit SWFind(std::vector<std::string> paths) : paths_(std::move(paths)) {}

    std::vector<std::string> paths_;
    std::optional<std::string> name_;
    std::optional<std::string> regex_;
    std::optional<std::string> excludeName_;
    std::optional<std::string> excludeRegex_;
    bool caseInsensitive_ = false;
    uint64_t minDepth_ = 0;
    uint64_t maxDepth_ = 0;
    std::optional<std::string> mtime_;
    uint64_t type_ = 0;
    bool prune_ = false;
};
