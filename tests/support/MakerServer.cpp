#include "MakerServer.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "Foundation/SWURLLoader.h"
#include "Services/SWMakerWebServer.h"
#include "TestSupport.h"

extern char** environ;

namespace SWTest {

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

}  // namespace

MakerServer::MakerServer(const std::string& folder) {
    std::string script = folder + "/server.py";
    writeFile(script, kServer);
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

void MakerServer::stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    pid_ = 0;
}

bool makeMakerCertificate(const std::string& folder) {
    auto made = runProcess({"/usr/bin/openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout",
                            folder + "/key.pem", "-out", folder + "/cert.pem", "-days", "2", "-subj",
                            std::string("/CN=") + kSWMakerWebHost, "-addext",
                            std::string("subjectAltName=DNS:") + kSWMakerWebHost},
                           "", 60);
    return made.status == 0;
}

bool rewriteInPlace(const std::string& path, const std::string& text) {
    int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0) return false;
    bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::close(fd);
    return written;
}

MakerHostOnLoopback::MakerHostOnLoopback() : hosts_(readFile("/private/etc/hosts")) {
    rewriteInPlace("/private/etc/hosts", hosts_ + "127.0.0.1\t" + kSWMakerWebHost + "\n");
}

MakerHostOnLoopback::~MakerHostOnLoopback() { rewriteInPlace("/private/etc/hosts", hosts_); }

void trustMakerCertificate(const std::string& folder, mode_t mode, uid_t owner) {
    ::mkdir("/private/var/Keychains", 0755);
    writeFile(SWURLLoader::kTrustStorePath, readFile(folder + "/cert.pem"));
    (void)::chmod(SWURLLoader::kTrustStorePath, mode);
    (void)::chown(SWURLLoader::kTrustStorePath, owner, owner);
}

}  // namespace SWTest
