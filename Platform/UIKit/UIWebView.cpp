/*
 * Turns a request or a string of markup into readable text in a label inside a scroll view.
 * navigate asks the delegate, applies the rule that a remote page may not open a file, updates the
 * back and forward stacks and starts the load: files are read on the main queue, "https:" is
 * loaded on a global queue, and anything else fails. Each load captures the current generation_;
 * stopLoading, loadHTMLString, a newer navigate and the destructor all bump it, so a result
 * arriving afterwards is dropped. show runs readHTML, converts link and heading byte ranges to
 * UTF-16 units and builds the attributed text; a tap is mapped back through those ranges to
 * followLink.
 */
#include "UIKit/UIWebView.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "Dispatch/Dispatch.h"
#include "Foundation/NSString.h"
#include "Foundation/SWFileRead.h"
#include "Foundation/SWURLLoader.h"
#include "UIKit/NSAttributedString.h"
#include "UIKit/NSStringDrawing.h"
#include "UIKit/SWHTMLEntities.h"
#include "UIKit/UITapGestureRecognizer.h"

namespace {

// Inset on every side of the label; layoutSubviews adds it twice to the content height.
constexpr CGFloat kMargin = 12;
constexpr CGFloat kTextFontSize = 15;
// What a page shows at most; the rest of a longer text is cut.
constexpr size_t kMaximumShownText = 100 * 1024;

// Goes through unsigned char so that bytes above 0x7F are not passed to tolower as negative
// values; the length never changes, so indices into the result match the input.
std::string lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string schemeOf(const std::string& url) {
    size_t colon = url.find(':');
    if (colon == std::string::npos || colon == 0) return {};
    for (size_t i = 0; i < colon; ++i) {
        char c = url[i];
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return {};
    }
    return lower(url.substr(0, colon));
}

// A link's target against the page's URL: absolute, from the host's root,
// or beside the page.
std::string resolve(const std::string& href, const std::string& base) {
    // Anything with its own scheme is already absolute.
    if (!schemeOf(href).empty()) return href;
    std::string scheme = schemeOf(base);
    // With a schemeless base nothing can be resolved, so the href is returned unchanged.
    if (scheme.empty()) return href;
    if (href.rfind("//", 0) == 0) return scheme + ":" + href;
    size_t authorityEnd = base.find('/', scheme.size() + 3);
    std::string root = base.substr(0, authorityEnd == std::string::npos ? base.size() : authorityEnd);
    if (!href.empty() && href[0] == '/') return root + href;
    // The query and fragment are dropped before the last path segment is replaced.
    std::string page = base.substr(0, base.find_first_of("?#"));
    if (!href.empty() && href[0] == '#') return page + href;
    size_t slash = page.rfind('/');
    if (slash == std::string::npos || slash < scheme.size() + 3) return root + "/" + href;
    return page.substr(0, slash + 1) + href;
}

// The value of one attribute in a tag's text, or nullopt.
std::optional<std::string> attribute(const std::string& tag, const std::string& name) {
    // The search runs on a lowered copy, so names match in any case; name must itself be
    // lowercase, as the only caller's "href" is.
    std::string lowered = lower(tag);
    size_t at = 0;
    while ((at = lowered.find(name, at)) != std::string::npos) {
        // A match counts only after whitespace, so "data-href" or text at the tag's start is
        // skipped.
        bool start = at > 0 && std::isspace(static_cast<unsigned char>(lowered[at - 1]));
        size_t i = at + name.size();
        while (i < tag.size() && std::isspace(static_cast<unsigned char>(tag[i]))) ++i;
        // A name without "=" after it (a bare attribute, or the name inside another word) is
        // passed over and the search continues after it.
        if (!start || i >= tag.size() || tag[i] != '=') {
            at += name.size();
            continue;
        }
        ++i;
        while (i < tag.size() && std::isspace(static_cast<unsigned char>(tag[i]))) ++i;
        // "href=" with nothing after it gives an empty value rather than nullopt.
        if (i >= tag.size()) return std::string();
        if (tag[i] == '"' || tag[i] == '\'') {
            // A quoted value runs to the same quote character; an unclosed quote takes the rest of
            // the tag.
            size_t end = tag.find(tag[i], i + 1);
            return SWHTMLEntities::decode(tag.substr(i + 1, end == std::string::npos ? std::string::npos : end - i - 1));
        }
        // An unquoted value ends at whitespace or '>'.
        size_t end = tag.find_first_of(" \t\n\r>", i);
        return SWHTMLEntities::decode(tag.substr(i, end == std::string::npos ? std::string::npos : end - i));
    }
    return std::nullopt;
}

// Links and headings hold byte ranges into text until show converts them.
struct Page {
    std::string title;
    std::string text;
    std::vector<UIWebView::Link> links;
    std::vector<UIWebView::Heading> headings;  // ranges in bytes until shown
};

// The level of a heading the page draws larger (h1 to h3), or 0.
int headingLevel(const std::string& name) {
    // Only lowercase names match, which readHTML's lowered names are; h4 to h6 still start
    // paragraphs but get level 0.
    if (name.size() != 2 || name[0] != 'h' || name[1] < '1' || name[1] > '3') return 0;
    return name[1] - '0';
}

// The reading of a page: its title, its text with lines where blocks end,
// and its links; scripts and styles are skipped.
Page readHTML(const std::string& html, const std::string& base) {
    Page page;
    // out points at the body text or, inside a title element, at the title, so text runs land in
    // the right one.
    std::string* out = &page.text;
    std::string linkText;
    std::optional<std::string> linkHref;
    // Whitespace is held as pending and written as a single space only before the next visible
    // character, never at a line's start.
    bool space = false;
    size_t linkStart = 0;  // where the open link's text starts in the page's text
    std::optional<UIWebView::Heading> heading;  // the open one, from where its text starts
    // Trailing spaces are trimmed, and at most one newline is added, so nested block tags never
    // stack empty lines.
    auto newline = [&] {
        while (!out->empty() && out->back() == ' ') out->pop_back();
        if (!out->empty() && out->back() != '\n') *out += '\n';
        space = false;
    };
    // A paragraph ends in a blank line, as the page shows it.
    auto paragraph = [&] {
        newline();
        // Two block tags in a row still leave just one blank line, and none at the very start.
        if (!out->empty() && !out->ends_with("\n\n")) *out += '\n';
    };
    auto closeHeading = [&] {
        if (!heading) return;
        // A heading's end is measured in the body text, with trailing whitespace excluded; one
        // left empty is dropped.
        size_t end = page.text.size();
        while (end > heading->range.location && std::isspace(static_cast<unsigned char>(page.text[end - 1]))) --end;
        heading->range.length = end - std::min(end, heading->range.location);
        if (heading->range.length > 0) page.headings.push_back(*heading);
        heading.reset();
    };
    for (size_t i = 0; i < html.size();) {
        if (html[i] == '<') {
            // An unclosed comment swallows the rest of the markup.
            if (html.compare(i, 4, "<!--") == 0) {
                size_t end = html.find("-->", i + 4);
                i = end == std::string::npos ? html.size() : end + 3;
                continue;
            }
            size_t end = html.find('>', i);
            // A '<' with no '>' after it ends the reading; the remainder is not shown.
            if (end == std::string::npos) break;
            std::string tag = html.substr(i + 1, end - i - 1);
            i = end + 1;
            bool closing = !tag.empty() && tag[0] == '/';
            // The name runs from after an optional '/' to whitespace or '/': "<br/>" gives "br",
            // "</P class>" gives "p". With neither present, find gives npos and substr takes the
            // whole tag.
            std::string name = lower(tag.substr(closing ? 1 : 0, tag.find_first_of(" \t\n\r/", closing ? 1 : 0) - (closing ? 1 : 0)));
            if (!closing && (name == "script" || name == "style")) {
                // Its end, found without copying the rest of the page.
                std::string closeTag = "</" + name;
                // Each page byte is lowered before it is compared against the lowercase close tag;
                // with no close tag, i reaches the end and the rest of the page is skipped.
                auto at = std::search(html.begin() + i, html.end(), closeTag.begin(), closeTag.end(), [](char a, char b) {
                    return std::tolower(static_cast<unsigned char>(a)) == b;
                });
                i = static_cast<size_t>(at - html.begin());
                continue;
            }
            // An opening title tag redirects text into the title and a closing one restores the
            // body.
            if (name == "title") {
                out = closing ? &page.text : &page.title;
                continue;
            }
            if (name == "a") {
                if (!closing) {
                    // An anchor without href leaves linkHref empty, so neither its words nor its
                    // closing tag make a link; a second open anchor replaces the first one's href.
                    linkHref = attribute(tag, "href");
                    linkText.clear();
                    // Emitting the pending space here keeps it out of the link's range: in "see
                    // <a>x</a>" the range starts at "x".
                    linkStart = page.text.size();
                    // The separating space belongs before the link.
                    if (space && out == &page.text && !out->empty() && out->back() != '\n') {
                        *out += ' ';
                        space = false;
                        linkStart = page.text.size();
                    }
                } else if (linkHref) {
                    std::string text = linkText;
                    while (!text.empty() && text.back() == ' ') text.pop_back();
                    // A link without words is labelled by its raw href.
                    UIWebView::Link link{text.empty() ? *linkHref : text, resolve(*linkHref, base), {}};
                    // Where its words are in the text (none for a link of
                    // no text: it keeps its place by an empty range).
                    size_t end = page.text.size();
                    while (end > linkStart && page.text[end - 1] == ' ') --end;
                    link.range = NSMakeRange(linkStart, end - std::min(end, linkStart));  // bytes until shown
                    page.links.push_back(std::move(link));
                    linkHref.reset();
                }
                continue;
            }
            // Block tags act on opening and closing alike; any tag in neither list (span, b, img)
            // is ignored.
            static const char* paragraphs[] = {"p", "ul", "ol", "table", "h1", "h2", "h3", "h4", "h5", "h6", "pre", "blockquote"};
            static const char* lines[] = {"br", "div", "li", "tr", "section", "article", "header", "footer"};
            if (std::find(std::begin(paragraphs), std::end(paragraphs), name) != std::end(paragraphs)) {
                // A heading ends where the next block starts, closed or not.
                closeHeading();
                paragraph();
                // A heading opens only on an opening h1 to h3 tag written into the body, at the
                // current end of the text.
                if (const int level = headingLevel(name); level && !closing && out == &page.text)
                    heading = UIWebView::Heading{level, NSMakeRange(page.text.size(), 0)};
            } else if (std::find(std::begin(lines), std::end(lines), name) != std::end(lines)) {
                newline();
            }
            continue;
        }
        size_t end = html.find('<', i);
        // Character references are decoded before whitespace is collapsed.
        std::string chunk = SWHTMLEntities::decode(html.substr(i, end == std::string::npos ? std::string::npos : end - i));
        i = end == std::string::npos ? html.size() : end;
        for (char c : chunk) {
            if (std::isspace(static_cast<unsigned char>(c))) {
                space = true;
                continue;
            }
            if (space && !out->empty() && out->back() != '\n') *out += ' ';
            // The link's own text gets a space only between its words, never a leading one.
            if (space && linkHref && !linkText.empty()) linkText += ' ';
            space = false;
            *out += c;
            if (linkHref) linkText += c;
        }
    }
    // A heading still open at the end of the markup is closed here, before trailing newlines and
    // spaces are trimmed.
    closeHeading();
    while (!page.text.empty() && (page.text.back() == '\n' || page.text.back() == ' ')) page.text.pop_back();
    return page;
}

bool looksLikeHTML(const std::string& body, const std::string& mimeType, const std::string& url) {
    // A given MIME type decides alone; file loads pass an empty one, so the path's extension and
    // then the first 256 bytes are checked.
    if (!mimeType.empty()) return mimeType == "text/html" || mimeType == "application/xhtml+xml";
    std::string path = lower(url.substr(0, url.find_first_of("?#")));
    if (path.ends_with(".html") || path.ends_with(".htm")) return true;
    std::string head = lower(body.substr(0, 256));
    return head.find("<html") != std::string::npos || head.find("<!doctype html") != std::string::npos;
}

// Text that is not UTF-8 shows as replacement characters, byte by byte.
std::string shownText(std::string text) {
    // Cut to 100 KiB, continuation bytes (10xxxxxx) are popped, then a lead byte, so no partial
    // sequence stays. Example: a cut after two bytes of a three-byte character pops one
    // continuation byte and then its lead byte.
    if (text.size() > kMaximumShownText) {
        text.resize(kMaximumShownText);
        while (!text.empty() && (static_cast<unsigned char>(text.back()) & 0xC0) == 0x80) text.pop_back();
        if (!text.empty() && static_cast<unsigned char>(text.back()) >= 0xC0) text.pop_back();
        text += "…";
    }
    if (NSString::isValidUTF8(text)) return text;
    std::string out;
    // Each non-ASCII byte becomes the 3-byte U+FFFD, so byte offsets no longer match the source,
    // which is why show empties ranges in that case.
    for (unsigned char c : text) out += c < 0x80 ? std::string(1, char(c)) : std::string("\xEF\xBF\xBD");
    return out;
}

}  // namespace

