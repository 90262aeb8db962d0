#pragma once
// Web views: load a page from a "file:" URL (read as root reads outside
// files: SWFileRead) or from "https:" (SWURLLoader, on a global queue) and
// show its text: paragraphs apart, its character references decoded
// (SWHTMLEntities), headings (h1 to h3) larger and bold, its links in the
// tint where they stand in the text, followed when their words are tapped.
// There is no script and no layout of the page: what a user reads is its
// text; its title names the page but is not drawn, as on the device. The
// delegate may refuse a navigation and hears when a load starts, finishes
// or fails; a load that a newer one replaces fails as cancelled.
//
// A page from the network can never open a "file:" URL: its links (and
// its redirects, which the loader keeps to HTTPS) fail with
// NSURLErrorNoPermissionsToReadFile instead. The application's own
// requests may load files.
//
// The delegate is not owned: its owner clears it before going away. Main
// thread only.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Foundation/NSError.h"
#include "Foundation/NSRange.h"
#include "Foundation/NSURLRequest.h"
#include "UIKit/NSAttributedString.h"
#include "UIKit/UILabel.h"
#include "UIKit/UIScrollView.h"

class UIWebView;

enum UIWebViewNavigationType : int {
    UIWebViewNavigationTypeLinkClicked = 0,
    UIWebViewNavigationTypeFormSubmitted = 1,
    UIWebViewNavigationTypeBackForward = 2,
    UIWebViewNavigationTypeReload = 3,
    UIWebViewNavigationTypeFormResubmitted = 4,
    UIWebViewNavigationTypeOther = 5,
};

class UIWebViewDelegate {
public:
    virtual ~UIWebViewDelegate() = default;
    virtual bool shouldStartLoadWithRequest(UIWebView& webView, const NSURLRequest& request,
                                            UIWebViewNavigationType navigationType) {
        return true;
    }
    virtual void webViewDidStartLoad(UIWebView& webView) {}
    virtual void webViewDidFinishLoad(UIWebView& webView) {}
    virtual void didFailLoadWithError(UIWebView& webView, const NSError& error) {}
};

class UIWebView : public UIView {
public:
    struct Link {
        std::string text;
        std::string URL;  // resolved against the page's
        NSRange range;    // its words in pageText (UTF-16 units)
    };
    // A heading the page draws larger and bold (h1 to h3).
    struct Heading {
        int level;
        NSRange range;  // its words in pageText (UTF-16 units)
    };

    explicit UIWebView(CGRect frame = CGRectZero);
    ~UIWebView() override;

    UIWebViewDelegate* delegate() const { return delegate_; }
    void setDelegate(UIWebViewDelegate* delegate) { delegate_ = delegate; }
    UIScrollView* scrollView() const { return scrollView_.get(); }
    bool scalesPageToFit() const { return scalesPageToFit_; }
    void setScalesPageToFit(bool value) { scalesPageToFit_ = value; }

    void loadRequest(const NSURLRequest& request);
    // Shows the markup; links resolve against the base URL, which also
    // counts as where the page came from.
    void loadHTMLString(const std::string& html, std::optional<NSURL> baseURL);
    // The request of the page shown (or loading).
    const std::optional<NSURLRequest>& request() const { return current_; }
    bool isLoading() const { return loading_; }
    bool canGoBack() const { return !back_.empty(); }
    bool canGoForward() const { return !forward_.empty(); }
    void goBack();
    void goForward();
    void reload();
    void stopLoading();

    // The page's title (what its "title" element names; not drawn) and
    // what the page shows.
    const std::string& pageTitle() const { return title_; }
    const std::string& pageText() const { return text_; }
    const std::vector<Link>& links() const { return links_; }
    const std::vector<Heading>& headings() const { return headings_; }
    // The font of a heading of that level.
    static UIFont headingFont(int level);
    // A tap on a link of the page.
    void followLink(size_t index);

    void layoutSubviews() override;

private:
    void navigate(const NSURLRequest& request, UIWebViewNavigationType type, bool fromPage);
    void show(const std::string& body, const std::string& mimeType, const std::string& pageURL);
    void fail(const NSError& error);
    bool pageIsRemote() const;
    NSAttributedString attributedText() const;

    UIWebViewDelegate* delegate_ = nullptr;
    std::shared_ptr<UIScrollView> scrollView_;
    std::shared_ptr<UILabel> textLabel_;
    std::optional<size_t> linkAtPoint(CGPoint pointInText) const;
    UIActionToken linkTap_;
    bool scalesPageToFit_ = false;
    std::optional<NSURLRequest> current_;
    std::string pageURL_;  // where the shown page came from (after redirects)
    std::vector<NSURLRequest> back_;
    std::vector<NSURLRequest> forward_;
    bool loading_ = false;
    unsigned long generation_ = 0;
    std::string title_;
    std::string text_;
    std::vector<Link> links_;
    std::vector<Heading> headings_;
};
