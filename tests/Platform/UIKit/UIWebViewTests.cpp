// The web view: "file:" pages and their links, HTTPS pages from a local
// server with a certificate made for the test, and the rule that a page
// from the network never opens a file (by a link or a redirect). The
// bundle's legal notes as the page draws them: character references
// decoded, the title not drawn, headings larger and bold. The decoding of
// character references on its own. Loads
// take real time, so these tests run the main run loop until the web view
// reports, with a real clock.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "Foundation/NSString.h"
#include "Foundation/SWURLLoader.h"
#include "RunLoopPump.h"
#include "TestSupport.h"
#include "UIKit/NSStringDrawing.h"
#include "UIKit/SWHTMLEntities.h"
#include "UIKit/UIWebView.h"
#include "UIKit/UIWindow.h"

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

// The words of a range of a page's text (UTF-16 units).
std::string wordsOf(const std::string& text, NSRange range) {
    const size_t from = NSString::byteOffsetOfPosition(text, range.location);
    return text.substr(from, NSString::byteOffsetOfPosition(text, range.location + range.length) - from);
}

TEST(SWHTMLEntities, NamedAndNumericReferencesInOnePass) {
    const struct {
        const char* html;
        const char* text;
    } cases[] = {
        {"&copy; &reg; &trade;", "\u00A9 \u00AE \u2122"},
        {"&ldquo;as is&rdquo; &lsquo;x&rsquo;", "\u201Cas is\u201D \u2018x\u2019"},
        {"&hellip;&mdash;&ndash;&laquo;&raquo;&euro;", "\u2026\u2014\u2013\u00AB\u00BB\u20AC"},
        // Across HTML 4's table: Latin-1 from its first to its last, the
        // longest names, Greek, arrows, mathematics, the special ones.
        {"&nbsp;&iexcl;&yuml;&AElig;&szlig;", "\u00A0\u00A1\u00FF\u00C6\u00DF"},
        {"&thetasym;&alefsym;&upsih;&sigmaf;&Omega;", "\u03D1\u2135\u03D2\u03C2\u03A9"},
        {"&hArr;&crarr;&forall;&there4;&sdot;&loz;&diams;", "\u21D4\u21B5\u2200\u2234\u22C5\u25CA\u2666"},
        {"&OElig;&Yuml;&circ;&zwj;&permil;&rsaquo;&fnof;", "\u0152\u0178\u02C6\u200D\u2030\u203A\u0192"},
        {"&lt;&gt;&amp;&quot;&apos;", "<>&\"'"},
        // Names are case-sensitive.
        {"&Aring;&aring;&ARING;", "\u00C5\u00E5&ARING;"},
        // Numeric, decimal and hexadecimal; no character gives U+FFFD.
        {"&#169;&#xA9;&#Xa9;&#x1F600;&#65;", "\u00A9\u00A9\u00A9\U0001F600A"},
        {"&#0;&#xD800;&#x110000;", "\uFFFD\uFFFD\uFFFD"},
        // What is no reference stays as it is.
        {"& &; &#; &#x; &#12a; &nosuch; &copy &amp", "& &; &#; &#x; &#12a; &nosuch; &copy &amp"},
        {"AT&T;R&D", "AT&T;R&D"},
        // The ";" is not looked for beyond the longest name.
        {"&thetasymx; &#x0010FFFF;", "&thetasymx; &#x0010FFFF;"},
        // One pass: what a reference gives is not read again.
        {"&amp;copy; &&copy;", "&copy; &\u00A9"},
        {"", ""},
        {"&", "&"},
        {"tail &copy;", "tail \u00A9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.html);
        EXPECT_EQ(SWHTMLEntities::decode(c.html), c.text);
    }
}

TEST_F(UIWebViewTest, HostilePagesCostWorkInProportionToTheirText) {
    // Words longer than a line are broken a window at a time, never handed to
    // pango whole (its line breaking grows with the square of what it breaks
    // at once), the page's text is laid out a few times over at most, and
    // "&"s that never end a reference are read once: each page costs work in
    // proportion to its text, and about the memory of a short one.
    const std::string word(100 * 1024, 'w');
    std::string ampersands;
    while (ampersands.size() < 4 * 1024 * 1024) ampersands += "& ";
    const struct {
        const char* name;
        std::string html;
    } cases[] = {
        {"a short page", "<html><head><title>Help</title></head><body><p>Caches first.</p></body></html>"},
        {"a title and a text of one word each", "<html><head><title>" + word + "</title></head><body><p>" + word + "</p></body></html>"},
        {"ampersands", "<html><body><p>" + ampersands + "</p></body></html>"},
    };
    // Far below the hostile pages' text.
    constexpr size_t kWindowBytes = 8 * 1024;
    auto window = std::make_shared<UIWindow>(CGRectMake(0, 0, 375, 667));
    window->addSubview(web);
    window->setHidden(false);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const long peak = SWTest::peakResidentBytes();
        NSStringDrawing::takeTextLayoutWork();
        SWHTMLEntities::takeReferenceScanBytes();
        web->loadHTMLString(c.html, std::nullopt);
        web->layoutIfNeeded();
        ASSERT_TRUE(window->snapshotImage());
        const NSStringDrawing::SWTextLayoutWork work = NSStringDrawing::takeTextLayoutWork();
        EXPECT_FALSE(web->pageText().empty());
        EXPECT_LE(work.longest, kWindowBytes) << "laid out at once";
        EXPECT_LE(work.bytes, 4 * web->pageText().size() + kWindowBytes) << "laid out";
        EXPECT_LE(SWHTMLEntities::takeReferenceScanBytes(), c.html.size()) << "read for references";
        EXPECT_LT(SWTest::peakResidentBytes() - peak, 256L << 20);
    }
    web->removeFromSuperview();
}