UIWebView::UIWebView(CGRect frame) : UIView(frame) {
    setBackgroundColor(UIColor::whiteColor());
    // The scroll view fills the web view and resizes with it; the label inside gets its frame in
    // layoutSubviews.
    scrollView_ = std::make_shared<UIScrollView>(bounds());
    scrollView_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    addSubview(scrollView_);
    textLabel_ = std::make_shared<UILabel>();
    textLabel_->setFont(UIFont::systemFontOfSize(kTextFontSize));
    textLabel_->setNumberOfLines(0);
    textLabel_->setLineBreakMode(NSLineBreakByWordWrapping);
    scrollView_->addSubview(textLabel_);
    // A tap on a link's words follows it.
    textLabel_->setUserInteractionEnabled(true);
    auto tap = std::make_shared<UITapGestureRecognizer>();
    UIWebView* self = this;
    linkTap_ = tap->addTarget([self](UIGestureRecognizer& recognizer) {
        if (recognizer.state() != UIGestureRecognizerStateRecognized) return;
        // The point is taken in the label's coordinates, which linkAtPoint expects.
        if (auto index = self->linkAtPoint(recognizer.locationInView(self->textLabel_.get()))) self->followLink(*index);
    });
    textLabel_->addGestureRecognizer(tap);
}

