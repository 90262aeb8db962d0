#pragma once
// One item of a file tree as far as a cleaning could change it, read
// without following links: what the core's and the steps' tests compare
// before and after a run.

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>

namespace SWTest {

struct ItemState {
    mode_t mode = 0;        // type and permission bits
    uid_t uid = 0;          // owners: only when read with ItemDetail::HashAndOwners
    gid_t gid = 0;
    off_t size = 0;         // 0 for folders
    uint64_t hash = 0;      // files: the content's, with ItemDetail::HashAndOwners
    std::string content;    // files: the bytes, with ItemDetail::Contents; links: the target
    long long mtimeNs = 0;
    bool operator==(const ItemState&) const = default;
    // Equal but for a folder's time, which its entries change.
    bool sameAs(const ItemState& other) const;
};

// What is read of an item beside its kind, mode, size, target and time: its
// bytes (small trees), or a hash of them and its owners (a whole device).
enum class ItemDetail { Contents, HashAndOwners };

// The item at path; nullopt when there is none.
std::optional<ItemState> itemStateAt(const std::string& path, ItemDetail detail);

}  // namespace SWTest