TEST_F(UIWebViewTest, TheLegalNotesReadAsWrittenTheirTitleOnceAndHeadingsStandOut) {
    web->loadRequest(requestFor("file://" + SWTest::sourceDir() + "/Resources/legal.html"));
    waitForLoad();
    web->layoutIfNeeded();
    const std::string& text = web->pageText();
    EXPECT_EQ(text.find('&'), std::string::npos) << text;
    EXPECT_NE(text.find("copyright \u00A9 Fernhollow"), std::string::npos);
    EXPECT_NE(text.find("provided \u201Cas is\u201D, without"), std::string::npos);

    // The title names the page; what is drawn shows it once, as the first
    // heading.
    EXPECT_EQ(web->pageTitle(), "Legal notes");
    std::string drawn;
    const UILabel* label = nullptr;
    for (const auto& view : web->scrollView()->subviews())
        if (auto* shown = dynamic_cast<const UILabel*>(view.get()); shown && !shown->isHidden()) {
            drawn += shown->text() + "\n";
            label = shown;
        }
    size_t titles = 0;
    for (size_t at = drawn.find("Legal notes"); at != std::string::npos; at = drawn.find("Legal notes", at + 1)) ++titles;
    EXPECT_EQ(titles, 1u) << drawn;

    using Heading = std::pair<int, std::string>;
    std::vector<Heading> headings;
    for (const auto& heading : web->headings()) headings.emplace_back(heading.level, wordsOf(text, heading.range));
    EXPECT_EQ(headings, (std::vector<Heading>{{1, "Legal notes"}, {2, "Licence"}, {2, "No warranty"},
                                             {2, "Limitation of liability"}, {2, "Trademarks"}, {2, "Privacy"}}));

    // Drawn larger and bold: the label's text has the heading's font over
    // each heading, which makes the text taller than in the font of its
    // body alone.
    ASSERT_TRUE(label && label->attributedText());
    for (const auto& heading : web->headings()) {
        SCOPED_TRACE(wordsOf(text, heading.range));
        const UIFont font = UIWebView::headingFont(heading.level);
        EXPECT_TRUE(font.usesBoldFace());
        EXPECT_GT(font.pointSize(), label->font().pointSize());
        bool covered = false;
        for (const auto& run : label->attributedText()->runs())
            covered = covered || (run.range == heading.range && run.attributes.font == font);
        EXPECT_TRUE(covered);
    }
    NSStringDrawing::SWTextStyle plain;
    plain.font = label->font();
    const CGFloat width = label->bounds().size.width;
    EXPECT_GT(label->bounds().size.height, NSStringDrawing::sizeOfText(text, width, plain).height + 6 * 4);
    EXPECT_GT(UIWebView::headingFont(1).pointSize(), UIWebView::headingFont(2).pointSize());
    EXPECT_GT(UIWebView::headingFont(2).pointSize(), UIWebView::headingFont(3).pointSize());
}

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