// Bumping the generation makes any result still pending fail its comparison in deliver.
UIWebView::~UIWebView() { ++generation_; }

// Any shown page with a non-"file" scheme counts as remote, including a loadHTMLString base URL;
// an empty page URL does not.
bool UIWebView::pageIsRemote() const { return !pageURL_.empty() && schemeOf(pageURL_) != "file"; }

// The application's own request passes fromPage false, so it may load a file.
void UIWebView::loadRequest(const NSURLRequest& request) { navigate(request, UIWebViewNavigationTypeOther, false); }

void UIWebView::loadHTMLString(const std::string& html, std::optional<NSURL> baseURL) {
    // A pending load is dropped without a cancellation callback, and the history stacks stay as
    // they were.
    ++generation_;
    loading_ = false;
    NSURLRequest request;
    request.URL = baseURL;
    current_ = request;
    show(html, "text/html", baseURL ? baseURL->absoluteString() : std::string());
}

void UIWebView::followLink(size_t index) {
    if (index >= links_.size()) return;
    NSURLRequest request;
    request.URL = NSURL::URLWithString(links_[index].URL);
    // fromPage true subjects the link to the file rule in navigate.
    navigate(request, UIWebViewNavigationTypeLinkClicked, true);
}

void UIWebView::goBack() {
    if (back_.empty()) return;
    NSURLRequest request = back_.back();
    back_.pop_back();
    // The page being left moves to the forward stack before navigate runs; BackForward navigations
    // do not push onto back_ there.
    if (current_) forward_.push_back(*current_);
    navigate(request, UIWebViewNavigationTypeBackForward, false);
}

