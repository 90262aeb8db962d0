// The priority list fetched from the maker's server, inside a device: a
// local HTTPS server answers for the maker's host, which the device's own
// hosts file maps to the loopback address, with a certificate that only the
// device's trust store vouches for. The fetch stores the list under
// "adPriority" and applies it; without the server nothing changes. The
// trust store itself is taken only from root.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "Ads/SWAdController.h"
#include "Ads/SWAdScheduler.h"
#include "App/SWBuilder.h"
#include "Foundation/NSUserDefaults.h"
#include "Foundation/SWURLLoader.h"
#include "RunLoopPump.h"
#include "Services/SWMakerWebServer.h"
#include "TestSupport.h"

extern char** environ;

namespace {

const char* kServer = R"PY(
import http.server, ssl, sys
folder = sys.argv[1]
class Files(http.server.SimpleHTTPRequestHandler):
    def __init__(self, *args, **kwargs): super().__init__(*args, directory=folder + '/www', **kwargs)
    def log_message(self, *args): pass
server = http.server.ThreadingHTTPServer(('127.0.0.1', 443), Files)
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(folder + '/cert.pem', folder + '/key.pem')
server.socket = context.wrap_socket(server.socket, server_side=True)
print('ready', flush=True)
server.serve_forever()
)PY";

// The maker's server on this device's loopback, until it goes.
class MakerServer {
public:
    explicit MakerServer(const std::string& folder) {
        std::string script = folder + "/server.py";
        SWTest::writeFile(script, kServer);
        int out[2];
        if (pipe2(out, O_CLOEXEC) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        std::string dir = folder;
        char* argv[] = {const_cast<char*>("python3"), script.data(), dir.data(), nullptr};
        if (posix_spawnp(&pid_, "python3", &actions, nullptr, argv, environ) != 0) pid_ = 0;
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        std::string line;
        char c;
        while (pid_ > 0 && read(out[0], &c, 1) == 1 && c != '\n') line += c;
        close(out[0]);
        ready_ = line == "ready";
    }
    ~MakerServer() { stop(); }
    void stop() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
        pid_ = 0;
    }
    bool ready() const { return ready_; }

private:
    pid_t pid_ = 0;
    bool ready_ = false;
};

// Rewrites a file in place, so that a bind of it (the sandbox's /etc/hosts)
// shows the new text.
void rewriteInPlace(const std::string& path, const std::string& text) {
    int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    ASSERT_GE(fd, 0) << path;
    ASSERT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    ::close(fd);
}

class AdPriorityDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(SWTest::insideDevice());
        // A certificate for the maker's host, trusted by this device alone.
        auto made = SWTest::runProcess({"/usr/bin/openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout",
                                        folder / "key.pem", "-out", folder / "cert.pem", "-days", "2", "-subj",
                                        std::string("/CN=") + kSWMakerWebHost, "-addext",
                                        std::string("subjectAltName=DNS:") + kSWMakerWebHost},
                                       "", 60);
        ASSERT_EQ(made.status, 0) << made.err;
        std::filesystem::create_directories(folder / "www/sweepora/txt");
        SWTest::writeFile(folder / "www/sweepora/txt/ad_priority.txt", "AdMob:0\nMoPub:5\nUnknown:7\nAdColony\n");
        hosts = SWTest::readFile("/private/etc/hosts");
        rewriteInPlace("/private/etc/hosts", hosts + "127.0.0.1\t" + kSWMakerWebHost + "\n");
        ASSERT_NE(SWTest::readFile("/etc/hosts").find(kSWMakerWebHost), std::string::npos);
    }
    void TearDown() override { rewriteInPlace("/private/etc/hosts", hosts); }

    void trust(mode_t mode = 0644, uid_t owner = 0) {
        ::mkdir("/private/var/Keychains", 0755);
        SWTest::writeFile(SWURLLoader::kTrustStorePath, SWTest::readFile(folder / "cert.pem"));
        ASSERT_EQ(::chmod(SWURLLoader::kTrustStorePath, mode), 0);
        ASSERT_EQ(::chown(SWURLLoader::kTrustStorePath, owner, owner), 0);
    }

    SWTest::TemporaryDirectory folder;
    std::string hosts;
};

