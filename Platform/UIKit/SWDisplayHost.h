#pragma once
// The one seam between the interface and a screen: a display host shows the
// screen's image and hands over input. The application runs it as a step of
// each main run-loop pass (UIApplication::runInterfacePass); it is never a
// loop of its own.
//
// Two hosts exist: SWHeadlessDisplayHost (nothing on screen; windows are
// drawn only when asked, into images and PNG files) and SWSDLDisplayHost
// (an SDL2 window where the mouse taps and drags, the wheel scrolls, the
// keyboard types and a key turns the device).

#include <cairo.h>

class SWDisplayHost {
public:
    virtual ~SWDisplayHost() = default;

    // Delivers the input that arrived since the last call (through the
    // application's screen-input calls); answers whether there was any.
    virtual bool pollInput() = 0;
    // Whether the host shows frames: only then is the screen drawn on the
    // passes where something changed.
    virtual bool showsFrames() const = 0;
    // Shows the screen's image (the screen's size in pixels).
    virtual void present(cairo_surface_t* screen) = 0;
    // How long a waiting pass may wait before input must be looked for
    // again, in seconds; negative when input wakes nothing (no limit).
    virtual double pollInterval() const { return -1; }
};

class SWHeadlessDisplayHost : public SWDisplayHost {
public:
    bool pollInput() override { return false; }
    bool showsFrames() const override { return false; }
    void present(cairo_surface_t*) override {}
};
