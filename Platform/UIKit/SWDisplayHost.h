#pragma once
// The one seam between the interface and a screen: a display host shows the
// screen and hands over input. The application runs it as a step of each
// main run-loop pass (UIApplication::runInterfacePass); it is never a loop
// of its own. The hosts live above UIKit (Platform/DisplayHost: the
// headless host and the screen renderer; Platform/SDLHost: an SDL2 window
// where the mouse taps and drags, the wheel scrolls, the keyboard types and
// a key turns the device): UIKit knows them only through this interface.

class SWDisplayHost {
public:
    virtual ~SWDisplayHost() = default;

    // Delivers the input that arrived since the last call (through the
    // application's screen-input calls); answers whether there was any.
    virtual bool pollInput() = 0;
    // Whether the host shows frames: only then is the screen drawn on the
    // passes where something changed.
    virtual bool showsFrames() const = 0;
    // The screen changed: the host draws it (every visible window) and
    // shows it.
    virtual void displayScreen() = 0;
    // How long a waiting pass may wait before input must be looked for
    // again, in seconds; negative when input wakes nothing (no limit).
    virtual double pollInterval() const { return -1; }
};
