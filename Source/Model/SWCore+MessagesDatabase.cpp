#include "Model/SWCore+Steps.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <utility>

#include "Foundation/NSFoundationVersion.h"
#include "Model/SWDatabaseCopy.h"

// The messages database as the attachments step reads it: the folders that
// messages still refer to.

namespace {

// The database and its statements, each released on every path; a
// statement is declared after the database so that it goes first.
struct SQLiteDatabaseCloser {
    void operator()(sqlite3* db) const { sqlite3_close(db); }
};
struct SQLiteStatementFinalizer {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using SQLiteDatabase = std::unique_ptr<sqlite3, SQLiteDatabaseCloser>;
using SQLiteStatement = std::unique_ptr<sqlite3_stmt, SQLiteStatementFinalizer>;

SQLiteStatement prepareStatement(sqlite3* db, const std::string& sql) {
    sqlite3_stmt* prepared = nullptr;
    int rc = sqlite3_prepare_v2(db, sql.c_str(), -1, &prepared, nullptr);
    SQLiteStatement statement(prepared);
    if (rc != SQLITE_OK) statement.reset();
    return statement;
}

// The work SQLite does for the read, looked at every kProgressPeriod steps
// of its machine: it ends the statement at the run's stop request or once
// the budget is spent.
constexpr int kProgressPeriod = 1000;

struct SQLiteReadProgress {
    uint64_t periodsLeft = 0;
    const std::function<bool()>* stop = nullptr;
    bool stopped = false;
};

int onSQLiteProgress(void* context) {
    auto& progress = *static_cast<SQLiteReadProgress*>(context);
    if (*progress.stop && (*progress.stop)()) {
        progress.stopped = true;
        return 1;
    }
    if (progress.periodsLeft == 0) return 1;
    --progress.periodsLeft;
    return 0;
}

// The owner writes the schema too, so nothing in it is taken on trust: no
// function or virtual table that the schema names runs, triggers and views
// are off, the schema cannot be written, nothing else is attached, and
// each page's cells are checked before use.
bool defendConnection(sqlite3* db) {
    const std::pair<int, int> settings[] = {
        {SQLITE_DBCONFIG_DEFENSIVE, 1},        {SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0},
        {SQLITE_DBCONFIG_ENABLE_TRIGGER, 0},   {SQLITE_DBCONFIG_ENABLE_VIEW, 0},
        {SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0},
    };
    for (const auto& [option, value] : settings) {
        if (sqlite3_db_config(db, option, value, nullptr) != SQLITE_OK) return false;
    }
    sqlite3_limit(db, SQLITE_LIMIT_ATTACHED, 0);
    return sqlite3_exec(db, "pragma cell_size_check = on", nullptr, nullptr, nullptr) == SQLITE_OK;
}

// The name of the attachments' file-name column (the fifth, index 4), when
// the table is an ordinary table of stored columns: a view may be a query
// without end, a computed column anything, and a virtual table's module
// decides what a scan does (an R*Tree whose nodes name each other walks the
// same rows again and again). Only the scan of stored rows costs in
// proportion to what is stored.
std::optional<std::string> fileNameColumn(sqlite3* db, const char* table) {
    auto one = [&](const char* sql) -> std::optional<std::string> {
        SQLiteStatement statement = prepareStatement(db, sql);
        if (!statement || sqlite3_bind_text(statement.get(), 1, table, -1, SQLITE_STATIC) != SQLITE_OK ||
            sqlite3_step(statement.get()) != SQLITE_ROW)
            return std::nullopt;
        const unsigned char* text = sqlite3_column_text(statement.get(), 0);
        if (!text) return std::nullopt;
        std::string value(reinterpret_cast<const char*>(text));
        if (sqlite3_step(statement.get()) != SQLITE_DONE) return std::nullopt;
        return value;
    };
    // Hidden columns are computed ones, or a virtual table's.
    if (one("select type from pragma_table_list(?1) where schema = 'main'") != "table" ||
        one("select count(*) from pragma_table_xinfo(?1) where hidden != 0") != "0")
        return std::nullopt;
    return one("select name from pragma_table_xinfo(?1) where cid = 4");
}

std::string quotedIdentifier(std::string_view name) {
    std::string out = "\"";
    for (char c : name) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + '"';
}

}  // namespace

namespace SWCoreSteps {

SWMessagesDatabaseRead attachmentPathsFromSMSDatabase(const std::function<bool()>& stop) {
    return attachmentPathsFromSMSDatabase(kSWMessagesDatabasePath, SWDatabaseCopy::kPrivateArea, {}, stop);
}

SWMessagesDatabaseRead attachmentPathsFromSMSDatabase(const std::string& path, const std::string& privateArea,
                                                      const SWMessagesDatabaseLimits& limits,
                                                      const std::function<bool()>& stop) {
    auto failed = [](SWMessagesDatabaseFailure why) { return SWMessagesDatabaseRead{{}, why}; };
    // The database lies in the mobile user's folder, where SQLite would open
    // the write-ahead log for writing and create its index beside it, both
    // handed to that user: SQLite reads a copy in root's own folder instead.
    SWDatabaseCopy::Failure copyFailure = SWDatabaseCopy::Failure::Refused;
    auto copy = SWDatabaseCopy::make(path, privateArea, limits.copy, &copyFailure);
    if (!copy) {
        return failed(copyFailure == SWDatabaseCopy::Failure::NoSpace ? SWMessagesDatabaseFailure::NoSpace
                                                                      : SWMessagesDatabaseFailure::Unreadable);
    }
    // Read-only and never created. A failed open may still hand out a
    // handle, which is closed all the same.
    sqlite3* openedDatabase = nullptr;
    int opened = sqlite3_open_v2(copy->path().c_str(), &openedDatabase, SQLITE_OPEN_READONLY, nullptr);
    SQLiteDatabase db(openedDatabase);
    if (opened != SQLITE_OK || !defendConnection(db.get())) return failed(SWMessagesDatabaseFailure::Unreadable);
    SQLiteReadProgress progress;
    progress.periodsLeft = (limits.steps + limits.stepsPerByte * copy->dataBytes()) / kProgressPeriod;
    progress.stop = &stop;
    sqlite3_progress_handler(db.get(), kProgressPeriod, onSQLiteProgress, &progress);
    auto unreadable = [&] {
        return failed(progress.stopped ? SWMessagesDatabaseFailure::Stopped : SWMessagesDatabaseFailure::Unreadable);
    };

    const char* table = NSFoundationVersionNumber() >= kSWFoundationVersion_iOS_6_0 ? "attachment" : "madrid_attachment";
    // The schema is read whole first (its statements may be longer than a
    // path); from here on no value longer than a path is handed out, the
    // default of a column added later included.
    auto column = fileNameColumn(db.get(), table);
    if (!column) return unreadable();
    sqlite3_limit(db.get(), SQLITE_LIMIT_LENGTH, static_cast<int>(std::min<uint64_t>(limits.valueBytes, INT32_MAX)));
    SQLiteStatement statement = prepareStatement(db.get(), "select " + quotedIdentifier(*column) + " from main." + quotedIdentifier(table));
    if (!statement) return unreadable();

    // Each reference kept costs its text and its string.
    const uint64_t budget = limits.keptBytes + copy->dataBytes();
    uint64_t kept = 0;
    std::vector<std::string> paths;
    int step;
    while ((step = sqlite3_step(statement.get())) == SQLITE_ROW) {
        const unsigned char* text = sqlite3_column_text(statement.get(), 0);
        if (!text) continue;
        // The folder that holds the attachment, normalised; a name that
        // climbs out of where it starts protects nothing.
        auto file = normalisedAttachmentPath(reinterpret_cast<const char*>(text));
        if (!file) continue;
        size_t slash = file->rfind('/');
        paths.push_back(slash == std::string::npos ? std::string() : file->substr(0, slash == 0 ? 1 : slash));
        kept += paths.back().size() + sizeof(std::string);
        // The rows name more than a database of this size can store.
        if (kept > budget) return failed(SWMessagesDatabaseFailure::Unreadable);
    }
    statement.reset();
    // A database that breaks off in the middle is not a list of every
    // attachment still shown: nothing may be deleted on its word.
    if (step != SQLITE_DONE) return unreadable();
    return {std::move(paths), std::nullopt};
}

std::optional<std::string> normalisedAttachmentPath(std::string_view path) {
    std::vector<std::string_view> parts;
    bool absolute = !path.empty() && path.front() == '/';
    if (path == "~" || path.starts_with("~/")) {
        // The home folder, however spelt, is one place.
        path.remove_prefix(1);
        absolute = true;
        parts = {"var", "mobile"};
    }
    size_t pos = 0;
    while (pos <= path.size()) {
        size_t slash = path.find('/', pos);
        if (slash == std::string_view::npos) slash = path.size();
        std::string_view part = path.substr(pos, slash - pos);
        pos = slash + 1;
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            // Above the start of a relative name is nowhere known; above
            // "/" is "/".
            if (!parts.empty()) {
                parts.pop_back();
            } else if (!absolute) {
                return std::nullopt;
            }
            continue;
        }
        parts.push_back(part);
    }
    size_t home = 0;
    if (absolute) {
        auto startsWith = [&](std::initializer_list<std::string_view> prefix) {
            return parts.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), parts.begin());
        };
        if (startsWith({"private", "var", "mobile"})) {
            home = 3;
        } else if (startsWith({"var", "mobile"})) {
            home = 2;
        } else if (startsWith({"User"})) {
            home = 1;
        }
    }
    // Outside the home folder the path stays absolute, and an absolute path
    // is no ending of a path in the home folder.
    std::string result = absolute && home == 0 ? "/" : "";
    for (size_t i = home; i < parts.size(); ++i) {
        if (i > home) result += '/';
        result += parts[i];
    }
    return result;
}

}  // namespace SWCoreSteps