void UIWebView::goForward() {
    if (forward_.empty()) return;
    NSURLRequest request = forward_.back();
    forward_.pop_back();
    if (current_) back_.push_back(*current_);
    navigate(request, UIWebViewNavigationTypeBackForward, false);
}

void UIWebView::reload() {
    // Reload leaves both history stacks untouched.
    if (current_ && current_->URL) navigate(*current_, UIWebViewNavigationTypeReload, false);
}

void UIWebView::stopLoading() {
    if (!loading_) return;
    // The result still in flight will be dropped; the delegate is not told.
    ++generation_;
    loading_ = false;
}

// Starts a load: asked of the delegate first; a page from the network may
// not open a file. The result arrives on the main queue; a newer load
// makes an older one's result go unseen.
void UIWebView::navigate(const NSURLRequest& request, UIWebViewNavigationType type, bool fromPage) {
    // Taken first, as the result callbacks hold only a weak pointer to this view.
    auto self = std::static_pointer_cast<UIWebView>(sharedView());
    std::string url = request.URL ? request.URL->absoluteString() : std::string();
    // Fails synchronously; the failing URL string is empty.
    if (!request.URL) {
        fail(NSError(NSURLErrorDomain, NSURLErrorBadURL, {{"NSErrorFailingURLStringKey", url}}));
        return;
    }
    // A refusal changes nothing and produces no further callback.
    if (delegate_ && !delegate_->shouldStartLoadWithRequest(*this, request, type)) return;
    std::string scheme = schemeOf(url);
    // pageIsRemote looks at the page currently shown, not the request being loaded.
    if (scheme == "file" && fromPage && pageIsRemote()) {
        fail(NSError(NSURLErrorDomain, NSURLErrorNoPermissionsToReadFile,
                     {{"NSLocalizedDescription", "A page from the network cannot open a file."},
                      {"NSErrorFailingURLStringKey", url}}));
        return;
    }
    // The load being replaced is reported as cancelled under its own URL, before current_ changes.
    if (loading_ && delegate_)
        delegate_->didFailLoadWithError(*this, NSError(NSURLErrorDomain, NSURLErrorCancelled,
                                                       {{"NSErrorFailingURLStringKey", current_ && current_->URL
                                                                                           ? current_->URL->absoluteString()
                                                                                           : std::string()}}));
    // A link always enters history; a plain load does so only when a page with a URL was shown, so
    // a first load, or one after loadHTMLString without a base URL, leaves back_ empty.
    if (type == UIWebViewNavigationTypeLinkClicked || (type == UIWebViewNavigationTypeOther && current_ && current_->URL)) {
        if (current_) back_.push_back(*current_);
        forward_.clear();
    }
    current_ = request;
    unsigned long generation = ++generation_;
    loading_ = true;
    if (delegate_) delegate_->webViewDidStartLoad(*this);
    std::weak_ptr<UIView> weak = self;
    auto deliver = [weak, generation](std::optional<SWURLResponse> response, std::optional<NSError> error) {
        auto view = std::static_pointer_cast<UIWebView>(weak.lock());
        // A destroyed view, or one whose generation moved on, drops the result silently.
        if (!view || view->generation_ != generation) return;
        view->loading_ = false;
        if (!response) {
            // A missing response without an error is reported as unavailable.
            view->fail(error.value_or(NSError(NSURLErrorDomain, NSURLErrorResourceUnavailable)));
            return;
        }
        // The response's URL, after any redirects, becomes pageURL_ and the base for links.
        view->show(response->body, response->mimeType, response->URL);
        if (view->delegate_) view->delegate_->webViewDidFinishLoad(*view);
    };
    if (scheme == "file") {
        // Read as outside files are read: no blocking open, regular files
        // only, within the page limit.
        std::string path = request.URL->path().value_or("");
        // Even a file result arrives after navigate returns, as network results do.
        dispatch_async(dispatch_get_main_queue(), [deliver, path, url] {
            auto body = SWReadRegularFile(path, SWURLLoader::kMaximumPageBytes);
            if (!body) {
                deliver(std::nullopt, NSError(NSURLErrorDomain, NSURLErrorFileDoesNotExist,
                                              {{"NSErrorFailingURLStringKey", url}}));
                return;
            }
            // An empty MIME type makes looksLikeHTML decide from the extension or the content.
            deliver(SWURLResponse{200, url, "", std::move(*body)}, std::nullopt);
        });
        return;
    }
    // Every other scheme, "http" included, fails as unsupported, also asynchronously.
    if (scheme != "https") {
        dispatch_async(dispatch_get_main_queue(), [deliver, url] {
            deliver(std::nullopt, NSError(NSURLErrorDomain, NSURLErrorUnsupportedURL, {{"NSErrorFailingURLStringKey", url}}));
        });
        return;
    }
    dispatch_async(dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0), [deliver, request] {
        std::optional<NSError> error;
        auto response = SWURLLoader::load(request, &error);
        dispatch_async(dispatch_get_main_queue(), [deliver, response = std::move(response), error]() mutable {
            deliver(std::move(response), error);
        });
    });
}

