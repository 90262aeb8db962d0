// The web view: "file:" pages and their links, HTTPS pages from a local
// server with a certificate made for the test, and the rule that a page
// from the network never opens a file (by a link or a redirect). Loads
// take real time, so these tests run the main run loop until the web view
// reports, with a real clock.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "Foundation/SWURLLoader.h"
#include "RunLoopPump.h"
#include "TestSupport.h"
#include "UIKit/UIWebView.h"

extern char** environ;

namespace {

// Serves fixed pages over HTTPS on 127.0.0.1 until its input closes.
const char* kServer = R"PY(
import http.server, ssl, sys, threading
folder = sys.argv[1]
class Pages(http.server.BaseHTTPRequestHandler):
    def log_message(self, *args): pass
    def reply(self, status, body, headers=()):
        self.send_response(status)
        for name, value in headers: self.send_header(name, value)
        self.send_header('Content-Length', str(len(body)))
        self.end_headers()
        self.wfile.write(body)
    def do_GET(self):
        html = ('Content-Type', 'text/html; charset=utf-8')
        if self.path == '/page.html':
            self.reply(200, b'<html><head><title>Remote</title></head><body><p>From the network &amp; safe.</p>'
                            b'<a href="file:///etc/hostname">Local file</a> <a href="second.html">Second</a></body></html>', [html])
        elif self.path == '/second.html':
            self.reply(200, b'<p>The second page</p>', [html])
        elif self.path == '/to-file':
            self.reply(302, b'', [('Location', 'file:///etc/hostname')])
        elif self.path == '/cookie':
            self.reply(200, b'<p>set</p>', [html, ('Set-Cookie', 'session=abc123; Path=/')])
        elif self.path == '/echo':
            self.reply(200, (self.headers.get('Cookie') or 'none').encode(), [('Content-Type', 'text/plain')])
        elif self.path == '/big':
            self.reply(200, b'x' * (9 * 1024 * 1024), [('Content-Type', 'text/plain')])
        else:
            self.reply(404, b'<p>Not found</p>', [html])
server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), Pages)
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(folder + '/cert.pem', folder + '/key.pem')
server.socket = context.wrap_socket(server.socket, server_side=True)
print(server.server_address[1], flush=True)
threading.Thread(target=lambda: (sys.stdin.read(), server.shutdown()), daemon=True).start()
server.serve_forever()
)PY";

