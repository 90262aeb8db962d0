#include "Controller/ViewController/SWWebViewController.h"

#include "Categories/UIViewController+SWModal.h"
#include "Controller/ViewController/SWNavigationController.h"
#include "Foundation/NSFoundationVersion.h"
#include "Foundation/SWURLLoader.h"
#include "Services/SWLocalizationManager.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UIScreen.h"
#include "View/Alerts/SWAlertController+SWPresets.h"

SWWebViewController::SWWebViewController(NSURLRequest request, bool showNavigationControls)
    : currentRequest_(std::move(request)), showNavigationControls_(showNavigationControls) {
    setHidesBottomBarWhenPushed(true);
}

SWWebViewController::~SWWebViewController() { setWebView(nullptr); }

void SWWebViewController::setWebView(std::shared_ptr<UIWebView> webView) {
    // A web view let go of stops loading and stops calling this controller.
    if (webView_) {
        webView_->setDelegate(nullptr);
        webView_->stopLoading();
    }
    webView_ = std::move(webView);
}

void SWWebViewController::presentOnViewController(UIViewController& controller) {
    auto navigation = std::make_shared<SWNavigationController>(sharedController());
    navigation->setModalTransitionStyle(UIModalTransitionStyleCoverVertical);
    UIViewControllerSWModal::SWPresentViewController(controller, navigation, true);
}

UIWebView& SWWebViewController::webView() {
    if (!webView_) {
        webView_ = std::make_shared<UIWebView>(UIScreen::mainScreen().bounds());
        webView_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
        webView_->setBackgroundColor(UIColor::whiteColor());
        webView_->setDelegate(this);
        webView_->setScalesPageToFit(true);
        webView_->scrollView()->setDecelerationRate(UIScrollViewDecelerationRateNormal);
    }
    return *webView_;
}

void SWWebViewController::loadView() {
    webView();
    setView(webView_);
    auto weak = std::weak_ptr<SWWebViewController>(
        std::static_pointer_cast<SWWebViewController>(sharedController()));
    closeButton_ = std::make_shared<UIBarButtonItem>(UIBarButtonSystemItemStop, [weak](UIBarButtonItem&) {
        auto self = weak.lock();
        if (!self) return;
        if (UIViewController* navigation = self->navigationController()) {
            UIViewControllerSWModal::SWDismissViewController(*navigation);
        }
    });
    navigationItem().setLeftBarButtonItem(closeButton_);
}

void SWWebViewController::viewDidLoad() {
    SWViewController::viewDidLoad();
    webView().loadRequest(currentRequest_);
    if (!showNavigationControls_) return;

    std::weak_ptr<UIWebView> web = webView_;
    backButton_ = std::make_shared<UIBarButtonItem>(SWBarButtonSystemItemPrevious, [web](UIBarButtonItem&) {
        if (auto view = web.lock()) view->goBack();
    });
    backButton_->setEnabled(false);
    auto backSpace = std::make_shared<UIBarButtonItem>(UIBarButtonSystemItemFixedSpace);
    backSpace->setWidth(kBackForwardSpace);
    forwardButton_ = std::make_shared<UIBarButtonItem>(SWBarButtonSystemItemNext, [web](UIBarButtonItem&) {
        if (auto view = web.lock()) view->goForward();
    });
    forwardButton_->setEnabled(false);
    auto flexible = std::make_shared<UIBarButtonItem>(UIBarButtonSystemItemFlexibleSpace);
    auto reload = std::make_shared<UIBarButtonItem>(UIBarButtonSystemItemRefresh, [web](UIBarButtonItem&) {
        if (auto view = web.lock()) view->reload();
    });
    auto trailing = std::make_shared<UIBarButtonItem>(UIBarButtonSystemItemFixedSpace);
    trailing->setWidth(kTrailingSpace);
    setToolbarItems({backButton_, backSpace, forwardButton_, flexible, reload, trailing});
    if (UINavigationController* navigation = navigationController()) {
        navigation->setToolbarHidden(false);
        if (NSFoundationVersionNumber() < kSWFoundationVersion_iOS_7_0) navigation->toolbar()->setBarStyle(UIBarStyleBlack);
    }
}

void SWWebViewController::viewDidUnload() {
    backButton_.reset();
    closeButton_.reset();
    forwardButton_.reset();
    setWebView(nullptr);
    SWViewController::viewDidUnload();
}

void SWWebViewController::viewWillDisappear(bool animated) {
    SWViewController::viewWillDisappear(animated);
    UIApplication::sharedApplication().setNetworkActivityIndicatorVisible(false);
    if (UINavigationController* navigation = navigationController()) navigation->setToolbarHidden(true, true);
}

void SWWebViewController::refreshButtons() {
    if (!showNavigationControls_ || !webView_) return;
    if (backButton_) backButton_->setEnabled(webView_->canGoBack());
    if (forwardButton_) forwardButton_->setEnabled(webView_->canGoForward());
}

void SWWebViewController::webViewDidStartLoad(UIWebView&) {
    UIApplication::sharedApplication().setNetworkActivityIndicatorVisible(true);
}

void SWWebViewController::webViewDidFinishLoad(UIWebView&) {
    UIApplication::sharedApplication().setNetworkActivityIndicatorVisible(false);
    dismissOnError_ = false;
    refreshButtons();
}

void SWWebViewController::didFailLoadWithError(UIWebView&, const NSError& error) {
    UIApplication::sharedApplication().setNetworkActivityIndicatorVisible(false);
    // A load that a newer one replaced is no failure.
    if (error.code() == NSURLErrorCancelled) return;
    auto weak = std::weak_ptr<SWWebViewController>(
        std::static_pointer_cast<SWWebViewController>(sharedController()));
    auto alert = SWAlertControllerSWPresets::okAlertWithHandler([weak](SWAlertAction&) {
        auto self = weak.lock();
        if (self && self->dismissOnError_) self->close();
    });
    alert->setMessage(SWLocalizationManager::sharedLocalizationManager()->localizedStringForKey("UNABLETOCONNECT"));
    alert->showInViewController(this);
}

void SWWebViewController::close() {
    UINavigationController* navigation = navigationController();
    if (!navigation || navigation->viewControllers().size() < 2) {
        if (UIViewController* presenting = UIViewControllerSWModal::SWPresentingViewController(*this)) {
            UIViewControllerSWModal::SWDismissViewController(*presenting);
        }
        return;
    }
    navigation->popViewControllerAnimated(true);
}
