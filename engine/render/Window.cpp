/*
 * Opens an SDL window, or a small surface when headless, and gives it a renderer that draws on a
 * frame texture of the output's size. A frame runs from BeginFrame through the drawing to Present,
 * which copies the frame texture to the real window. PollEvents translates SDL's events into Event
 * values and passes them to Dispatch, the same route InjectEvent takes, so listeners hear real and
 * injected events alike. The size kept here is in output pixels, and mouse positions are scaled to
 * match it.
 */
#include "engine/render/Window.h"

#include "engine/core/Console.h"
#include "engine/render/Texture.h"
#include "engine/render/internal/SdlRenderer.h"

#include <algorithm>
#include <stdexcept>
#include <unordered_map>

namespace Engine::Render {

// PollEvents casts SDL key codes straight to Key, so the two must share their numbers. These
// samples stop the build when one of them drifts apart.
static_assert(static_cast<SDL_Keycode>(Key::Return) == SDLK_RETURN);
static_assert(static_cast<SDL_Keycode>(Key::Backspace) == SDLK_BACKSPACE);
static_assert(static_cast<SDL_Keycode>(Key::Delete) == SDLK_DELETE);
static_assert(static_cast<SDL_Keycode>(Key::Z) == SDLK_z);
static_assert(static_cast<SDL_Keycode>(Key::F12) == SDLK_F12);
static_assert(static_cast<SDL_Keycode>(Key::Home) == SDLK_HOME);
static_assert(static_cast<SDL_Keycode>(Key::End) == SDLK_END);
static_assert(static_cast<SDL_Keycode>(Key::Right) == SDLK_RIGHT);
static_assert(static_cast<SDL_Keycode>(Key::Up) == SDLK_UP);
static_assert(static_cast<SDL_Keycode>(Key::KeypadEnter) == SDLK_KP_ENTER);
static_assert(static_cast<SDL_Keycode>(Key::LeftCtrl) == SDLK_LCTRL);
static_assert(static_cast<SDL_Keycode>(Key::RightAlt) == SDLK_RALT);

struct Window::Native {
    SDL_Window* window = nullptr;
    // Keyed by joystick instance id, which is what SDL's removal, button and axis events carry.
    // The window owns the opened controllers and closes them on removal or in its destructor.
    std::unordered_map<SDL_JoystickID, SDL_GameController*> controllers;
};

namespace {
// SDL's masks cover the left and the right key together, so left Shift with right Ctrl gives
// MODIFIER_SHIFT | MODIFIER_CTRL.
std::uint32_t Modifiers(Uint16 mod) {
    std::uint32_t result = MODIFIER_NONE;
    if ((mod & KMOD_SHIFT) != 0) {
        result |= MODIFIER_SHIFT;
    }
    if ((mod & KMOD_CTRL) != 0) {
        result |= MODIFIER_CTRL;
    }
    if ((mod & KMOD_ALT) != 0) {
        result |= MODIFIER_ALT;
    }
    if ((mod & KMOD_GUI) != 0) {
        result |= MODIFIER_GUI;
    }
    return result;
}
}  // namespace

Window::Window(const WindowDef& def) : native(std::make_unique<Native>()), headless(def.headless) {
    // Checked before SDL is acquired, so this throw has nothing to release.
    if (def.width <= 0 || def.height <= 0) {
        throw std::runtime_error("A window needs a positive size, not " + std::to_string(def.width) + "x" +
                                 std::to_string(def.height));
    }
    Internal::AcquireSdl(headless);
    state = std::make_shared<Internal::RendererState>();
    if (headless) {
        // The software renderer draws on a tiny surface; frames go to a frame texture of the window's
        // size, so resizing keeps every texture alive.
        state->surface = SDL_CreateRGBSurfaceWithFormat(0, 1, 1, 32, Internal::RGBA_FORMAT);
        if (state->surface != nullptr) {
            state->renderer = SDL_CreateSoftwareRenderer(state->surface);
        }
        // The destructor does not run for a constructor that throws, so this branch gives back the
        // surface and SDL itself. The error text is copied first, because the cleanup calls may
        // replace it.
        if (state->renderer == nullptr) {
            const std::string reason = SDL_GetError();
            if (state->surface != nullptr) {
                SDL_FreeSurface(state->surface);
            }
            Internal::ReleaseSdl();
            throw std::runtime_error("Cannot create the headless renderer: " + reason);
        }
        width = def.width;
        height = def.height;
    } else {
        // With high DPI allowed the output can have more pixels than the window has units: an
        // 800x600 window may draw on 1600x1200. That is why the size is read back from the
        // renderer below instead of taken from def.
        Uint32 flags = SDL_WINDOW_SHOWN | SDL_WINDOW_ALLOW_HIGHDPI;
        if (def.resizable) {
            flags |= SDL_WINDOW_RESIZABLE;
        }
        native->window = SDL_CreateWindow(def.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          def.width, def.height, flags);
        if (native->window == nullptr) {
            const std::string reason = SDL_GetError();
            Internal::ReleaseSdl();
            throw std::runtime_error("Cannot create the window: " + reason);
        }
        // Target texture support is asked for because drawing goes to the frame texture. If no
        // such renderer can be made, the software one is tried before giving up.
        state->renderer =
            SDL_CreateRenderer(native->window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
        if (state->renderer == nullptr) {
            Console::Warning(std::string("No accelerated renderer, using the software one: ") +
                             SDL_GetError());
            state->renderer = SDL_CreateRenderer(native->window, -1, SDL_RENDERER_SOFTWARE);
        }
        if (state->renderer == nullptr) {
            const std::string reason = SDL_GetError();
            SDL_DestroyWindow(native->window);
            Internal::ReleaseSdl();
            throw std::runtime_error("Cannot create a renderer for the window: " + reason);
        }
        SDL_GetRendererOutputSize(state->renderer, &width, &height);
    }
    // SDL reads this hint when a texture is created, so it has to be set before the frame texture
    // is made.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    // Must exist before MakeFrameTexture, which hands it the new frame.
    renderer = std::make_unique<Renderer>(state);
    MakeFrameTexture();
}

// Teardown runs from the users of SDL objects down to SDL itself. The renderer wrapper and the
// frame are dropped while the SDL renderer is still alive, and the window goes after the renderer
// that draws on it.
Window::~Window() {
    renderer.reset();
    frame.reset();
    for (auto& [id, controller] : native->controllers) {
        SDL_GameControllerClose(controller);
    }
    // Copied out because state is dropped before the surface may be freed.
    SDL_Surface* surface = state->surface;
    SDL_DestroyRenderer(state->renderer);
    state.reset();  // textures still held elsewhere read as invalid from now on
    if (surface != nullptr) {
        SDL_FreeSurface(surface);  // after the renderer that drew on it
    }
    if (native->window != nullptr) {
        SDL_DestroyWindow(native->window);
    }
    Internal::ReleaseSdl();
}

// Makes a frame texture of the current width and height and points the renderer at it, so both
// must be set before the call. The old frame's picture is not carried over.
void Window::MakeFrameTexture() {
    SDL_Texture* texture =
        SDL_CreateTexture(state->renderer, Internal::RGBA_FORMAT, SDL_TEXTUREACCESS_TARGET, width, height);
    if (texture == nullptr) {
        // Headless drawing has no fallback: without a frame texture there would be just the 1x1
        // surface to draw on.
        if (headless) {
            throw std::runtime_error(std::string("Cannot create the frame: ") + SDL_GetError());
        }
        // Without target textures a real window draws straight on its backbuffer.
        Console::Warning(std::string("Drawing without a frame texture: ") + SDL_GetError());
        frame.reset();
        renderer->SetFrameTarget(nullptr);
        return;
    }
    auto handle = std::make_unique<Internal::TextureHandle>();
    handle->owner = state;
    handle->texture = texture;
    frame = std::make_shared<Texture>(std::move(handle), width, height);
    renderer->SetFrameTarget(frame);
    // A new target texture starts with undefined content, so it is cleared to opaque black. With
    // another target set, Clear would wipe that one instead, so it is skipped then.
    if (renderer->Target() == nullptr) {
        renderer->Clear({0.0f, 0.0f, 0.0f, 1.0f});
    }
}

// Brings width, height and the frame texture in line with the real output. Headless has no window
// to ask; its size changes in SetSize.
void Window::UpdateSize() {
    if (headless) {
        return;
    }
    int w = 0;
    int h = 0;
    SDL_GetRendererOutputSize(state->renderer, &w, &h);
    // A zero size keeps the previous frame, since a texture needs an area. An unchanged size keeps
    // it too, so repeated calls do not throw away what was drawn.
    if (w > 0 && h > 0 && (w != width || h != height)) {
        width = w;
        height = h;
        MakeFrameTexture();
    }
}

// For a real window the size is in window units, and the pixel size is then read back, which may
// be larger on a high DPI screen. Headless takes the numbers as pixels and sends no WindowResized
// event.
void Window::SetSize(int newWidth, int newHeight) {
    if (newWidth <= 0 || newHeight <= 0) {
        Console::Error("Ignoring a window size of " + std::to_string(newWidth) + "x" +
                       std::to_string(newHeight));
        return;
    }
    if (headless) {
        if (newWidth != width || newHeight != height) {
            width = newWidth;
            height = newHeight;
            MakeFrameTexture();
        }
        return;
    }
    SDL_SetWindowSize(native->window, newWidth, newHeight);
    UpdateSize();
}

void Window::SetTitle(const std::string& title) {
    if (native->window != nullptr) {
        SDL_SetWindowTitle(native->window, title.c_str());
    }
}

// Empties SDL's queue, dispatching the events it can translate, and returns whether the window is
// still open. A Quit does not stop the loop: events queued after it are still delivered.
bool Window::PollEvents() {
    // Mouse positions come in window units and are turned into output pixels. With a window 800
    // wide and an output of 1600 the scale is 2, so x = 100 becomes 200. Headless keeps a scale of
    // 1.
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    if (native->window != nullptr) {
        int windowWidth = 0;
        int windowHeight = 0;
        SDL_GetWindowSize(native->window, &windowWidth, &windowHeight);
        if (windowWidth > 0 && windowHeight > 0) {
            scaleX = static_cast<float>(width) / static_cast<float>(windowWidth);
            scaleY = static_cast<float>(height) / static_cast<float>(windowHeight);
        }
    }
    SDL_Event sdl;
    while (SDL_PollEvent(&sdl) != 0) {
        Event event;
        switch (sdl.type) {
            case SDL_QUIT:
                event.type = EventType::Quit;
                break;
            case SDL_WINDOWEVENT:
                // SDL normally follows the closing of the last window with SDL_QUIT, so listeners
                // may hear Quit twice for one close and should cope with that.
                if (sdl.window.event == SDL_WINDOWEVENT_CLOSE) {
                    event.type = EventType::Quit;
                } else if (sdl.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                    // Runs before the event is filled in, so listeners get the size in output
                    // pixels and find the frame texture already remade.
                    UpdateSize();
                    event.type = EventType::WindowResized;
                    event.width = width;
                    event.height = height;
                } else if (sdl.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                    event.type = EventType::WindowFocusLost;
                } else if (sdl.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
                    event.type = EventType::WindowFocusGained;
                } else if (sdl.window.event == SDL_WINDOWEVENT_MINIMIZED) {
                    event.type = EventType::WindowMinimized;
                } else if (sdl.window.event == SDL_WINDOWEVENT_RESTORED) {
                    event.type = EventType::WindowRestored;
                } else {
                    // Inside the switch, continue moves on to the next SDL event, so this one is
                    // not dispatched.
                    continue;
                }
                break;
            case SDL_APP_WILLENTERBACKGROUND:
                event.type = EventType::AppWillEnterBackground;
                break;
            case SDL_APP_DIDENTERFOREGROUND:
                event.type = EventType::AppDidEnterForeground;
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP:
                event.type = sdl.type == SDL_KEYDOWN ? EventType::KeyDown : EventType::KeyUp;
                // Relies on the matching numbers that the static_asserts at the top check.
                event.key = static_cast<Key>(sdl.key.keysym.sym);
                event.scancode = sdl.key.keysym.scancode;
                event.modifiers = Modifiers(sdl.key.keysym.mod);
                event.repeat = sdl.key.repeat != 0;
                break;
            case SDL_TEXTINPUT:
                event.type = EventType::TextInput;
                event.text = sdl.text.text;
                break;
            case SDL_MOUSEMOTION:
                event.type = EventType::MouseMove;
                event.x = static_cast<float>(sdl.motion.x) * scaleX;
                event.y = static_cast<float>(sdl.motion.y) * scaleY;
                // Movement is scaled like the position, so that dx and dy add up in the same
                // pixels as x and y.
                event.dx = static_cast<float>(sdl.motion.xrel) * scaleX;
                event.dy = static_cast<float>(sdl.motion.yrel) * scaleY;
                // SDL can also report touches as mouse events. The flag lets listeners tell these
                // from a real mouse and avoid handling one touch twice.
                event.fromTouch = sdl.motion.which == SDL_TOUCH_MOUSEID;
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                event.type =
                    sdl.type == SDL_MOUSEBUTTONDOWN ? EventType::MouseButtonDown : EventType::MouseButtonUp;
                event.x = static_cast<float>(sdl.button.x) * scaleX;
                event.y = static_cast<float>(sdl.button.y) * scaleY;
                event.button = static_cast<MouseButton>(sdl.button.button);
                event.clicks = sdl.button.clicks;
                event.fromTouch = sdl.button.which == SDL_TOUCH_MOUSEID;
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP:
                // Finger positions come normalised to the window: 0..1 across the drawable size.
                event.type = sdl.type == SDL_FINGERDOWN ? EventType::FingerDown
                             : sdl.type == SDL_FINGERUP ? EventType::FingerUp
                                                        : EventType::FingerMove;
                event.which = static_cast<std::int32_t>(sdl.tfinger.fingerId);
                // On an output 800 wide, 0.5 becomes 400. The window-unit scale is not applied,
                // because the value is already a share of the whole width.
                event.x = sdl.tfinger.x * static_cast<float>(width);
                event.y = sdl.tfinger.y * static_cast<float>(height);
                event.dx = sdl.tfinger.dx * static_cast<float>(width);
                event.dy = sdl.tfinger.dy * static_cast<float>(height);
                break;
            case SDL_MOUSEWHEEL: {
                event.type = EventType::MouseWheel;
                int mouseX = 0;
                int mouseY = 0;
                // Asks for the cursor's position at this moment, in window units, and scales it as
                // for the other mouse events.
                SDL_GetMouseState(&mouseX, &mouseY);
                event.x = static_cast<float>(mouseX) * scaleX;
                event.y = static_cast<float>(mouseY) * scaleY;
                // A flipped wheel reports its values with the opposite sign. Multiplying by -1
                // undoes that: a flipped preciseY of 1.5 becomes -1.5.
                const float direction = sdl.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
                event.wheelX = sdl.wheel.preciseX * direction;
                event.wheelY = sdl.wheel.preciseY * direction;
                break;
            }
            case SDL_CONTROLLERDEVICEADDED: {
                // For an added device, which is a device index that serves to open it. The later
                // events carry the instance id, so that id is looked up and used for both the map
                // and the event.
                SDL_GameController* controller = SDL_GameControllerOpen(sdl.cdevice.which);
                if (controller == nullptr) {
                    Console::Warning(std::string("Cannot open a game controller: ") + SDL_GetError());
                    continue;
                }
                const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
                native->controllers[id] = controller;
                event.type = EventType::ControllerAdded;
                event.which = id;
                break;
            }
            case SDL_CONTROLLERDEVICEREMOVED: {
                // Here which is already the instance id. A controller that could not be opened is
                // not in the map, yet its removal is still reported.
                const auto found = native->controllers.find(sdl.cdevice.which);
                if (found != native->controllers.end()) {
                    SDL_GameControllerClose(found->second);
                    native->controllers.erase(found);
                }
                event.type = EventType::ControllerRemoved;
                event.which = sdl.cdevice.which;
                break;
            }
            case SDL_CONTROLLERBUTTONDOWN:
            case SDL_CONTROLLERBUTTONUP:
                event.type = sdl.type == SDL_CONTROLLERBUTTONDOWN ? EventType::ControllerButtonDown
                                                                  : EventType::ControllerButtonUp;
                event.which = sdl.cbutton.which;
                event.controllerButton = sdl.cbutton.button;
                break;
            case SDL_CONTROLLERAXISMOTION:
                event.type = EventType::ControllerAxis;
                event.which = sdl.caxis.which;
                event.axis = sdl.caxis.axis;
                // The raw axis runs from -32768 to 32767. Dividing by 32767 takes the lowest value
                // just past -1, and the clamp brings it back.
                event.value = std::clamp(static_cast<float>(sdl.caxis.value) / 32767.0f, -1.0f, 1.0f);
                break;
            default:
                continue;
        }
        Dispatch(event);
    }
    return open;
}

Window::ListenerId Window::AddEventListener(Listener listener) {
    // Ids count upwards and are not handed out again after a removal, so an old id cannot hit a
    // newer listener.
    const ListenerId id = nextListenerId++;
    listeners.push_back({id, std::move(listener)});
    return id;
}

void Window::RemoveEventListener(ListenerId id) {
    // An id that is not in the list removes nothing.
    std::erase_if(listeners, [id](const ListenerEntry& entry) { return entry.id == id; });
}

// Nothing is scaled here, so positions must already be in output pixels. An injected Quit closes
// the window as a real one does. Called from within a listener, it runs to its end before the
// remaining listeners hear the outer event.
void Window::InjectEvent(const Event& event) {
    Dispatch(event);
}

void Window::Dispatch(const Event& event) {
    // Done before the listeners are called, so the window already counts as closed when they hear
    // Quit.
    if (event.type == EventType::Quit) {
        open = false;
    }
    // Over a copy: listeners may add or remove listeners while they hear the event. A removed one
    // that has not heard it yet does not.
    const std::vector<ListenerEntry> current = listeners;
    for (const ListenerEntry& entry : current) {
        // Looks the id up in the live list, not the copy, which is how a removal made by an
        // earlier listener takes effect at once. A listener added meanwhile is missing from the
        // copy and first hears the next event.
        const bool stillListening =
            std::any_of(listeners.begin(), listeners.end(),
                        [&entry](const ListenerEntry& e) { return e.id == entry.id; });
        if (stillListening) {
            // Calls the copy's function object, so a listener that removes itself does not destroy
            // the one being run.
            entry.listener(event);
        }
    }
}

void Window::BeginFrame(Color clearColor) {
    // A null target means the window's own frame, or its backbuffer when there is no frame
    // texture. Without this, a target left set from earlier would be cleared instead.
    renderer->SetTarget(nullptr);
    renderer->Clear(clearColor);
}

// Shows the finished frame and then restores the caller's render target, so it may be called while
// another target is set.
void Window::Present() {
    RenderTarget* previous = renderer->Target();
    if (native->window != nullptr) {
        // Without a frame texture the drawing already went to the backbuffer and there is nothing
        // to copy.
        if (frame) {
            SDL_SetRenderTarget(state->renderer, nullptr);
            // A clip rectangle still in force would cut off part of the frame.
            SDL_RenderSetClipRect(state->renderer, nullptr);
            // Null rectangles stretch the whole frame over the whole output.
            SDL_RenderCopy(state->renderer, frame->Handle().Get(), nullptr, nullptr);
        }
        SDL_RenderPresent(state->renderer);
    } else {
        // There is no window to show anything in; this makes SDL carry out the draw commands it
        // has queued.
        SDL_RenderFlush(state->renderer);
    }
    renderer->SetTarget(previous);
}

// Null when headless.
SDL_Window* Window::NativeWindow() const {
    return native->window;
}

SDL_Renderer* Window::NativeRenderer() const {
    return state->renderer;
}

// Reads the window's frame whatever target is set, by switching to it and back again. The caller's
// target is the same afterwards.
Platform::Image Window::ReadPixels() const {
    RenderTarget* previous = renderer->Target();
    renderer->SetTarget(nullptr);
    Platform::Image image = renderer->ReadPixels();
    renderer->SetTarget(previous);
    return image;
}

bool Window::SaveScreenshot(const std::string& path, Platform::PngEncoding encoding) const {
    const Platform::Image image = ReadPixels();
    // Nothing is written for an empty image; otherwise the result is that of SavePng.
    if (image.Empty()) {
        Console::Error("Cannot take a screenshot for " + path + ": nothing was read");
        return false;
    }
    return image.SavePng(path, encoding);
}

}  // namespace Engine::Render