void UIWebView::fail(const NSError& error) {
    loading_ = false;
    if (delegate_) delegate_->didFailLoadWithError(*this, error);
}

void UIWebView::show(const std::string& body, const std::string& mimeType, const std::string& pageURL) {
    pageURL_ = pageURL;
    if (looksLikeHTML(body, mimeType, pageURL)) {
        Page page = readHTML(body, pageURL);
        title_ = shownText(page.title);
        text_ = shownText(page.text);
        links_ = std::move(page.links);
        headings_ = std::move(page.headings);
        // Byte ranges become positions in the text shown, in one pass over
        // it (a page may have many links): cut where the text was cut, and
        // none where bytes that are not UTF-8 were replaced (the offsets
        // moved).
        const bool sameBytes = NSString::isValidUTF8(page.text);
        // Endpoints past the cut are clamped to it.
        const size_t shownBytes = std::min(page.text.size(), kMaximumShownText);
        std::vector<NSRange*> ranges;
        ranges.reserve(links_.size() + headings_.size());
        for (auto& link : links_) ranges.push_back(&link.range);
        for (auto& heading : headings_) ranges.push_back(&heading.range);
        std::vector<size_t> offsets;
        offsets.reserve(ranges.size() * 2);
        // All endpoints are collected, sorted and deduplicated, so a single walk of the characters
        // can assign each one its UTF-16 position.
        for (const NSRange* range : ranges) {
            offsets.push_back(std::min<size_t>(range->location, shownBytes));
            offsets.push_back(std::min<size_t>(range->location + range->length, shownBytes));
        }
        std::sort(offsets.begin(), offsets.end());
        offsets.erase(std::unique(offsets.begin(), offsets.end()), offsets.end());
        std::vector<size_t> units(offsets.size(), 0);
        size_t next = 0, unit = 0;
        NSString::enumerateCharacters(std::string_view(text_).substr(0, shownBytes), [&](size_t start, size_t, int32_t c) {
            while (next < offsets.size() && offsets[next] <= start) units[next++] = unit;
            // Characters above U+FFFF take two units, a surrogate pair.
            unit += c > 0xFFFF ? 2 : 1;
            return next < offsets.size();
        });
        while (next < offsets.size()) units[next++] = unit;
        auto unitOf = [&](size_t offset) {
            // Every looked-up offset was inserted above, so lower_bound lands on it exactly.
            return units[static_cast<size_t>(std::lower_bound(offsets.begin(), offsets.end(), offset) - offsets.begin())];
        };
        for (NSRange* range : ranges) {
            const size_t from = unitOf(std::min<size_t>(range->location, shownBytes));
            const size_t to = unitOf(std::min<size_t>(range->location + range->length, shownBytes));
            *range = sameBytes ? NSMakeRange(from, to - from) : NSMakeRange(0, 0);
        }
        // Link texts are cleaned only now, because their ranges were measured in the raw text.
        for (auto& link : links_) link.text = shownText(link.text);
    } else {
        title_.clear();
        text_ = shownText(body);
        links_.clear();
        headings_.clear();
    }
    // The title names the page (the document's title); only the body is
    // drawn. Headings stand out larger and bold, links in the tint, each
    // where the page has it.
    textLabel_->setAttributedText(attributedText());
    // Back to the top, allowing for the content inset.
    scrollView_->setContentOffset({0, -scrollView_->contentInset().top});
    setNeedsLayout();
}

