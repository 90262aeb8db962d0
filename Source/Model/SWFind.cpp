#include "Model/SWFind.h"

#include <mutex>

#include <fmt/format.h>

#include "Foundation/NSRegularExpression.h"
#include "Services/SWTask.h"

namespace {

std::mutex gDialectMutex;
std::optional<bool> gDialectForTesting;

// The tool reads an argument that begins with "-" (or is one of its
// operators) as the start of its expression, not as a start path: a stored
// path such as "-delete" would turn the search into a deletion.
bool isSafeStartPath(const std::string& path) {
    return !path.empty() && path.front() != '-' && path != "!" && path != "(" && path != ")" && path != ",";
}

}  // namespace

std::unique_ptr<SWFind> SWFind::initWithPathArray(std::vector<std::string> paths) {
    if (!findExe()) return nullptr;
    return std::unique_ptr<SWFind>(new SWFind(std::move(paths)));
}

std::unique_ptr<SWFind> SWFind::initWithPaths(std::initializer_list<std::string> paths) {
    return initWithPathArray(std::vector<std::string>(paths));
}

std::unique_ptr<SWFind> SWFind::initWithPath(const std::string& path) {
    return initWithPathArray(std::vector<std::string>{path});
}

std::optional<std::string> SWFind::findExe() {
    static const std::optional<std::string> exe = SWTask::launchPathForExecutable("find");
    return exe;
}

bool SWFind::isGNU() {
    {
        std::lock_guard<std::mutex> guard(gDialectMutex);
        if (gDialectForTesting) return *gDialectForTesting;
    }
    static const bool gnu = [] {
        auto exe = findExe();
        if (!exe) return false;
        // Only the GNU tool knows -regextype; the BSD one stops with an error.
        SWTask task(*exe, {"/", "-maxdepth", "0", "-regextype", "posix-extended"});
        task.setStdOutAction(SWTaskStreamDiscard);
        task.setStdErrAction(SWTaskStreamDiscard);
        return task.launchSync() && task.terminationStatus() == 0;
    }();
    return gnu;
}

void SWFind::setIsGNUForTesting(std::optional<bool> gnu) {
    std::lock_guard<std::mutex> guard(gDialectMutex);
    gDialectForTesting = gnu;
}

std::string SWFind::nameWithPrefix(const std::string& prefix, const std::string& containing,
                                   const std::string& suffix) {
    // Texts are escaped as a regular-expression library escapes a literal;
    // the tool's name test reads a backslash as "take the next character
    // literally", so each text then matches only itself.
    std::string pattern;
    if (!prefix.empty()) pattern += NSRegularExpression::escapedPatternForString(prefix);
    pattern += "*";
    if (!containing.empty()) pattern += NSRegularExpression::escapedPatternForString(containing) + "*";
    if (!suffix.empty()) pattern += NSRegularExpression::escapedPatternForString(suffix);
    return pattern;
}

std::string SWFind::nameWithPrefix(const std::string& prefix) { return nameWithPrefix(prefix, "", ""); }

std::string SWFind::nameWithPrefix(const std::string& prefix, const std::string& containing) {
    return nameWithPrefix(prefix, containing, "");
}

std::string SWFind::nameContaining(const std::string& containing) { return nameWithPrefix("", containing, ""); }

std::string SWFind::nameContaining(const std::string& containing, const std::string& suffix) {
    return nameWithPrefix("", containing, suffix);
}

std::string SWFind::nameWithSuffix(const std::string& suffix) { return nameWithPrefix("", "", suffix); }

std::optional<std::vector<std::string>> SWFind::buildArgs() const {
    auto isEmptyText = [](const std::optional<std::string>& text) { return text && text->empty(); };
    if (isEmptyText(name_) || isEmptyText(regex_) || isEmptyText(excludeName_) || isEmptyText(excludeRegex_) ||
        isEmptyText(mtime_))
        return std::nullopt;
    if ((name_ && regex_) || (excludeName_ && excludeRegex_)) return std::nullopt;
    for (const auto& path : paths_)
        if (!isSafeStartPath(path)) return std::nullopt;

    const bool gnu = isGNU();
    const bool anyRegex = regex_ || excludeRegex_;
    std::vector<std::string> args;
    if (!gnu && anyRegex) args.push_back("-E");  // the BSD switch must precede the paths
    args.insert(args.end(), paths_.begin(), paths_.end());
    if (minDepth_ != 0) args.insert(args.end(), {"-mindepth", fmt::format("{}", minDepth_)});
    if (maxDepth_ != 0) args.insert(args.end(), {"-maxdepth", fmt::format("{}", maxDepth_)});
    if (gnu && anyRegex) args.insert(args.end(), {"-regextype", "posix-extended"});
    if (excludeName_)
        args.insert(args.end(), {caseInsensitive_ ? "-iname" : "-name", *excludeName_, "-prune", "-o"});
    else if (excludeRegex_)
        args.insert(args.end(), {caseInsensitive_ ? "-iregex" : "-regex", *excludeRegex_, "-prune", "-o"});
    if (name_) args.insert(args.end(), {caseInsensitive_ ? "-iname" : "-name", *name_});
    if (regex_) args.insert(args.end(), {caseInsensitive_ ? "-iregex" : "-regex", *regex_});
    if (mtime_) args.insert(args.end(), {"-mtime", *mtime_});
    if (type_ != 0) args.insert(args.end(), {"-type", type_ == 1 ? "f" : "d"});
    if (prune_) args.push_back("-prune");
    // NUL-separated: no file name can hold a NUL, while one can hold a line
    // break and would otherwise come back as two made-up paths.
    args.push_back("-print0");
    return args;
}

std::unique_ptr<SWTask> SWFind::buildTask() const {
    auto exe = findExe();
    auto args = buildArgs();
    if (!exe || !args) return nullptr;
    auto task = std::make_unique<SWTask>(*exe, *args);
    task->setStdOutAction(SWTaskStreamCapture);
    task->setStdErrAction(SWTaskStreamDiscard);
    return task;
}

std::vector<std::string> SWFind::match() const { return matchSpooled().all(); }

bool SWFind::matchInBatches(const std::function<void(const std::vector<std::string>&)>& action) const {
    bool answered = false;
    matchSpooled(&answered).forEachBatch(action);
    return answered;
}

SWPathSpool SWFind::matchSpooled(bool* answered) const {
    if (answered) *answered = false;
    SWPathSpool spool;
    auto task = buildTask();
    if (!task) return spool;
    // Paths are kept as the bytes the file system gives: a name need not be
    // UTF-8 (the core logs such a name with its stray bytes replaced), and
    // one such name must not cost the others their answer.
    task->setOutputHandler([&](std::string_view bytes) { spool.append(bytes); });
    // Output that cannot be read whole is no answer.
    if (!task->launchSync() || task->terminationStatus() == SWTaskStatusReadError) return SWPathSpool();
    if (answered) *answered = true;
    return spool;
}

std::vector<std::string> SWFind::pathsInOutput(const std::string& output) {
    SWPathSpool spool;
    spool.append(output);
    return spool.all();
}
