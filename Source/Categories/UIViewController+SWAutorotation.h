#pragma once
// One switch for the whole process that every screen and container of the
// touch interface consults before it follows the device into another
// orientation. On at start; nothing in the system turns it off today, but a
// screen that must stay upright can.

namespace UIViewControllerSWAutorotation {

bool autorotationEnabled();
void setAutorotationEnabled(bool enabled);

}  // namespace UIViewControllerSWAutorotation
