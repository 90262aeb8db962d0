#include "App/SWFlowController.h"

#include <algorithm>

#include "App/SWControllerBuilder.h"
#include "Controller/ViewController/SWCleanupViewController.h"
#include "Controller/ViewController/SWTabBarController.h"
#include "Controller/ViewController/TogglableItems/SWCSAddonsViewController.h"
#include "Foundation/NSException.h"
#include "UIKit/UINavigationController.h"

namespace {

// The Tools tab, where the add-ons screen lives.
constexpr size_t kToolsTabIndex = 0;

}  // namespace

SWFlowController::SWFlowController(SWControllerBuilder* builder) : builder_(builder) {
    if (!builder_) throw NSException(NSInternalInconsistencyException, "Invalid parameter not satisfying: builder");
}

bool SWFlowController::isCleanupRunPresented() const {
    auto runner = builder_->cleanupViewController();
    if (!runner) return false;
    return runner->presentingViewController() != nullptr || runner->isBeingPresented() || !runner->isRunFinished();
}

void SWFlowController::runCleanupAndExit() {
    // Changing the flag of a run under way would make it close the
    // application the user is using, or keep open one that was asked to
    // close; a second run cannot start over the first anyway.
    if (isCleanupRunPresented()) return;
    auto runner = builder_->cleanupViewController();
    auto root = builder_->rootViewController();
    if (!runner || !root) return;
    runner->setExitOnComplete(true);
    runner->runCleanup(*root);
}

void SWFlowController::showDylibsViewControllerAnimated(bool animated) {
    auto* navigation = dynamic_cast<UINavigationController*>(selectTabBarItemAtIndex(kToolsTabIndex));
    auto addons = builder_->dylibsViewController();
    if (!navigation || !addons) return;
    const auto& stack = navigation->viewControllers();
    if (std::find(stack.begin(), stack.end(), addons) == stack.end()) {
        navigation->pushViewController(addons, animated);
    } else if (navigation->topViewController() != addons.get()) {
        navigation->popToViewController(addons.get(), animated);
    }
}

UIViewController* SWFlowController::selectTabBarItemAtIndex(size_t index) {
    auto tabs = builder_->rootViewController();
    if (!tabs || index >= tabs->viewControllers().size()) return nullptr;
    tabs->setSelectedIndex(index);
    return tabs->selectedViewController();
}