TEST_F(AdPriorityDeviceTest, TheListIsFetchedStoredAndApplied) {
    MakerServer server(folder.path());
    ASSERT_TRUE(server.ready());
    const std::string URL = SWMakerWebServerURL(kSWAdPriorityListPath);

    // Not yet trusted: the load fails.
    EXPECT_EQ(SWAdScheduler::loadASCIIText(URL), std::nullopt);
    trust();
    EXPECT_EQ(SWAdScheduler::loadASCIIText(URL), "AdMob:0\nMoPub:5\nUnknown:7\nAdColony\n");

    NSUserDefaults& defaults = NSUserDefaults::standardUserDefaults();
    defaults.removeObjectForKey(kSWAdPriorityDefaultsKey);
    auto scheduler = SWBuilder::shared().adScheduler();
    ASSERT_EQ(scheduler->providers().size(), 3u) << "the iOS 8 build on iOS 13";
    int completions = 0;
    scheduler->fetchPrioritiesWithCompletion([&] { ++completions; });
    ASSERT_TRUE(SWTest::runMainRunLoopUntil([&] { return completions > 0; }, 60));
    EXPECT_EQ(defaults.dictionaryForKey(kSWAdPriorityDefaultsKey),
              (PlistValue::Dictionary{{"AdMob", 0}, {"AdColony", 1}, {"MoPub", 5}}));
    EXPECT_EQ(scheduler->currentPriorities(), (SWAdScheduler::Priorities{{"AdMob", 0}, {"AdColony", 1}, {"MoPub", 5}}));
    for (int i = 0; i < 50; ++i) {
        for (const auto& provider : scheduler->scheduleProviders()) EXPECT_NE(provider->name(), "AdMob");
    }

    // A list that is not ASCII is no list.
    SWTest::writeFile(folder / "www/sweepora/txt/ad_priority.txt", "AdMob:7\n\xc3\xa9\n");
    EXPECT_EQ(SWAdScheduler::loadASCIIText(URL), std::nullopt);

    // Without the server nothing changes and the completion never runs.
    server.stop();
    EXPECT_EQ(SWAdScheduler::loadASCIIText(URL), std::nullopt);
    auto later = SWBuilder::shared().adScheduler();
    bool completed = false;
    later->fetchPrioritiesWithCompletion([&] { completed = true; });
    EXPECT_FALSE(SWTest::runMainRunLoopUntil([&] { return completed; }, 3));
    EXPECT_EQ(defaults.dictionaryForKey(kSWAdPriorityDefaultsKey),
              (PlistValue::Dictionary{{"AdMob", 0}, {"AdColony", 1}, {"MoPub", 5}}));
    EXPECT_EQ(later->currentPriorities(), (SWAdScheduler::Priorities{{"AdMob", 0}, {"AdColony", 1}, {"MoPub", 5}}))
        << "the stored list stays in force";

    // The device has no network: the ad controller shows nothing.
    auto controller = SWBuilder::shared().adController();
    controller->refreshAds();
    EXPECT_FALSE(controller->bannerIsLoading());
    EXPECT_FALSE(controller->bannerIsVisible());
    EXPECT_EQ(controller->interstitial(), nullptr);
}

TEST_F(AdPriorityDeviceTest, TheTrustStoreIsRootsToGive) {
    trust();
    EXPECT_TRUE(SWURLLoader::deviceTrustStore());
    trust(0664);
    EXPECT_FALSE(SWURLLoader::deviceTrustStore()) << "writable by its group";
    trust(0644, 501);
    EXPECT_FALSE(SWURLLoader::deviceTrustStore()) << "the mobile user's";
    ::unlink(SWURLLoader::kTrustStorePath);
    ASSERT_EQ(::symlink((folder / "cert.pem").c_str(), SWURLLoader::kTrustStorePath), 0);
    ASSERT_EQ(::lchown(SWURLLoader::kTrustStorePath, 501, 501), 0);
    EXPECT_FALSE(SWURLLoader::deviceTrustStore()) << "through the mobile user's link";
    ::unlink(SWURLLoader::kTrustStorePath);
    EXPECT_FALSE(SWURLLoader::deviceTrustStore());
    // Without a store the server's own certificate is not trusted.
    MakerServer server(folder.path());
    ASSERT_TRUE(server.ready());
    EXPECT_EQ(SWAdScheduler::loadASCIIText(SWMakerWebServerURL(kSWAdPriorityListPath)), std::nullopt);
}

}  // namespace
