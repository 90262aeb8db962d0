// A small program the process-runner tests start as a child: each mode does
// one thing a real tool might do to its streams or its exit.
#include <dirent.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

namespace {

void writeAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n <= 0) return;
        done += static_cast<size_t>(n);
    }
}

}  // namespace

int main(int argc, char* argv[]) {
    std::string mode = argc > 1 ? argv[1] : "";
    std::string value = argc > 2 ? argv[2] : "";
    if (mode == "both") {
        writeAll(1, value);
        writeAll(2, value);
    } else if (mode == "exit") {
        return std::atoi(value.c_str());
    } else if (mode == "kill-self") {
        raise(SIGKILL);
    } else if (mode == "args") {
        std::string all;
        for (int i = 0; i < argc; ++i) all += std::string(argv[i]) + '\0';
        writeAll(1, all);
    } else if (mode == "invalid-utf8") {
        writeAll(1, "ok\xff\xfe");
    } else if (mode == "fds") {
        // The descriptors the child was given, without the listing's own.
        DIR* dir = opendir("/proc/self/fd");
        std::set<int> fds;
        while (dirent* entry = readdir(dir))
            if (entry->d_name[0] != '.') fds.insert(std::atoi(entry->d_name));
        fds.erase(dirfd(dir));
        closedir(dir);
        std::string list;
        for (int fd : fds) list += std::to_string(fd) + " ";
        writeAll(1, list);
    } else if (mode == "pid") {
        writeAll(1, std::to_string(getpid()));
    } else if (mode == "close-then-wait") {
        // Ends its output at once but lives on until its input closes.
        close(1);
        close(2);
        char c;
        while (read(0, &c, 1) > 0) {
        }
    } else {
        return 100;
    }
    return 0;
}
