#pragma once
// The interactive display host: an SDL2 window showing the screen. The left
// mouse button is a finger (down, drag, up), the wheel scrolls what is under
// the pointer, typed text goes to the first responder (Backspace deletes,
// Return returns), F5 turns the device (the window shows the screen as the
// device is held: turned with it on every system), and closing the window stops the
// main run loop (or, in the application, sends it home: setHomeHandler). SDL's
// video driver is SDL's choice (SDL_VIDEODRIVER: "offscreen" in tests). The
// window is as large in the desktop's points as the screen is in its points,
// so mouse positions are points, and the screen is drawn for the window's own
// pixel scale (windowScale: 1 on an ordinary desktop, 2 on a high-density
// one), whatever the device's scale.
//
// SDL is included by SWSDLDisplayHost.cpp alone, which opens the SDL2 library
// when the first window is asked for; a missing or broken library leaves the
// window closed, with the reason in error().

#include <cairo.h>

#include <functional>
#include <memory>
#include <string>

#include "UIKit/SWDisplayHost.h"
#include "UIKit/UIImage.h"

class SWSDLDisplayHost : public SWDisplayHost {
public:
    // Opens the window; isOpen() tells whether that worked (error() why not).
    explicit SWSDLDisplayHost(const std::string& title);
    ~SWSDLDisplayHost() override;
    SWSDLDisplayHost(const SWSDLDisplayHost&) = delete;
    SWSDLDisplayHost& operator=(const SWSDLDisplayHost&) = delete;

    // The library the next window opens, by soname; empty for the system's
    // SDL2. For tests of a missing or broken library.
    static void setLibraryForTesting(const std::string& soname);

    bool isOpen() const { return window_ != nullptr; }
    const std::string& error() const { return error_; }
    // Whether the user closed the window.
    bool closeRequested() const { return closeRequested_; }
    // What closing the window and the Home key (F1) do in the application:
    // send it to the background. Without a handler closing the window stops
    // the main run loop and F1 does nothing.
    void setHomeHandler(std::function<void()> handler) { homeHandler_ = std::move(handler); }

    bool pollInput() override;
    bool showsFrames() const override { return isOpen(); }
    // Draws the screen (SWScreenRenderer) and shows it in the window.
    void displayScreen() override;
    // The window's pixels per point.
    double windowScale() const;
    double pollInterval() const override { return 1.0 / 60; }

    // The last frame shown, read back from the window's renderer.
    std::shared_ptr<UIImage> lastFrame() const;
    // Queues a mouse event as SDL would report it (points in the window);
    // for tests of the host itself.
    void pushMouseButton(bool down, double x, double y);
    void pushMouseMotion(double x, double y, bool buttonDown);
    void pushWheel(double x, double y, int clicks);
    void pushText(const std::string& text);

private:
    void present(cairo_surface_t* screen);

    struct Impl;
    std::unique_ptr<Impl> impl_;
    void* window_ = nullptr;
    std::string error_;
    bool closeRequested_ = false;
    std::function<void()> homeHandler_;
};
