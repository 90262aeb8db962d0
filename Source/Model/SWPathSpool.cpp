#include "Model/SWPathSpool.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>


namespace {

constexpr const char* kTemporaryFolder = "/tmp";
constexpr size_t kReadSize = 64 * 1024;

// An unnamed file in the temporary folder, readable and writable by this
// process alone. Where the file system cannot make one without a name, a
// fresh file is made under a random name and the name removed at once.
int makeUnnamedFile() {
    SWFileDescriptor folder = SWSafePath::openDirectoryTrustingRootLinks(kTemporaryFolder);
    if (!folder) return -1;
    int fd = openat(folder.get(), ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)) return fd;
    for (int attempt = 0; attempt < 16; ++attempt) {
        unsigned long long random = 0;
        (void)!getrandom(&random, sizeof random, GRND_NONBLOCK);
        std::string name = ".sweepora-paths." + std::to_string(random + static_cast<unsigned>(attempt));
        fd = openat(folder.get(), name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            unlinkat(folder.get(), name.c_str(), 0);
            return fd;
        }
        if (errno != EEXIST) return -1;
    }
    return -1;
}

}  // namespace

bool SWPathSpool::spill() {
    if (failed_) return false;
    if (!file_) {
        file_.reset(makeUnnamedFile());
        if (!file_) {
            failed_ = true;
            return false;
        }
    }
    if (!SWSafePath::writeAll(file_.get(), pending_)) {
        // A full disk: the file goes back to what it held, and from now on
        // everything stays in memory.
        (void)!ftruncate(file_.get(), written_);
        failed_ = true;
        return false;
    }
    written_ += static_cast<off_t>(pending_.size());
    pending_.clear();
    return true;
}

void SWPathSpool::append(std::string_view bytes) {
    if (bytes.empty()) return;
    empty_ = false;
    pending_.append(bytes);
    if (pending_.size() >= memoryLimit_) spill();
}

void SWPathSpool::add(std::string_view path) {
    append(path);
    append(std::string_view("\0", 1));
}

void SWPathSpool::forEachBatch(size_t batchSize, const std::function<void(const std::vector<std::string>&)>& action) {
    if (batchSize == 0) batchSize = 1;
    std::vector<std::string> batch;
    std::string partial;
    auto take = [&](std::string_view bytes) {
        size_t start = 0;
        while (start < bytes.size()) {
            size_t end = bytes.find('\0', start);
            if (end == std::string_view::npos) {
                partial.append(bytes.substr(start));
                return;
            }
            partial.append(bytes.substr(start, end - start));
            if (!partial.empty()) batch.push_back(std::move(partial));
            partial.clear();
            start = end + 1;
            if (batch.size() >= batchSize) {
                action(batch);
                batch.clear();
            }
        }
    };
    if (file_) {
        off_t offset = 0;
        std::string buffer(kReadSize, '\0');
        while (offset < written_) {
            size_t want = std::min(buffer.size(), static_cast<size_t>(written_ - offset));
            ssize_t n = pread(file_.get(), buffer.data(), want, offset);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            offset += n;
            take(std::string_view(buffer.data(), static_cast<size_t>(n)));
        }
    }
    take(pending_);
    // A last piece without its NUL is a path the tool did not finish
    // printing: its beginning names another, wider item, so it is left out.
    if (!batch.empty()) action(batch);
}

std::vector<std::string> SWPathSpool::all() {
    std::vector<std::string> paths;
    forEachBatch([&](const std::vector<std::string>& batch) { paths.insert(paths.end(), batch.begin(), batch.end()); });
    return paths;
}
