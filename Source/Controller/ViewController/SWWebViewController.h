#pragma once
// One web page in a screen of its own, with optional back, forward and
// reload buttons in the toolbar; the more-information screen shows its web
// rows with it. A page that fails to load says so in an alert; while no page
// has loaded yet, acknowledging it also closes the screen, so that the user
// is never left in front of an empty page. The status bar's network
// indicator shows while a page loads.
//
// Made for each page shown. Main thread only.

#include <memory>

#include "View/SWViewController.h"
#include "Foundation/NSURLRequest.h"
#include "UIKit/UIWebView.h"

class SWWebViewController : public SWViewController, public UIWebViewDelegate {
public:
    // Seconds of space between the toolbar's buttons.
    static constexpr CGFloat kBackForwardSpace = 20;
    static constexpr CGFloat kTrailingSpace = 5;

    explicit SWWebViewController(NSURLRequest request, bool showNavigationControls = true);
    ~SWWebViewController() override;

    // Wraps the screen in a new navigation controller and presents that
    // over the controller, sliding up, animated.
    void presentOnViewController(UIViewController& controller);

    const NSURLRequest& currentRequest() const { return currentRequest_; }
    bool showNavigationControls() const { return showNavigationControls_; }
    bool dismissOnError() const { return dismissOnError_; }

    UIWebView& webView();
    const std::shared_ptr<UIBarButtonItem>& closeButton() const { return closeButton_; }
    const std::shared_ptr<UIBarButtonItem>& backButton() const { return backButton_; }
    const std::shared_ptr<UIBarButtonItem>& forwardButton() const { return forwardButton_; }

    // Back and forward enabled as the page history allows.
    void refreshButtons();

    // ---- the view controller's
    void loadView() override;
    void viewDidLoad() override;
    void viewWillDisappear(bool animated) override;
    // Below iOS 6, after a memory warning took the view: the web view and
    // the three bar items go; the next load makes them and loads the
    // current request again.
    void viewDidUnload() override;

    // ---- UIWebViewDelegate
    void webViewDidStartLoad(UIWebView& webView) override;
    void webViewDidFinishLoad(UIWebView& webView) override;
    void didFailLoadWithError(UIWebView& webView, const NSError& error) override;

private:
    void close();
    void setWebView(std::shared_ptr<UIWebView> webView);

    NSURLRequest currentRequest_;
    bool showNavigationControls_;
    bool dismissOnError_ = true;
    std::shared_ptr<UIWebView> webView_;
    std::shared_ptr<UIBarButtonItem> closeButton_;
    std::shared_ptr<UIBarButtonItem> backButton_;
    std::shared_ptr<UIBarButtonItem> forwardButton_;
};
