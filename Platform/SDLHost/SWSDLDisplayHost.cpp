#include "SDLHost/SWSDLDisplayHost.h"

#include <SDL2/SDL.h>
#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <optional>

#include "DisplayHost/SWScreenInput.h"
#include "DisplayHost/SWScreenRenderer.h"
#include "Foundation/NSRunLoop.h"

namespace {

// The SDL functions the window uses, found in the library when the first
// window is asked for: a run without a window never maps SDL (nor the
// display, sound and input libraries it pulls in).
#define SW_SDL_FUNCTIONS(X)                                                                                            \
    X(SetHint) X(InitSubSystem) X(QuitSubSystem) X(Quit) X(GetError) X(CreateWindow) X(DestroyWindow) X(GetWindowSize) \
    X(SetWindowSize) X(CreateRenderer) X(DestroyRenderer) X(GetRendererOutputSize) X(RenderSetLogicalSize)             \
    X(RenderClear) X(RenderCopy) X(RenderPresent) X(RenderReadPixels) X(CreateTexture) X(DestroyTexture)               \
    X(UpdateTexture) X(StartTextInput) X(StopTextInput) X(PollEvent) X(PushEvent)

struct SDLFunctions {
#define SW_SDL_POINTER(name) decltype(&SDL_##name) name = nullptr;
    SW_SDL_FUNCTIONS(SW_SDL_POINTER)
#undef SW_SDL_POINTER
};

struct SDLLibrary {
    std::mutex mutex;
    // The soname the next load opens: the system's SDL2 unless a test
    // names another.
    std::string name = SW_SDL_LIBRARY;
    std::optional<SDLFunctions> functions;
    std::string error;
};

SDLLibrary& sdlLibrary() {
    static auto* library = new SDLLibrary();
    return *library;
}

// The library's functions, opened once (by soname, so the dynamic loader
// looks in the system's library folders; never closed); nullptr, with the
// reason in `error`, when the library or one of its functions is missing.
const SDLFunctions* loadSDL(std::string& error) {
    SDLLibrary& library = sdlLibrary();
    std::lock_guard lock(library.mutex);
    if (!library.functions && library.error.empty()) {
        void* handle = dlopen(library.name.c_str(), RTLD_NOW | RTLD_LOCAL);
        SDLFunctions found;
        std::string missing;
#define SW_SDL_FIND(name)                                                               \
    if (handle && missing.empty()) {                                                    \
        found.name = reinterpret_cast<decltype(found.name)>(dlsym(handle, "SDL_" #name)); \
        if (!found.name) missing = "SDL_" #name;                                        \
    }
        SW_SDL_FUNCTIONS(SW_SDL_FIND)
#undef SW_SDL_FIND
        if (!handle) {
            const char* reason = dlerror();
            library.error = "the SDL2 library cannot be loaded (" + std::string(reason ? reason : library.name) + ")";
        } else if (!missing.empty()) {
            library.error = "the SDL2 library " + library.name + " has no " + missing;
        } else {
            library.functions = found;
        }
    }
    error = library.error;
    return library.functions ? &*library.functions : nullptr;
}

}  // namespace

void SWSDLDisplayHost::setLibraryForTesting(const std::string& soname) {
    SDLLibrary& library = sdlLibrary();
    std::lock_guard lock(library.mutex);
    library.name = soname.empty() ? SW_SDL_LIBRARY : soname;
    library.functions.reset();
    library.error.clear();
}

struct SWSDLDisplayHost::Impl {
    const SDLFunctions* sdl = nullptr;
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

// A point of the window (the screen as held) on the upright screen.
CGPoint onScreen(double x, double y) { return SWScreenRenderer::screenPointFromHeld({x, y}); }
}  // namespace

SWSDLDisplayHost::SWSDLDisplayHost(const std::string& title) : impl_(std::make_unique<Impl>()) {
    const SDLFunctions* sdl = impl_->sdl = loadSDL(error_);
    if (!sdl) return;
    // The screen is drawn by cairo: SDL only copies pixels, so it needs no
    // OpenGL (whose drivers it would otherwise load for its window surface).
    sdl->SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    sdl->SetHint(SDL_HINT_RENDER_DRIVER, "software");
    if (sdl->InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error_ = sdl->GetError();
        return;
    }
    const CGSize screen = SWScreenRenderer::heldScreenSize();
    impl_->window = sdl->CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                     static_cast<int>(screen.width), static_cast<int>(screen.height),
                                     SDL_WINDOW_ALLOW_HIGHDPI);
    if (!impl_->window) {
        error_ = sdl->GetError();
        sdl->QuitSubSystem(SDL_INIT_VIDEO);
        return;
    }
    impl_->renderer = sdl->CreateRenderer(impl_->window, -1, SDL_RENDERER_SOFTWARE);
    if (!impl_->renderer) {
        error_ = sdl->GetError();
        sdl->DestroyWindow(impl_->window);
        impl_->window = nullptr;
        sdl->QuitSubSystem(SDL_INIT_VIDEO);
        return;
    }
    sdl->StartTextInput();
    window_ = impl_->window;
}

SWSDLDisplayHost::~SWSDLDisplayHost() {
    if (!impl_->window) return;
    const SDLFunctions* sdl = impl_->sdl;
    sdl->StopTextInput();
    if (impl_->texture) sdl->DestroyTexture(impl_->texture);
    sdl->DestroyRenderer(impl_->renderer);
    sdl->DestroyWindow(impl_->window);
    // The process has one SDL user: everything SDL set up goes.
    sdl->Quit();
}

bool SWSDLDisplayHost::pollInput() {
    if (!impl_->window) return false;
    const SDLFunctions* sdl = impl_->sdl;
    bool any = false;
    SDL_Event event;
    const double k = kPointsPerWindowPixel;
    while (sdl->PollEvent(&event)) {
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
                SWScreenInput::touch(0, UITouchPhaseBegan, onScreen(event.button.x * k, event.button.y * k));
                break;
            case SDL_MOUSEMOTION:
                impl_->mouseX = event.motion.x, impl_->mouseY = event.motion.y;
                if (impl_->buttonDown) SWScreenInput::touch(0, UITouchPhaseMoved, onScreen(event.motion.x * k, event.motion.y * k));
                break;
            case SDL_MOUSEBUTTONUP:
                if (event.button.button != SDL_BUTTON_LEFT || !impl_->buttonDown) break;
                impl_->buttonDown = false;
                SWScreenInput::touch(0, UITouchPhaseEnded, onScreen(event.button.x * k, event.button.y * k));
                break;
            case SDL_MOUSEWHEEL:
                // One click moves the content 40 points; turning the wheel
                // away from the user scrolls up.
                SWScreenInput::wheel(onScreen(impl_->mouseX * k, impl_->mouseY * k), {-40.0 * event.wheel.x, -40.0 * event.wheel.y});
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

double SWSDLDisplayHost::windowScale() const {
    if (!impl_->window) return 1;
    const SDLFunctions* sdl = impl_->sdl;
    int points = 0, pointsHigh = 0, pixels = 0, pixelsHigh = 0;
    sdl->GetWindowSize(impl_->window, &points, &pointsHigh);
    if (sdl->GetRendererOutputSize(impl_->renderer, &pixels, &pixelsHigh) != 0 || points <= 0) return 1;
    // Whole and half steps only: a desktop's scale is 1, 1.5, 2 or 3.
    return std::max(1.0, std::round(2.0 * pixels / points) / 2);
}

void SWSDLDisplayHost::displayScreen() {
    // Drawn for the window's own pixels: a picture of the device's scale
    // shrunk to the window would drop pixels and blur thin lines.
    cairo_surface_t* screen = SWScreenRenderer::renderHeldScreen(windowScale());
    if (!screen) return;
    present(screen);
    cairo_surface_destroy(screen);
}

void SWSDLDisplayHost::present(cairo_surface_t* screen) {
    if (!impl_->window || !screen) return;
    const SDLFunctions* sdl = impl_->sdl;
    cairo_surface_flush(screen);
    int width = cairo_image_surface_get_width(screen), height = cairo_image_surface_get_height(screen);
    if (!impl_->texture || width != impl_->textureWidth || height != impl_->textureHeight) {
        if (impl_->texture) sdl->DestroyTexture(impl_->texture);
        impl_->texture = sdl->CreateTexture(impl_->renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height);
        impl_->textureWidth = width, impl_->textureHeight = height;
        // The window follows the screen as held when the device turns.
        const CGSize points = SWScreenRenderer::heldScreenSize();
        sdl->SetWindowSize(impl_->window, static_cast<int>(points.width), static_cast<int>(points.height));
        sdl->RenderSetLogicalSize(impl_->renderer, static_cast<int>(points.width), static_cast<int>(points.height));
    }
    if (!impl_->texture) return;
    // Cairo's RGB24 and SDL's ARGB8888 are the same 32-bit words.
    sdl->UpdateTexture(impl_->texture, nullptr, cairo_image_surface_get_data(screen), cairo_image_surface_get_stride(screen));
    sdl->RenderClear(impl_->renderer);
    sdl->RenderCopy(impl_->renderer, impl_->texture, nullptr, nullptr);
    sdl->RenderPresent(impl_->renderer);
}

std::shared_ptr<UIImage> SWSDLDisplayHost::lastFrame() const {
    if (!impl_->window || !impl_->texture) return nullptr;
    const SDLFunctions* sdl = impl_->sdl;
    int width = 0, height = 0;
    sdl->GetRendererOutputSize(impl_->renderer, &width, &height);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    cairo_surface_flush(surface);
    sdl->RenderReadPixels(impl_->renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, cairo_image_surface_get_data(surface),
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
    if (impl_->sdl) impl_->sdl->PushEvent(&event);
}

void SWSDLDisplayHost::pushMouseMotion(double x, double y, bool buttonDown) {
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.state = buttonDown ? SDL_BUTTON_LMASK : 0;
    event.motion.x = static_cast<Sint32>(std::lround(x));
    event.motion.y = static_cast<Sint32>(std::lround(y));
    if (impl_->sdl) impl_->sdl->PushEvent(&event);
}

void SWSDLDisplayHost::pushWheel(double x, double y, int clicks) {
    pushMouseMotion(x, y, false);
    SDL_Event event{};
    event.type = SDL_MOUSEWHEEL;
    event.wheel.y = clicks;
    if (impl_->sdl) impl_->sdl->PushEvent(&event);
}

void SWSDLDisplayHost::pushText(const std::string& text) {
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    std::strncpy(event.text.text, text.c_str(), sizeof(event.text.text) - 1);
    if (impl_->sdl) impl_->sdl->PushEvent(&event);
}
