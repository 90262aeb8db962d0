#pragma once
// Core Animation's transactions: brackets around layer changes that set
// whether changes animate by themselves and what runs once the animations
// added inside have all ended. Main thread only. Layers change at once here;
// a transaction only groups animations and carries its settings.

#include <functional>
#include <memory>

#include "QuartzCore/CAAnimation.h"

class CATransaction {
public:
    CATransaction() = delete;

    static void begin();
    // Closes the innermost transaction. Its completion block runs on the
    // main queue once every animation added inside (nested transactions
    // included) has ended, or on the next pass when none was added. A commit
    // without a begin does nothing.
    static void commit();

    // Settings of the innermost transaction (of none: the defaults).
    static bool disableActions();
    static void setDisableActions(bool disable);
    static CFTimeInterval animationDuration();
    static void setAnimationDuration(CFTimeInterval duration);
    static void setCompletionBlock(std::function<void()> block);

    // Used when an animation is added to a layer: it joins the completion of
    // every open transaction.
    static void enrol(CAAnimation& animation);
};
