/*
 * Keeps root's record of moved items as text lines. Each entry is five decimal numbers and two
 * %-escaped fields separated by single blanks. During a run, add appends one line per entry under
 * mutex_ through a file opened on first use and kept until close. cancel takes a line back, either
 * by truncating the file or by appending a "- DEVICE INODE" line. For restoring, load must come
 * first: it rebuilds entries_ from every line, and find, drop and save then work on that map
 * alone, with save rewriting the whole file.
 */
#include "Model/SWBackupRecord.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <vector>

#include "Foundation/SWFileRead.h"
#include "Foundation/SWSafePath.h"

namespace {

// Read and write for the owner only.
constexpr mode_t kRecordMode = 0600;

// Names and paths may hold any byte but NUL: blanks, line breaks, control
// bytes and "%" are written as "%XX", so one entry is one line of fields.
void appendRecordEscaped(std::string& out, std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    for (char c : text) {
        auto byte = static_cast<unsigned char>(c);
        // For example, a blank (0x20) becomes "%20", a line break "%0A" and "%" itself "%25";
        // bytes above 0x7f stay as they are.
        if (byte <= 0x20 || byte == '%' || byte == 0x7f) {
            out.push_back('%');
            out.push_back(kHex[byte >> 4]);
            out.push_back(kHex[byte & 0xf]);
        } else {
            out.push_back(c);
        }
    }
}

// Only upper-case digits count, matching kHex, so "%0a" makes a line unreadable rather than
// decoding it.
int recordHexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::optional<std::string> recordUnescaped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out.push_back(text[i]);
            continue;
        }
        // A "%" needs two bytes after it: in "ab%4" (size 4) the "%" at index 2 gives 4 >= 4, so
        // the field is rejected.
        if (i + 2 >= text.size()) return std::nullopt;
        int high = recordHexDigit(text[i + 1]), low = recordHexDigit(text[i + 2]);
        if (high < 0 || low < 0) return std::nullopt;
        char c = static_cast<char>((high << 4) | low);
        // "%00" is refused because names and paths never hold NUL.
        if (c == '\0') return std::nullopt;
        out.push_back(c);
        i += 2;
    }
    return out;
}

// The next blank-separated field of line, taken off its front.
std::string_view nextRecordField(std::string_view& line) {
    size_t end = line.find(' ');
    std::string_view field = line.substr(0, end);
    // With no blank left the rest of the line is the field and line becomes empty, so each later
    // field is empty and fails to parse.
    line.remove_prefix(end == std::string_view::npos ? line.size() : end + 1);
    return field;
}

template <typename Number>
bool parseRecordNumber(std::string_view field, Number& out) {
    if (field.empty()) return false;
    // The whole field must be digits: "12x" stops early, a "-" sign fails for these unsigned
    // types, and a value too large fails with result_out_of_range.
    auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), out);
    return error == std::errc() && end == field.data() + field.size();
}

// The line that takes back the entry of an item: "- DEVICE INODE".
constexpr std::string_view kCancelMark = "- ";

// Device 1 and inode 42 give "- 1 42\n".
std::string cancelLine(const SWBackupRecord::Identity& item) {
    return std::string(kCancelMark) + std::to_string(item.device) + ' ' + std::to_string(item.inode) + '\n';
}

// An entry line starts with a digit, so parse() rejects "-" as a number and only this function
// accepts a cancel line.
std::optional<SWBackupRecord::Identity> parseCancelLine(std::string_view line) {
    if (!line.starts_with(kCancelMark)) return std::nullopt;
    line.remove_prefix(kCancelMark.size());
    SWBackupRecord::Identity item;
    if (!parseRecordNumber(nextRecordField(line), item.device) || !parseRecordNumber(nextRecordField(line), item.inode) ||
        !line.empty())
        return std::nullopt;
    return item;
}

}  // namespace

// For a 2000-byte path, "…" takes 3 bytes in UTF-8, so the last 1021 bytes are kept. Any text
// before their first "/" is then dropped, so the result never exceeds 1024 bytes.
std::string SWBackupRecord::boundedPath(std::string_view path) {
    if (path.size() <= kMaximumPathBytes) return std::string(path);
    static constexpr std::string_view kCut = "\u2026";
    std::string_view end = path.substr(path.size() - (kMaximumPathBytes - kCut.size()));
    size_t slash = end.find('/');
    // A last name longer than the bound keeps its own end.
    if (slash != std::string_view::npos) end.remove_prefix(slash);
    return std::string(kCut).append(end);
}

