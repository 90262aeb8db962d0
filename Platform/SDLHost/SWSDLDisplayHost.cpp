#include "SDLHost/SWSDLDisplayHost.h"

#include <SDL2/SDL.h>

#include <cmath>
#include <cstring>

#include "DisplayHost/SWScreenInput.h"
#include "DisplayHost/SWScreenRenderer.h"
#include "Foundation/NSRunLoop.h"
#include "UIKit/UIScreen.h"

struct SWSDLDisplayHost::Impl {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    int textureWidth = 0, textureHeight = 0;
    bool buttonDown = false;
    double mouseX = 0, mouseY = 0;
};

namespace {
// The window is as many pixels as the screen has points (the renderer
// scales the screen's pixels down), so window coordinates are points.
constexpr double kPointsPerWindowPixel = 1.0;
}  // namespace

SWSDLDisplayHost::SWSDLDisplayHost(const std::string& title) : impl_(std::make_unique<Impl>()) {
    // The screen is drawn by cairo: SDL only copies pixels, so it needs no
    // OpenGL (whose drivers it would otherwise load for its window surface).
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error_ = SDL_GetError();
        return;
    }
    CGRect screen = UIScreen::mainScreen().bounds();
    impl_->window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                     static_cast<int>(screen.size.width), static_cast<int>(screen.size.height), 0);
    if (!impl_->window) {
        error_ = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return;
    }
    impl_->renderer = SDL_CreateRenderer(impl_->window, -1, SDL_RENDERER_SOFTWARE);
    if (!impl_->renderer) {
        error_ = SDL_GetError();
        SDL_DestroyWindow(impl_->window);
        impl_->window = nullptr;
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return;
    }
    SDL_StartTextInput();
    window_ = impl_->window;
}

SWSDLDisplayHost::~SWSDLDisplayHost() {
    if (!impl_->window) return;
    SDL_StopTextInput();
    if (impl_->texture) SDL_DestroyTexture(impl_->texture);
    SDL_DestroyRenderer(impl_->renderer);
    SDL_DestroyWindow(impl_->window);
    // The process has one SDL user: everything SDL set up goes.
    SDL_Quit();
}

bool SWSDLDisplayHost::pollInput() {
    if (!impl_->window) return false;
    bool any = false;
    SDL_Event event;
    const double k = kPointsPerWindowPixel;
    while (SDL_PollEvent(&event)) {
        any = true;
        switch (event.type) {
            case SDL_QUIT:
                closeRequested_ = true;
                if (homeHandler_)
                    homeHandler_();
                else
                    NSRunLoop::mainRunLoop().stop();
                break;
            case SDL_MOUSEBUTTONDOWN:
                if (event.button.button != SDL_BUTTON_LEFT) break;
                impl_->buttonDown = true;
                SWScreenInput::touch(0, UITouchPhaseBegan, {event.button.x * k, event.button.y * k});
                break;
            case SDL_MOUSEMOTION:
                impl_->mouseX = event.motion.x, impl_->mouseY = event.motion.y;
                if (impl_->buttonDown) SWScreenInput::touch(0, UITouchPhaseMoved, {event.motion.x * k, event.motion.y * k});
                break;
            case SDL_MOUSEBUTTONUP:
                if (event.button.button != SDL_BUTTON_LEFT || !impl_->buttonDown) break;
                impl_->buttonDown = false;
                SWScreenInput::touch(0, UITouchPhaseEnded, {event.button.x * k, event.button.y * k});
                break;
            case SDL_MOUSEWHEEL:
                // One click moves the content 40 points; turning the wheel
                // away from the user scrolls up.
                SWScreenInput::wheel({impl_->mouseX * k, impl_->mouseY * k}, {-40.0 * event.wheel.x, -40.0 * event.wheel.y});
                break;
            case SDL_TEXTINPUT: SWScreenInput::typeText(event.text.text); break;
            case SDL_KEYDOWN:
                switch (event.key.keysym.sym) {
                    case SDLK_BACKSPACE: SWScreenInput::deleteBackward(); break;
                    case SDLK_RETURN:
                    case SDLK_KP_ENTER: SWScreenInput::typeText("\n"); break;
                    case SDLK_F5: SWScreenInput::rotateDevice(); break;
                    case SDLK_F1:
                        if (homeHandler_) homeHandler_();
                        break;
                    default: break;
                }
                break;
            default: break;
        }
    }
    return any;
}

