// The message attachments, their folders and the messages database that
// refers to them.

#include "DevicePlanter.h"

#include <sqlite3.h>

#include <algorithm>
#include <set>

#include "Foundation/NSFoundationVersion.h"

namespace DevicePopulateSteps {

namespace {

// When null is set, the file-name column is bound as SQL NULL and filename is not stored. Rows
// built from a path alone leave it false.
struct AttachmentRow {
    std::string filename;
    bool null = false;
};

// The database is rebuilt from nothing on every call. Schema, rows and commit run in one
// transaction opened inside the schema text, and a failure at any step skips every later step,
// leaves COMMIT unrun and sets error.
bool writeMessagesDatabase(const DeviceImage& image, double foundation, const std::vector<AttachmentRow>& rows,
                           std::string& error) {
    std::string path = image.hostPath(DevicePopulate::kMessagesDatabasePath);
    // The empty suffix removes the database itself, and the other three remove its journal and WAL
    // side files so none is paired with the fresh file. A missing file is not an error here.
    for (const char* suffix : {"", "-journal", "-wal", "-shm"}) unlink((path + suffix).c_str());
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        error = "cannot create " + path;
        // A handle can come back even when opening fails, so it is closed before returning.
        sqlite3_close(db);
        return false;
    }
    // The file name is the fifth column (index 4) in both generations of
    // the table, as on the device.
    const bool modern = foundation >= kSWFoundationVersion_iOS_6_0;
    // Versions from the named Foundation constant upward use the attachment table with a guid
    // column. Older ones use madrid_attachment with attachment_guid, in both the schema and the
    // insert.
    const char* table = modern ? "attachment" : "madrid_attachment";
    std::string schema = fmt::format(
        "BEGIN;"
        "CREATE TABLE message (ROWID INTEGER PRIMARY KEY AUTOINCREMENT, guid TEXT UNIQUE NOT NULL, text TEXT,"
        " date INTEGER DEFAULT 0, is_from_me INTEGER DEFAULT 0);"
        "CREATE TABLE {} (ROWID INTEGER PRIMARY KEY AUTOINCREMENT, {} TEXT UNIQUE NOT NULL,"
        " created_date INTEGER DEFAULT 0, start_date INTEGER DEFAULT 0, filename TEXT, uti TEXT,"
        " mime_type TEXT, transfer_state INTEGER DEFAULT 0, is_outgoing INTEGER DEFAULT 0,"
        " transfer_name TEXT, total_bytes INTEGER DEFAULT 0);"
        "CREATE TABLE message_attachment_join (message_id INTEGER, attachment_id INTEGER);",
        table, modern ? "guid" : "attachment_guid");
    bool ok = sqlite3_exec(db, schema.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    // Placeholders 1 to 5 are the guid, both dates, filename and transfer_name, while mime_type is
    // fixed in the text.
    std::string insert = fmt::format("INSERT INTO {} ({}, created_date, start_date, filename, transfer_name,"
                                     " mime_type) VALUES (?, ?, ?, ?, ?, 'image/jpeg');",
                                     table, modern ? "guid" : "attachment_guid");
    sqlite3_stmt* statement = nullptr;
    // If the schema failed, prepare is skipped and statement stays null, which sqlite3_finalize
    // below accepts.
    ok = ok && sqlite3_prepare_v2(db, insert.c_str(), -1, &statement, nullptr) == SQLITE_OK;
    // number is raised before use, so the first row is 1. Its guid comes from
    // uuidFor("attachment1"), and its dates are 700000000 + 3600 = 700003600, so each row is one
    // hour after the one before.
    int64_t number = 0;
    for (const auto& row : rows) {
        // Stops at the first failed insert, so ok is still true whenever a row is written.
        if (!ok) break;
        ++number;
        std::string guid = uuidFor("attachment" + std::to_string(number));
        std::string name = NSStringPathAdditions::lastPathComponent(row.filename);
        // Resetting lets the one prepared statement be rebound and stepped again for each row.
        sqlite3_reset(statement);
        sqlite3_bind_text(statement, 1, guid.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(statement, 2, 700000000 + number * 3600);
        sqlite3_bind_int64(statement, 3, 700000000 + number * 3600);
        if (row.null) {
            sqlite3_bind_null(statement, 4);
        } else {
            sqlite3_bind_text(statement, 4, row.filename.c_str(), -1, SQLITE_TRANSIENT);
        }
        sqlite3_bind_text(statement, 5, name.c_str(), -1, SQLITE_TRANSIENT);
        ok = sqlite3_step(statement) == SQLITE_DONE;
        // The join pairs the message just inserted, through last_insert_rowid(), with
        // attachment_id = number. That equals the attachment's ROWID because the table is new and
        // each earlier row went in, in order, from 1.
        std::string message = fmt::format(
            "INSERT INTO message (guid, text, date) VALUES ('{}', 'message {}', {});"
            "INSERT INTO message_attachment_join VALUES (last_insert_rowid(), {});",
            uuidFor("message" + std::to_string(number)), number, 700000000 + number * 3600, number);
        ok = ok && sqlite3_exec(db, message.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    sqlite3_finalize(statement);
    // COMMIT runs only if every earlier step succeeded.
    ok = ok && sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    if (!ok) error = "cannot fill " + path;
    return ok;
}

}  // namespace

// Plants the attachments that rows still name, the orphans of deleted conversations and the
// folders each tag covers, then writes the database from rows. error is set only by
// writeMessagesDatabase.
void plantMessages(Planter& p, std::string& error) {
    const std::string sms = lib("SMS");
    const std::string attachments = sms + "/Attachments";
    const std::string parts = sms + "/Parts";
    std::vector<AttachmentRow> rows;

    // Attachments that messages still show, referred to in each of the
    // forms the database uses.
    struct Referenced {
        std::string folder;  // below the SMS folder
        std::vector<std::string> files;
        std::string rowPrefix;
    };
    // The three prefixes give forms such as
    // "/var/mobile/Library/SMS/Attachments/1b/11/<uuid>/IMG_0002.MOV".
    std::vector<Referenced> referenced = {
        {"Attachments/0a/10/" + uuidFor("kept photo"), {"IMG_0001.jpeg", "IMG_0001-preview.jpg"}, "~/"},
        {"Attachments/1b/11/" + uuidFor("kept video"), {"IMG_0002.MOV"}, "/var/mobile/"},
        {"Attachments/2c/12/" + uuidFor("kept audio"), {"Audio Message.caf"}, "/private/var/mobile/"},
        {"Parts/3d/13", {"13-1.jpg", "13-2.jpg"}, "~/"},
    };
    // For example, i = 17 gives the folder "Attachments/a1/17/<uuid>" holding IMG_1017.HEIC.
    for (size_t i = 0; i < p.bulk(); ++i) {
        referenced.push_back({fmt::format("Attachments/{:02x}/{:02}/{}", 0xa0 + i % 16, i % 100,
                                          uuidFor("kept bulk " + std::to_string(i))),
                              {fmt::format("IMG_{:04}.HEIC", 1000 + i)},
                              "~/"});
    }
    // The set holds the first two components of every folder, so each top folder is recorded only
    // once.
    std::set<std::string> tops;
    for (const auto& r : referenced) {
        for (const auto& name : r.files) {
            p.bulkFile(sms + "/" + r.folder + "/" + name);
            rows.push_back({r.rowPrefix + "Library/SMS/" + r.folder + "/" + name});
        }
        // The text is cut at the second slash. "Attachments/0a/10/<uuid>" becomes
        // "Attachments/0a", and "Parts/3d/13" becomes "Parts/3d". With no second slash, the whole
        // folder is kept.
        tops.insert(r.folder.substr(0, r.folder.find('/', r.folder.find('/') + 1)));
    }
    // A message whose attachment never arrived, and one without a file name.
    rows.push_back({"~/Library/SMS/Attachments/9e/14/" + uuidFor("never arrived") + "/IMG_0404.jpeg"});
    rows.push_back({"", true});

    // Attachments of deleted conversations.
    struct Orphan {
        std::string top;     // the outermost folder that deletion leaves empty
        std::string folder;  // the folder holding the files
        std::vector<std::string> files;
    };
    // The first orphan's top is the uuid folder itself, inside the same "0a/10" as the kept photo,
    // so only that folder empties. The others empty a whole two-part top.
    std::vector<Orphan> orphans = {
        {"Attachments/0a/10/" + uuidFor("old photo"), "", {"IMG_0100.jpeg"}},
        {"Attachments/4e", "14/" + uuidFor("old live photo"), {"IMG_0200.HEIC", "IMG_0200-preview.jpg"}},
        // A name holding a line break, which a tool printing one path per
        // line would split into two made-up paths.
        {"Attachments/6a", "16/" + uuidFor("captioned"), {"Photo\nCaption.jpg"}},
        {"Parts/5f", "15", {"15-1.jpg"}},
    };
    for (size_t i = 0; i < p.bulk(); ++i) {
        // Folders "b0" to "ef": never one of the names above.
        orphans.push_back({fmt::format("Attachments/{:02x}", 0xb0 + i % 0x40),
                           fmt::format("{:02}/{}", i % 100, uuidFor("old bulk " + std::to_string(i))),
                           {fmt::format("IMG_{:04}.jpeg", 2000 + i)}});
    }
    // Only a top with exactly one slash, such as "Attachments/4e", joins tops. The deep first
    // orphan has three slashes, and its "Attachments/0a" is already there from the kept photo.
    for (const auto& o : orphans) {
        std::string folder = sms + "/" + o.top + (o.folder.empty() ? "" : "/" + o.folder);
        for (const auto& name : o.files) p.bulkFile(folder + "/" + name, {Tag::AttachmentsSmart});
        p.record(sms + "/" + o.top, {Tag::AttachmentsEmptied});
        if (std::count(o.top.begin(), o.top.end(), '/') == 1) tops.insert(o.top);
    }
    // An empty folder left behind earlier, and a link out of the folder.
    p.folder(attachments + "/ff", {Tag::AttachmentsSmart});
    tops.insert("Attachments/ff");
    p.link(attachments + "/etc", "/etc", {Tag::Keep});
    for (const auto& top : tops) p.record(sms + "/" + top, {Tag::AttachmentsAll});

    p.file(sms + "/Drafts/Pending/composition.plist", {Tag::Keep});
    p.folder(parts);
    // The database is not written if planting has already failed.
    if (!p.ok()) return;
    // On failure, error is set and the database is neither owned nor recorded.
    if (!writeMessagesDatabase(p.image(), p.foundation(), rows, error)) return;
    p.own(DevicePopulate::kMessagesDatabasePath);
    p.record(DevicePopulate::kMessagesDatabasePath, {Tag::Keep});
}

}  // namespace DevicePopulateSteps

// Builds one transaction that inserts count view rows straight into sqlite_schema, with
// writable_schema switched on. Their root page is 0. For example, count = 2 adds views v0 and v1,
// each defined as "SELECT 1".
std::string DevicePopulate::manyViewsSQL(int count) {
    std::string sql = "PRAGMA writable_schema = ON; BEGIN;";
    for (int i = 0; i < count; ++i) {
        const std::string name = "v" + std::to_string(i);
        sql += "INSERT INTO sqlite_schema VALUES ('view', '" + name + "', '" + name + "', 0, 'CREATE VIEW " + name +
               " AS SELECT 1');";
    }
    return sql + "COMMIT;";
}

// The list always starts with one "1", and the loop adds ",1" for each further item. For example,
// items = 3 gives "1,1,1", five characters, within the reserved six. Zero or one item still gives
// "1".
std::string DevicePopulate::longCheckSQL(int items) {
    std::string list = "1";
    list.reserve(static_cast<size_t>(items) * 2);
    for (int i = 1; i < items; ++i) list += ",1";
    return "CREATE TABLE checked (x CHECK (x NOT IN (" + list + ")));";
}