UIFont UIWebView::headingFont(int level) {
    // The browser's own sizes for h1, h2 and h3: 2, 1.5 and 1.17 times
    // the text's, in the page font's bold face.
    static constexpr CGFloat kScale[] = {2, 1.5, 1.17};
    // Level is clamped to 1 to 3: 15 times 2, 1.5 and 1.17 rounds to 30, 23 and 18 points.
    return UIFont::fontWithName("Helvetica-Bold", std::round(kTextFontSize * kScale[std::clamp(level, 1, 3) - 1]));
}

NSAttributedString UIWebView::attributedText() const {
    NSAttributedString attributed(text_);
    for (const auto& heading : headings_)
        if (heading.range.length > 0) attributed.addAttributes({headingFont(heading.level), std::nullopt}, heading.range);
    for (const auto& link : links_)
        if (link.range.length > 0) attributed.addAttributes({std::nullopt, tintColor()}, link.range);
    return attributed;
}

// The link whose words lie under a point of the text.
std::optional<size_t> UIWebView::linkAtPoint(CGPoint point) const {
    if (text_.empty()) return std::nullopt;
    NSStringDrawing::SWTextStyle style;
    style.font = textLabel_->font();
    style.lineBreakMode = NSLineBreakByWordWrapping;
    const NSAttributedString attributed = attributedText();
    // The runs carry heading fonts, so hit-testing measures lines as they are drawn.
    for (const auto& run : attributed.runs()) style.runs.push_back({run.range, run.attributes.font, std::nullopt});
    // The label centres the text in its height, which is the text's own.
    CGRect area = textLabel_->textRectForBounds(textLabel_->bounds(), 0);
    const NSRange character = NSStringDrawing::characterRangeAtPoint(
        text_, area.size.width, style, {point.x - area.origin.x, point.y - area.origin.y});
    if (character.length == 0) return std::nullopt;
    for (size_t i = 0; i < links_.size(); ++i) {
        const NSRange r = links_[i].range;
        // The first link containing the character wins; empty ranges never match.
        if (character.location >= r.location && character.location < r.location + r.length) return i;
    }
    return std::nullopt;
}

// The text with its headings and links.
void UIWebView::layoutSubviews() {
    // The width is floored at zero; 1e6 leaves the height practically unbounded, and empty text
    // gets zero height.
    CGFloat width = std::max(0.0, bounds().size.width - 2 * kMargin);
    CGFloat h = text_.empty() ? 0 : std::ceil(textLabel_->sizeThatFits({width, 1e6}).height);
    textLabel_->setFrame(CGRectMake(kMargin, kMargin, width, h));
    scrollView_->setContentSize({bounds().size.width, kMargin + h + kMargin});
}