void SWSDLDisplayHost::displayScreen() {
    cairo_surface_t* screen = SWScreenRenderer::renderScreen();
    if (!screen) return;
    present(screen);
    cairo_surface_destroy(screen);
}

void SWSDLDisplayHost::present(cairo_surface_t* screen) {
    if (!impl_->window || !screen) return;
    cairo_surface_flush(screen);
    int width = cairo_image_surface_get_width(screen), height = cairo_image_surface_get_height(screen);
    if (!impl_->texture || width != impl_->textureWidth || height != impl_->textureHeight) {
        if (impl_->texture) SDL_DestroyTexture(impl_->texture);
        impl_->texture = SDL_CreateTexture(impl_->renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height);
        impl_->textureWidth = width, impl_->textureHeight = height;
        // The window follows the screen when the device turns.
        CGRect points = UIScreen::mainScreen().bounds();
        SDL_SetWindowSize(impl_->window, static_cast<int>(points.size.width), static_cast<int>(points.size.height));
        SDL_RenderSetLogicalSize(impl_->renderer, static_cast<int>(points.size.width), static_cast<int>(points.size.height));
    }
    if (!impl_->texture) return;
    // Cairo's RGB24 and SDL's ARGB8888 are the same 32-bit words.
    SDL_UpdateTexture(impl_->texture, nullptr, cairo_image_surface_get_data(screen), cairo_image_surface_get_stride(screen));
    SDL_RenderClear(impl_->renderer);
    SDL_RenderCopy(impl_->renderer, impl_->texture, nullptr, nullptr);
    SDL_RenderPresent(impl_->renderer);
}

std::shared_ptr<UIImage> SWSDLDisplayHost::lastFrame() const {
    if (!impl_->window || !impl_->texture) return nullptr;
    int width = 0, height = 0;
    SDL_GetRendererOutputSize(impl_->renderer, &width, &height);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    cairo_surface_flush(surface);
    SDL_RenderReadPixels(impl_->renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, cairo_image_surface_get_data(surface),
                         cairo_image_surface_get_stride(surface));
    cairo_surface_mark_dirty(surface);
    return UIImage::imageWithCGImage(SWCGImageCreateWithSurface(surface), 1, UIImageOrientationUp);
}

void SWSDLDisplayHost::pushMouseButton(bool down, double x, double y) {
    SDL_Event event{};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.button = SDL_BUTTON_LEFT;
    event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.button.x = static_cast<Sint32>(std::lround(x));
    event.button.y = static_cast<Sint32>(std::lround(y));
    SDL_PushEvent(&event);
}

void SWSDLDisplayHost::pushMouseMotion(double x, double y, bool buttonDown) {
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.state = buttonDown ? SDL_BUTTON_LMASK : 0;
    event.motion.x = static_cast<Sint32>(std::lround(x));
    event.motion.y = static_cast<Sint32>(std::lround(y));
    SDL_PushEvent(&event);
}

void SWSDLDisplayHost::pushWheel(double x, double y, int clicks) {
    pushMouseMotion(x, y, false);
    SDL_Event event{};
    event.type = SDL_MOUSEWHEEL;
    event.wheel.y = clicks;
    SDL_PushEvent(&event);
}

void SWSDLDisplayHost::pushText(const std::string& text) {
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    std::strncpy(event.text.text, text.c_str(), sizeof(event.text.text) - 1);
    SDL_PushEvent(&event);
}
