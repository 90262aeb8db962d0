#pragma once
// An event: the touches of one moment, as the window delivers them.

#include <set>

#include "UIKit/UITouch.h"

enum UIEventType : int {
    UIEventTypeTouches,
    UIEventTypeMotion,
    UIEventTypeRemoteControl,
};

class UIEvent {
public:
    UIEventType type() const { return UIEventTypeTouches; }
    CFTimeInterval timestamp() const { return timestamp_; }
    const std::set<UITouch*>& allTouches() const { return touches_; }

    void setTimestamp(CFTimeInterval timestamp) { timestamp_ = timestamp; }
    void setTouches(std::set<UITouch*> touches) { touches_ = std::move(touches); }

private:
    CFTimeInterval timestamp_ = 0;
    std::set<UITouch*> touches_;
};
