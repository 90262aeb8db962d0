#pragma once
// One switch for the whole process that every screen and container of the
// touch interface consults before it follows the device into another
// orientation. On at start; nothing in the system turns it off today, but a
// screen that must stay upright can.

namespace UIViewControllerSWAutorotation {

bool autorotationEnabled();
void setAutorotationEnabled(bool enabled);
// The answer to the per-orientation question of iOS 4 and 5 (orientation
// as the platform numbers it, 1 for portrait): every one while the switch
// is on, portrait alone otherwise.
bool allowsOrientation(int orientation);

}  // namespace UIViewControllerSWAutorotation