class Server {
public:
    explicit Server(const SWTest::TemporaryDirectory& folder) {
        auto made = SWTest::runProcess({"/usr/bin/openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout",
                                        folder / "key.pem", "-out", folder / "cert.pem", "-days", "2", "-subj",
                                        "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"},
                                       "", 60);
        if (made.status != 0) return;
        SWTest::writeFile(folder / "server.py", kServer);
        int in[2], out[2];
        if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        std::string script = folder / "server.py";
        std::string dir = folder.path();
        char* argv[] = {const_cast<char*>("python3"), script.data(), dir.data(), nullptr};
        int spawned = posix_spawnp(&pid_, "python3", &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        close(in[0]);
        close(out[1]);
        input_ = in[1];
        if (spawned != 0) {
            pid_ = 0;
            close(out[0]);
            return;
        }
        std::string line;
        char c;
        while (read(out[0], &c, 1) == 1 && c != '\n') line += c;
        close(out[0]);
        port_ = std::atoi(line.c_str());
    }
    ~Server() {
        // Closing its input ends the server.
        if (input_ >= 0) close(input_);
        if (pid_ > 0) waitpid(pid_, nullptr, 0);
    }
    int port() const { return port_; }
    std::string url(const std::string& path) const { return "https://127.0.0.1:" + std::to_string(port_) + path; }

private:
    pid_t pid_ = 0;
    int input_ = -1;
    int port_ = 0;
};

class Recorder : public UIWebViewDelegate {
public:
    bool shouldStartLoadWithRequest(UIWebView&, const NSURLRequest& request, UIWebViewNavigationType type) override {
        log.push_back("should " + request.URL->absoluteString() + " " + std::to_string(type));
        return true;
    }
    void webViewDidStartLoad(UIWebView&) override { log.push_back("start"); }
    void webViewDidFinishLoad(UIWebView&) override {
        log.push_back("finish");
        ++ended;
    }
    void didFailLoadWithError(UIWebView&, const NSError& error) override {
        log.push_back("fail " + std::to_string(error.code()));
        lastError = error.code();
        ++ended;
    }
    std::vector<std::string> log;
    int ended = 0;
    int64_t lastError = 0;
};

NSURLRequest requestFor(const std::string& url) {
    NSURLRequest request;
    request.URL = NSURL::URLWithString(url);
    request.timeoutInterval = 20;
    return request;
}

class UIWebViewTest : public ::testing::Test {
protected:
    UIWebViewTest() { web->setDelegate(&delegate); }
    ~UIWebViewTest() override {
        web->setDelegate(nullptr);
        SWURLLoader::setTrustedCertificatesForTesting(std::nullopt);
    }
    // Runs the main run loop until the load in progress has ended.
    void waitForLoad() {
        int target = delegate.ended + 1;
        ASSERT_TRUE(SWTest::runMainRunLoopUntil([&] { return delegate.ended >= target; }, 30));
    }
    SWTest::TemporaryDirectory folder;
    std::shared_ptr<UIWebView> web = std::make_shared<UIWebView>(CGRectMake(0, 0, 375, 667));
    Recorder delegate;
};

TEST_F(UIWebViewTest, FilePagesShowTheirTextAndFollowTheirLinks) {
    SWTest::writeFile(folder / "index.html",
                      "<html><head><title>Help</title><style>p { color: red }</style></head><body>"
                      "<h1>Cleaning</h1><p>Caches &lt;go&gt; first.<br>Then logs.</p><script>alert(1)</script>"
                      "<a href=\"next.html\">Next page</a></body></html>");
    SWTest::writeFile(folder / "next.html", "<p>Next</p>");
    web->loadRequest(requestFor("file://" + folder.path() + "/index.html"));
    EXPECT_TRUE(web->isLoading());
    waitForLoad();
    EXPECT_EQ(delegate.log.back(), "finish");
    EXPECT_EQ(web->pageTitle(), "Help");
    // Paragraphs stand apart; a line break is one line.
    EXPECT_EQ(web->pageText(), "Cleaning\n\nCaches <go> first.\nThen logs.\n\nNext page");
    ASSERT_EQ(web->links().size(), 1u);
    EXPECT_EQ(web->links()[0].URL, "file://" + folder.path() + "/next.html");
    // A local page may open another local page.
    web->followLink(0);
    waitForLoad();
    EXPECT_EQ(web->pageText(), "Next");
    EXPECT_TRUE(web->canGoBack());
    web->goBack();
    waitForLoad();
    EXPECT_EQ(web->pageTitle(), "Help");
    EXPECT_TRUE(web->canGoForward());
    // A file that is not there, or a folder, fails.
    web->loadRequest(requestFor("file://" + folder.path() + "/missing.html"));
    waitForLoad();
    EXPECT_EQ(delegate.lastError, NSURLErrorFileDoesNotExist);
    web->loadRequest(requestFor("file://" + folder.path()));
    waitForLoad();
    EXPECT_EQ(delegate.lastError, NSURLErrorFileDoesNotExist);
}

TEST_F(UIWebViewTest, RemotePagesLoadOverHTTPSAndNeverOpenFiles) {
    Server server(folder);
    ASSERT_GT(server.port(), 0) << "the local HTTPS server did not start";
    // Untrusted until the test trusts its own certificate.
    web->loadRequest(requestFor(server.url("/page.html")));
    waitForLoad();
    EXPECT_EQ(delegate.lastError, NSURLErrorServerCertificateUntrusted);
    SWURLLoader::setTrustedCertificatesForTesting(folder / "cert.pem");

    web->loadRequest(requestFor(server.url("/page.html")));
    waitForLoad();
    EXPECT_EQ(delegate.log.back(), "finish");
    EXPECT_EQ(web->pageTitle(), "Remote");
    EXPECT_EQ(web->pageText(), "From the network & safe.\n\nLocal file Second");
    ASSERT_EQ(web->links().size(), 2u);
    EXPECT_EQ(web->links()[1].URL, server.url("/second.html"));

    // Its link to a file is refused before anything is read.
    delegate.log.clear();
    web->followLink(0);
    EXPECT_EQ(delegate.log, (std::vector<std::string>{"should file:///etc/hostname 0", "fail -1102"}));
    EXPECT_EQ(web->pageTitle(), "Remote") << "the page stays";
    // So is a redirect to a file.
    web->loadRequest(requestFor(server.url("/to-file")));
    waitForLoad();
    EXPECT_EQ(delegate.lastError, NSURLErrorUnsupportedURL);
    // Its link to another remote page is followed.
    web->loadRequest(requestFor(server.url("/page.html")));
    waitForLoad();
    web->followLink(1);
    waitForLoad();
    EXPECT_EQ(web->pageText(), "The second page");
    // The application itself may still show a file afterwards.
    SWTest::writeFile(folder / "local.txt", "plain text");
    web->loadRequest(requestFor("file://" + folder.path() + "/local.txt"));
    waitForLoad();
    EXPECT_EQ(web->pageText(), "plain text");
    // A page over the size limit fails; plain HTTP is not loaded.
    web->loadRequest(requestFor(server.url("/big")));
    waitForLoad();
    EXPECT_EQ(delegate.lastError, NSURLErrorDataLengthExceedsMaximum);
    web->loadRequest(requestFor("http://127.0.0.1:" + std::to_string(server.port()) + "/page.html"));
    waitForLoad();
    EXPECT_EQ(delegate.lastError, NSURLErrorUnsupportedURL);
}

TEST_F(UIWebViewTest, CookiesThatServersSetGoBackToThem) {
    Server server(folder);
    ASSERT_GT(server.port(), 0);
    SWURLLoader::setTrustedCertificatesForTesting(folder / "cert.pem");
    auto& store = NSHTTPCookieStorage::sharedHTTPCookieStorage();
    store.deleteAllCookies();
    web->loadRequest(requestFor(server.url("/echo")));
    waitForLoad();
    EXPECT_EQ(web->pageText(), "none");
    web->loadRequest(requestFor(server.url("/cookie")));
    waitForLoad();
    auto cookies = store.cookiesForHost("127.0.0.1");
    ASSERT_EQ(cookies.size(), 1u);
    EXPECT_EQ(cookies[0].name, "session");
    EXPECT_EQ(cookies[0].value, "abc123");
    web->loadRequest(requestFor(server.url("/echo")));
    waitForLoad();
    EXPECT_EQ(web->pageText(), "session=abc123");
    store.deleteAllCookies();
    EXPECT_TRUE(store.cookies().empty());
}

}  // namespace
