#include "Controller/ViewController/SWTextViewControllerProvider.h"

#include "Controller/ViewController/SWTextViewController.h"
#include "Foundation/NSException.h"
#include "Services/SWConfig.h"
#include "Services/SWLocalizationManager.h"
#include "View/Alerts/SWAlertController+SWPresets.h"

SWTextViewControllerProvider::SWTextViewControllerProvider(std::shared_ptr<SWKeyboardState> keyboardListener)
    : keyboardListener_(std::move(keyboardListener)) {
    if (!keyboardListener_) {
        throw NSException(NSInternalInconsistencyException, "Invalid parameter not satisfying: keyboardListener");
    }
}

void SWTextViewControllerProvider::presentTextViewControllerOfType(int type, UIViewController& controller) {
    std::shared_ptr<SWTextViewController> viewer;
    if (type == SWTextViewControllerTypeLog || type == SWTextViewControllerTypeCleanupLog) {
        viewer = SWTextViewController::textViewControllerWithFilePath(SWConfig::logFilePath(), true, "Log");
        if (viewer) viewer->setDismissModalHierarchyOnClose(type == SWTextViewControllerTypeCleanupLog);
    }
    if (viewer) {
        viewer->setKeyboardListener(keyboardListener_);
        viewer->presentOnViewController(controller);
        return;
    }
    auto alert = SWAlertControllerSWPresets::okAlertWithHandler(nullptr);
    alert->setMessage(SWLocalizationManager::sharedLocalizationManager()->localizedStringForKey("NOFILEMSG"));
    alert->showInViewController(&controller);
}
