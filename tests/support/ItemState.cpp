#include "ItemState.h"

#include <unistd.h>

#include <fstream>

#include "TestSupport.h"

namespace SWTest {

namespace {

uint64_t fnv1a(const char* data, size_t size, uint64_t hash = 14695981039346656037ULL) {
    for (size_t i = 0; i < size; ++i) {
        hash ^= static_cast<unsigned char>(data[i]);
        hash *= 1099511628211ULL;
    }
    return hash;
}

uint64_t fileHash(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    char buffer[65536];
    uint64_t hash = 14695981039346656037ULL;
    while (in) {
        in.read(buffer, sizeof buffer);
        hash = fnv1a(buffer, static_cast<size_t>(in.gcount()), hash);
    }
    return hash;
}

}  // namespace

bool ItemState::sameAs(const ItemState& other) const {
    return mode == other.mode && uid == other.uid && gid == other.gid && size == other.size && hash == other.hash &&
           content == other.content && (S_ISDIR(mode) || mtimeNs == other.mtimeNs);
}

std::optional<ItemState> itemStateAt(const std::string& path, ItemDetail detail) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) return std::nullopt;
    ItemState state;
    state.mode = st.st_mode;
    state.size = S_ISDIR(st.st_mode) ? 0 : st.st_size;
    state.mtimeNs = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    if (detail == ItemDetail::HashAndOwners) {
        state.uid = st.st_uid;
        state.gid = st.st_gid;
    }
    if (S_ISREG(st.st_mode)) {
        if (detail == ItemDetail::Contents) {
            state.content = readFile(path);
        } else {
            state.hash = fileHash(path);
        }
    } else if (S_ISLNK(st.st_mode)) {
        char buffer[4096];
        ssize_t n = readlink(path.c_str(), buffer, sizeof buffer);
        if (n > 0) state.content.assign(buffer, static_cast<size_t>(n));
    }
    return state;
}

}  // namespace SWTest
