#pragma once
// Inside UIKit only: where the views that stand for the interface go as it
// turns (UIViewController+Rotation.cpp), for the controllers, their
// presentations and the alert window. Not part of the platform's interface.

#include "CoreGraphics/CGGeometry.h"

class UIView;
class UIWindow;

// Places a view that stands directly in the window (a root controller's,
// or a presented one's) for the interface as it is now.
void SWPlaceInterfaceView(UIView& view, UIWindow& window);

// Lays a view over an area of its window for the interface as it is now:
// from iOS 8 upright (the windows turn), below turned with the interface
// within the upright window.
void SWPlaceViewForInterface(UIView& view, CGRect area);

// Has the controllers told of the turns of the device (once per process).
void SWInstallRotationObservers();
