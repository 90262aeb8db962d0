/*
 * Keeps a process-wide stack of transaction frames. begin pushes a frame with its own completion
 * group, and commit pops it and commits the group. Each setting reads or writes the innermost
 * frame, and defaults apply when the stack is empty. enrol joins an animation to the group of
 * every open frame.
 */
#include "QuartzCore/CATransaction.h"

#include <vector>

namespace {

struct Frame {
    bool disableActions = false;
    CFTimeInterval animationDuration = 0.25;
    std::shared_ptr<std::function<void()>> completion = std::make_shared<std::function<void()>>();
    std::shared_ptr<SWAnimationCompletionGroup> group;
};

std::vector<Frame>& frames() {
    // The stack is never destroyed, so it stays usable even from code that runs during exit.
    static auto* stack = new std::vector<Frame>();
    return *stack;
}

}  // namespace

void CATransaction::begin() {
    Frame frame;
    // A nested frame inherits disableActions, but its duration restarts at 0.25.
    if (!frames().empty()) frame.disableActions = frames().back().disableActions;
    // The block is read when the group completes, so a completion set after
    // the animations were added still runs.
    frame.group = std::make_shared<SWAnimationCompletionGroup>([completion = frame.completion](bool) {
        if (*completion) (*completion)();
    });
    frames().push_back(std::move(frame));
}

void CATransaction::commit() {
    if (frames().empty()) return;
    // The group is taken before the pop, because the pop destroys the frame that holds it.
    auto group = frames().back().group;
    frames().pop_back();
    group->commit();
}

bool CATransaction::disableActions() { return !frames().empty() && frames().back().disableActions; }

void CATransaction::setDisableActions(bool disable) {
    if (!frames().empty()) frames().back().disableActions = disable;
}

CFTimeInterval CATransaction::animationDuration() {
    return frames().empty() ? 0.25 : frames().back().animationDuration;
}

void CATransaction::setAnimationDuration(CFTimeInterval duration) {
    if (!frames().empty()) frames().back().animationDuration = duration;
}

void CATransaction::setCompletionBlock(std::function<void()> block) {
    if (!frames().empty()) *frames().back().completion = std::move(block);
}

void CATransaction::enrol(CAAnimation& animation) {
    // Outer frames are joined too, so an outer completion also waits for animations added in
    // nested transactions.
    for (const auto& frame : frames()) animation.joinGroup(frame.group);
}
