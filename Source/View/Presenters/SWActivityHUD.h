#pragma once
// The activity HUD: a rounded dark square in the middle of a full-screen
// presenter, with an activity ring that spins while the work runs and ends
// with a check mark or a cross, visible for 0.75 s before the fade-out.
// Screens make one per task, present it, and call dismissWithSuccess when
// the work ends; device actions present one and never dismiss it.

#include <memory>

#include "View/Presenters/SWFullScreenPresenter.h"
#include "View/Progress/SWCircularActivityView.h"

class SWActivityHUD : public SWFullScreenPresenter {
public:
    SWActivityHUD(bool lightStyle, UIWindow* window);
    explicit SWActivityHUD(bool lightStyle) : SWActivityHUD(lightStyle, nullptr) {}
    SWActivityHUD() : SWActivityHUD(true, nullptr) {}

    // Over the top window, light when the presenters' scheme asks for the
    // light style (1) for tools, switches and device actions, or for the
    // cleanup screen.
    static std::shared_ptr<SWActivityHUD> hudWithGeneralStyle();
    static std::shared_ptr<SWActivityHUD> hudWithCleanupStyle();

    // The square (100 points, 150 on a tablet) and the ring in it; made on
    // first use.
    const std::shared_ptr<UIView>& hud();
    const std::shared_ptr<SWCircularActivityView>& activityView();

    // The result shown when the HUD goes (YES until set).
    bool success() const { return success_; }
    void setSuccess(bool success) { success_ = success; }
    void dismissWithSuccess(bool success);

    void willPresent() override;
    void willDismiss() override;

private:
    std::shared_ptr<UIView> hud_;
    std::shared_ptr<SWCircularActivityView> activityView_;
    bool success_ = true;
};
