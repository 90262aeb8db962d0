#pragma once
// The maker's web server inside a device: a local HTTPS server answers for
// the maker's host, which the device's own hosts file maps to the loopback
// address, with a certificate that only the device's trust store vouches
// for. The files it serves lie under "www" in the folder given.
//
// Inside a device sandbox only: it rewrites the device's hosts file and
// trust store.

#include <sys/types.h>

#include <string>

namespace SWTest {

// The server on this device's loopback, until it goes. The folder must hold
// cert.pem and key.pem (makeMakerCertificate).
class MakerServer {
public:
    explicit MakerServer(const std::string& folder);
    ~MakerServer() { stop(); }
    MakerServer(const MakerServer&) = delete;
    MakerServer& operator=(const MakerServer&) = delete;
    void stop();
    bool ready() const { return ready_; }

private:
    pid_t pid_ = 0;
    bool ready_ = false;
};

// Writes a certificate for the maker's host (cert.pem, key.pem) into the
// folder; false when openssl failed.
bool makeMakerCertificate(const std::string& folder);

// Rewrites a file in place, so that a bind of it (the sandbox's /etc/hosts)
// shows the new text.
bool rewriteInPlace(const std::string& path, const std::string& text);

// The maker's host maps to the loopback while this lives; the hosts file
// gets its text back afterwards.
class MakerHostOnLoopback {
public:
    MakerHostOnLoopback();
    ~MakerHostOnLoopback();
    MakerHostOnLoopback(const MakerHostOnLoopback&) = delete;
    MakerHostOnLoopback& operator=(const MakerHostOnLoopback&) = delete;

private:
    std::string hosts_;
};

// Makes the device's trust store hold the folder's certificate, with that
// mode and owner.
void trustMakerCertificate(const std::string& folder, mode_t mode = 0644, uid_t owner = 0);

}  // namespace SWTest