// Field order: item device, item inode, folder device, folder inode, owner, name, bounded path.
std::string SWBackupRecord::format(const Entry& entry) {
    std::string line = std::to_string(entry.item.device) + ' ' + std::to_string(entry.item.inode) + ' ' +
                       std::to_string(entry.folder.device) + ' ' + std::to_string(entry.folder.inode) + ' ' +
                       std::to_string(entry.owner) + ' ';
    appendRecordEscaped(line, entry.name);
    line.push_back(' ');
    appendRecordEscaped(line, boundedPath(entry.path));
    line.push_back('\n');
    return line;
}

std::optional<SWBackupRecord::Entry> SWBackupRecord::parse(std::string_view line) {
    if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
    Entry entry;
    if (!parseRecordNumber(nextRecordField(line), entry.item.device) || !parseRecordNumber(nextRecordField(line), entry.item.inode) ||
        !parseRecordNumber(nextRecordField(line), entry.folder.device) || !parseRecordNumber(nextRecordField(line), entry.folder.inode) ||
        !parseRecordNumber(nextRecordField(line), entry.owner))
        return std::nullopt;
    auto name = recordUnescaped(nextRecordField(line));
    auto path = recordUnescaped(nextRecordField(line));
    // The name must be a single path component, since restoring renames within the folder; the
    // path may be empty.
    if (!name || !path || !line.empty() || name->empty() || name->find('/') != std::string::npos || *name == "." ||
        *name == "..")
        return std::nullopt;
    entry.name = std::move(*name);
    entry.path = std::move(*path);
    return entry;
}

SWFileDescriptor SWBackupRecord::openFolder(bool create) const {
    if (create && !SWSafePath::createDirectories(folder_)) return {};
    SWFileDescriptor fd = SWSafePath::openDirectory(folder_);
    struct stat st;
    // The checks run on the opened descriptor, so the folder examined is the one later used.
    if (!fd || fstat(fd.get(), &st) != 0 || !S_ISDIR(st.st_mode) || !SWIsOwnUnshared(st)) return {};
    return fd;
}

bool SWBackupRecord::add(const Entry& entry, Added* added) {
    std::string line = format(entry);
    off_t lineBreak = 0;  // a line break put before the entry's line
    std::lock_guard lock(mutex_);
    // The file is opened on the first add and kept in appending_ until close().
    if (!appending_) {
        SWFileDescriptor folder = openFolder(true);
        if (!folder) return false;
        // Made for root alone, whatever the process's umask.
        fchmod(folder.get(), 0700);
        // O_APPEND places each write at the end; O_NOFOLLOW refuses a link as the file itself;
        // O_NONBLOCK keeps the open from waiting on a FIFO.
        appending_ = SWFileDescriptor(
            openat(folder.get(), kFileName, O_RDWR | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, kRecordMode));
        struct stat st;
        if (!appending_ || fstat(appending_.get(), &st) != 0 || !S_ISREG(st.st_mode) || !SWIsOwnUnshared(st)) {
            appending_.reset();
            return false;
        }
        // A run killed in the middle of a line left it without its line
        // break: the first entry of this run starts a line of its own.
        char last = '\n';
        if (st.st_size > 0 && pread(appending_.get(), &last, 1, st.st_size - 1) == 1 && last != '\n') {
            line.insert(line.begin(), '\n');
            lineBreak = 1;
        }
    }
    // One write per entry: a run killed at any moment leaves whole lines
    // but for the last, which the reader skips.
    off_t start = lseek(appending_.get(), 0, SEEK_END);
    if (!SWSafePath::writeAll(appending_.get(), line)) return false;
    if (added) {
        *added = start < 0 ? Added{-1, -1} : Added{start + lineBreak, start + static_cast<off_t>(line.size())};
    }
    return true;
}

