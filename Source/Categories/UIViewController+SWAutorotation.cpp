#include "Categories/UIViewController+SWAutorotation.h"

#include <atomic>

namespace UIViewControllerSWAutorotation {

namespace {
// Read on the main thread only today; atomic so that reading it elsewhere
// can never tear.
std::atomic<bool> enabled{true};
}  // namespace

bool autorotationEnabled() { return enabled.load(); }

void setAutorotationEnabled(bool value) { enabled.store(value); }

bool allowsOrientation(int orientation) { return autorotationEnabled() || orientation == 1; }

}  // namespace UIViewControllerSWAutorotation
