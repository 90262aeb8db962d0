// tools/device-run --display where no display answers: it ends at once with
// a message naming the display and status 125, instead of starting the
// command with a display nobody sees. A display number no server uses
// (its socket is absent whether or not other servers run), a server over
// the network (the sandbox has none), a Wayland socket nothing listens on.
// A command the sandbox runs keeps its status, and one ended by a signal is
// said to be, in a line naming the signal.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <csignal>
#include <string>
#include <vector>

#include "TestSupport.h"

namespace {

struct DisplayCase {
    const char* name;
    std::vector<std::string> environment;  // NAME=VALUE; "@" stands for the test's folder
    const char* message;                   // what stderr must hold
};

const DisplayCase kCases[] = {
    {"no X server", {"DISPLAY=:987"}, "no X server answers on DISPLAY=:987 (no socket /tmp/.X11-unix/X987)"},
    {"screen of no X server", {"DISPLAY=unix:987.0"}, "no X server answers on DISPLAY=unix:987.0"},
    {"network", {"DISPLAY=localhost:10.0"}, "DISPLAY=localhost:10.0 is a server over the network"},
    {"Wayland socket nothing listens on", {"XDG_RUNTIME_DIR=@", "WAYLAND_DISPLAY=dead"},
     "no Wayland compositor answers on WAYLAND_DISPLAY=dead (nothing accepts connections on @/dead)"},
    {"neither", {}, "neither WAYLAND_DISPLAY nor DISPLAY is set"},
};

std::string replaceFolder(std::string text, const std::string& folder) {
    for (size_t at; (at = text.find('@')) != std::string::npos;) text.replace(at, 1, folder);
    return text;
}

TEST(DeviceRun, ADisplayNothingAnswersOnEndsAtOnceNamingIt) {
    SWTest::TemporaryDirectory dir;
    const std::string image = dir / "image";
    auto made = SWTest::runProcess({SW_MAKE_DEVICE, image}, "", 300);
    ASSERT_EQ(made.status, 0) << made.err;
    // A socket file whose server is gone: bound, then closed.
    const std::string dead = dir / "dead";
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(dead.size(), sizeof address.sun_path);
    dead.copy(address.sun_path, dead.size());
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    close(fd);

    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> argv{"/usr/bin/env", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", "-u", "XDG_RUNTIME_DIR"};
        for (const auto& setting : c.environment) argv.push_back(replaceFolder(setting, dir.path()));
        for (std::string a : {SWTest::sourceDir() + "/tools/device-run", std::string("--display"), image, std::string("--"),
                              std::string("/bin/echo"), std::string("started")})
            argv.push_back(a);
        auto run = SWTest::runProcess(argv, "", 20);
        ASSERT_FALSE(run.timedOut);
        EXPECT_EQ(run.status, 125);
        EXPECT_EQ(run.out, "") << "the command never starts";
        EXPECT_NE(run.err.find(replaceFolder(c.message, dir.path())), std::string::npos) << run.err;
    }
}

TEST(DeviceRun, ACommandEndedByASignalIsSaidToBeAndKeepsItsStatus) {
    SWTest::TemporaryDirectory dir;
    const std::string image = dir / "image";
    auto made = SWTest::runProcess({SW_MAKE_DEVICE, image}, "", 300);
    ASSERT_EQ(made.status, 0) << made.err;
    const struct {
        const char* script;
        int status;
        const char* line;  // what stderr holds; empty: nothing
    } cases[] = {
        {"exit 0", 0, ""},
        {"exit 3", 3, ""},
        {"kill -KILL $$", 128 + SIGKILL, "device-run: /bin/sh was ended by the signal SIGKILL (status 137)\n"},
        {"kill -TERM $$", 128 + SIGTERM, "device-run: /bin/sh was ended by the signal SIGTERM (status 143)\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        auto run = SWTest::runProcess({SWTest::sourceDir() + "/tools/device-run", image, "--", "/bin/sh", "-c", c.script}, "", 60);
        ASSERT_FALSE(run.timedOut);
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.err, c.line);
    }
}

}  // namespace
