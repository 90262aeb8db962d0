#pragma once
// What the alerts before iOS 8 (UIAlertView, UIActionSheet) share: a
// title, buttons by index with a cancel button, showing in a window of
// their own (SWAlertWindow) while keeping themselves alive, and the order
// of their delegate calls: a tapped button is clicked, then the alert will
// go, then, once it has gone, it went.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "UIKit/SWAlertWindow.h"

class SWOlderAlert : public UIView {
public:
    ~SWOlderAlert() override;

    const std::string& title() const { return title_; }
    void setTitle(const std::string& title);
    // Answers the new button's index.
    long addButtonWithTitle(const std::string& title);
    long numberOfButtons() const { return long(buttons_.size()); }
    std::string buttonTitleAtIndex(long index) const;
    long cancelButtonIndex() const { return cancelIndex_; }
    void setCancelButtonIndex(long index);
    bool isVisible() const { return visible_; }
    // Takes the alert away as if the button had been tapped (without the
    // click call); -1 for none.
    void dismissWithClickedButtonIndex(long buttonIndex, bool animated);

protected:
    explicit SWOlderAlert(std::string title) : title_(std::move(title)) {}
    // The content as shown, and the button index at each shown position.
    virtual SWAlertContent content() const = 0;
    virtual std::vector<long> shownOrder() const = 0;
    // The delegate's calls.
    virtual void willPresent() = 0;
    virtual void didPresent() = 0;
    virtual void clicked(long buttonIndex) = 0;
    virtual void willDismiss(long buttonIndex) = 0;
    virtual void didDismiss(long buttonIndex) = 0;

    // Shows the alert (beside the anchor, in window coordinates, on a
    // tablet).
    void present(std::optional<CGRect> anchor, bool animated);
    // Shows what changed, when on screen.
    void refresh();

    std::vector<std::string> buttons_;
    long cancelIndex_ = -1;

private:
    void pressed(size_t position);

    std::string title_;
    std::unique_ptr<SWAlertWindow> alertWindow_;
    std::shared_ptr<SWOlderAlert> keepAlive_;
    bool visible_ = false;
    bool dismissing_ = false;
};
