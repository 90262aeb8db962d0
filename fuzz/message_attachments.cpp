// The messages database's attachment rows as the attachments step reads
// them: either the input is the database file itself, or it makes the rows
// (texts, blobs, numbers, nulls in any column) of the attachment table of
// today's systems or of the older one. The step reads a database only as
// its owner, in a process of its own, and never one of root's: run as root,
// the database is given to an account of its own ("nobody"), so that the
// whole read is fuzzed, the reader's process and root's reading of its
// answer included.
#include <pwd.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "Foundation/NSFileManager.h"
#include "Foundation/NSFoundationVersion.h"
#include "FuzzSupport.h"
#include "Model/SWCore+Steps.h"

namespace {

const std::vector<std::string>& vocabulary() {
    static const std::vector<std::string> words = {
        "~/Library/SMS/Attachments/ab/11/GUID/IMG_0001.jpeg", "/var/mobile/Library/SMS/Attachments/x/y.jpg",
        "/private/var/mobile/Library/SMS/Parts/z.mov", "~/", "/", "", "a/b", "~/~/a/b", "\xff\xfe"};
    return words;
}

bool exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

// A database whose attachment table holds the rows the provider makes.
void makeDatabase(const std::string& path, const char* table, FuzzedDataProvider& data) {
    unlink(path.c_str());
    sqlite3* db = nullptr;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) SWFuzz::fail("cannot make the database", path);
    exec(db, "pragma journal_mode = off");
    exec(db, "pragma synchronous = off");
    std::string create = std::string("create table ") + table + " (ROWID integer primary key, guid, created, start, filename, uti, mime)";
    if (!exec(db, create.c_str())) SWFuzz::fail("cannot make the table");
    std::string insert = std::string("insert into ") + table + " (guid, created, start, filename, uti, mime) values (?, ?, ?, ?, ?, ?)";
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, insert.c_str(), -1, &statement, nullptr);
    exec(db, "begin");
    size_t rows = data.ConsumeIntegralInRange<size_t>(0, 64);
    for (size_t row = 0; row < rows && data.remaining_bytes() > 0; ++row) {
        for (int column = 1; column <= 6; ++column) {
            switch (data.ConsumeIntegralInRange<int>(0, 4)) {
                case 0: sqlite3_bind_null(statement, column); break;
                case 1: sqlite3_bind_int64(statement, column, data.ConsumeIntegral<int64_t>()); break;
                case 2: {
                    std::string blob = data.ConsumeRandomLengthString(64);
                    sqlite3_bind_blob(statement, column, blob.data(), static_cast<int>(blob.size()), SQLITE_TRANSIENT);
                    break;
                }
                case 3: {
                    const std::string& text = SWFuzz::pick(data, vocabulary());
                    sqlite3_bind_text(statement, column, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
                    break;
                }
                default: {
                    std::string text = data.ConsumeRandomLengthString(96);
                    sqlite3_bind_text(statement, column, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
                }
            }
        }
        sqlite3_step(statement);
        sqlite3_reset(statement);
    }
    exec(db, "commit");
    sqlite3_finalize(statement);
    sqlite3_close(db);
}

// The account the database is given to when running as root; none
// otherwise (the database is then this process's user's own).
const struct passwd* databaseOwner() {
    static const struct passwd* owner = geteuid() == 0 ? getpwnam("nobody") : nullptr;
    return owner;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    if (size == 0) return 0;
    // The folder the owner's reader reaches through this process's scratch
    // folder, which it may pass but not list.
    static const std::string folder = [] {
        std::string made = SWFuzz::scratchFolder() + "/messages";
        NSFileManager::createDirectoryAtPath(made, true);
        chmod(SWFuzz::scratchFolder().c_str(), 0711);
        if (const struct passwd* owner = databaseOwner()) {
            if (chown(made.c_str(), owner->pw_uid, owner->pw_gid) != 0) SWFuzz::fail("cannot give the folder", made);
        }
        return made;
    }();
    std::string path = folder + "/sms.db";
    bool old = (bytes[0] / 2) % 2 == 1;
    SWSetFoundationVersionNumberForTesting(old ? kSWFoundationVersion_iOS_5_0 : kSWFoundationVersion_iOS_13_0);
    if (bytes[0] % 2 == 0) {
        SWFuzz::writeScratchFile("messages/sms.db", std::string(reinterpret_cast<const char*>(bytes + 1), size - 1));
    } else {
        FuzzedDataProvider data(bytes + 1, size - 1);
        makeDatabase(path, old ? "madrid_attachment" : "attachment", data);
    }
    if (const struct passwd* owner = databaseOwner()) {
        if (chown(path.c_str(), owner->pw_uid, owner->pw_gid) != 0) SWFuzz::fail("cannot give the database", path);
    }
    auto read = SWCoreSteps::attachmentPathsFromSMSDatabase(path);
    for (const auto& reference : read.folders) (void)reference.size();
    return 0;
}