void SWBackupRecord::cancel(const Entry& entry, const Added& added) {
    std::lock_guard lock(mutex_);
    if (!appending_) return;
    struct stat st;
    // Truncation is used only when the file still ends where this entry ended, meaning nothing was
    // appended after it.
    if (added.start >= 0 && fstat(appending_.get(), &st) == 0 && st.st_size == added.end &&
        ftruncate(appending_.get(), added.start) == 0)
        return;
    SWSafePath::writeAll(appending_.get(), cancelLine(entry.item));
}

void SWBackupRecord::close() {
    std::lock_guard lock(mutex_);
    appending_.reset();
}

SWBackupRecord::Load SWBackupRecord::load() {
    // Clearing first means a failed load leaves no entries from an earlier load.
    entries_.clear();
    {
        std::string name;
        SWFileDescriptor above = SWSafePath::openParent(folder_, name);
        struct stat st;
        // Only a folder that is certainly absent means Missing; if its parent cannot be opened,
        // openFolder decides, and that gives Unreadable.
        if (above && fstatat(above.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT)
            return Load::Missing;
    }
    SWFileDescriptor folder = openFolder(false);
    if (!folder) return Load::Unreadable;
    SWFileDescriptor fd(openat(folder.get(), kFileName, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!fd && errno == ENOENT) return Load::Missing;
    struct stat st;
    if (!fd || fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || !SWIsOwnUnshared(st)) return Load::Unreadable;

    std::vector<char> buffer(64 * 1024);
    std::string line;
    bool overlong = false;
    // An overlong or unparsable line is skipped; a cancel line for an item with no entry changes
    // nothing.
    auto takeLine = [&] {
        if (!overlong) {
            // A later entry of the same item (moved again after a restore)
            // is the one that holds; a cancelled one goes.
            if (auto entry = parse(line)) {
                entries_.insert_or_assign(entry->item, std::move(*entry));
            } else if (auto item = parseCancelLine(line)) {
                entries_.erase(*item);
            }
        }
        line.clear();
        overlong = false;
    };
    for (;;) {
        ssize_t n = read(fd.get(), buffer.data(), buffer.size());
        // An interrupted read is retried rather than treated as failure.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            // A read error drops what was read, so a later save cannot overwrite the record with a
            // partial set.
            entries_.clear();
            return Load::Unreadable;
        }
        if (n == 0) break;
        std::string_view chunk(buffer.data(), static_cast<size_t>(n));
        while (!chunk.empty()) {
            size_t end = chunk.find('\n');
            std::string_view piece = chunk.substr(0, end);
            if (!overlong) {
                // Once the limit is passed, the rest of that line is discarded up to its line
                // break, so memory stays within kMaximumLineBytes.
                if (line.size() + piece.size() > kMaximumLineBytes) {
                    overlong = true;
                    line.clear();
                } else {
                    line.append(piece);
                }
            }
            // A piece without a line break waits for the next chunk; if the file ends there, it is
            // never taken.
            if (end == std::string_view::npos) break;
            takeLine();
            chunk.remove_prefix(end + 1);
        }
    }
    // A last line without its line break was cut short by a killed run.
    return Load::Read;
}

const SWBackupRecord::Entry* SWBackupRecord::find(const Identity& item) const {
    auto found = entries_.find(item);
    return found == entries_.end() ? nullptr : &found->second;
}

void SWBackupRecord::drop(const Identity& item) { entries_.erase(item); }

bool SWBackupRecord::save() {
    SWFileDescriptor folder = openFolder(false);
    // Without the folder, saving succeeds only when there is nothing to keep.
    if (!folder) return entries_.empty();
    if (entries_.empty()) return unlinkat(folder.get(), kFileName, 0) == 0 || errno == ENOENT;
    SWFileReplacement attributes;
    attributes.mode = kRecordMode;
    return SWSafePath::replaceFileAtomically(
        folder.get(), kFileName,
        [&](int fd) {
            std::string batch;
            // Lines are written in batches of about 64 KiB, so memory does not grow with the
            // number of entries.
            for (const auto& [identity, entry] : entries_) {
                batch += format(entry);
                if (batch.size() >= 64 * 1024) {
                    if (!SWSafePath::writeAll(fd, batch)) return false;
                    batch.clear();
                }
            }
            return SWSafePath::writeAll(fd, batch);
        },
        attributes);
}
