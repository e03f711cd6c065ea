#pragma once
#include "engine/render/Event.h"
#include "engine/ui/VisualElement.h"

#include <memory>
#include <string>
#include <vector>

namespace Engine::Render {
class Window;
}

namespace Engine::Ui {

class PanelSettings;
class UiDocument;
class UiRuntime;

// Drives the UI the way a user does, for tests: every click, key and text goes through the window's
// event path (pointer moved to the element's centre, pressed, released), so a covered element gets
// nothing, a disabled one gets nothing, and callbacks run as they would for a person. Elements are
// found by name among the documents shown on every panel (the topmost first). Before each action the
// UI is restyled and laid out. Main thread only.
class UiDriver final {
public:
    // With a headless window and a runtime of its own.
    explicit UiDriver(int width = 1280, int height = 720);
    // Over an existing window and runtime (the program's own composition).
    UiDriver(Render::Window& window, UiRuntime& runtime);
    ~UiDriver();
    UiDriver(const UiDriver&) = delete;
    UiDriver& operator=(const UiDriver&) = delete;

    Render::Window& GetWindow() { return *window; }
    UiRuntime& Runtime() { return *runtime; }

    // Shows "UI/<name>"-style markup in a new enabled document on settings (a panel of one pixel per
    // unit, made for this driver, when null). Null, with the reason in LastError(), when the markup is
    // missing or malformed.
    std::shared_ptr<UiDocument> LoadDocument(const std::string& resourcePath,
                                             std::shared_ptr<PanelSettings> settings = nullptr);
    // The driver's own panel settings (one pixel per unit, sorting order 0).
    const std::shared_ptr<PanelSettings>& DefaultPanelSettings();

    void Resize(int width, int height);
    // Restyles and lays out every panel.
    void Layout();

    // The first element with the name (topmost panel first, then tree order; displayed ones before
    // hidden ones), or null.
    std::shared_ptr<VisualElement> Find(const std::string& name);
    template <class T>
    std::shared_ptr<T> Find(const std::string& name) {
        return std::dynamic_pointer_cast<T>(Find(name));
    }

    // Clicks the centre of the named element. False, with the reason in LastError(), when it does not
    // exist or is not displayed; the click itself goes wherever the pointer lands.
    bool Click(const std::string& name);
    void ClickAt(float x, float y);
    void PointerDown(float x, float y);
    void PointerUp(float x, float y);
    void Wheel(float x, float y, float stepsDown);
    // Clicks the field (which focuses it) and types text into it.
    bool Type(const std::string& name, const std::string& text);
    // Text to whatever has the focus.
    void TypeText(const std::string& text);
    void PressKey(Render::Key key, std::uint32_t modifiers = 0);

    // The text of a Label or Button, the value of a TextField or DropdownField; empty when missing.
    std::string Text(const std::string& name);
    bool HasClass(const std::string& name, const std::string& className);
    bool Exists(const std::string& name);
    // Displayed (no display none, and so no "hidden" class, on it or an ancestor) and visible.
    bool IsVisible(const std::string& name);
    bool IsEnabled(const std::string& name);
    // Where the named element is, in window pixels (empty when missing).
    Render::PixelRect PixelBounds(const std::string& name);

    // Draws one frame and writes it as a quickly encoded PNG. False on failure (LastError says why).
    bool RenderToPng(const std::string& path);

    const std::string& LastError() const { return lastError; }

private:
    void Inject(const Render::Event& event);

    std::unique_ptr<Render::Window> ownWindow;
    std::unique_ptr<UiRuntime> ownRuntime;
    Render::Window* window;
    UiRuntime* runtime;
    std::shared_ptr<PanelSettings> defaultSettings;
    std::vector<std::shared_ptr<UiDocument>> documents;
    std::string lastError;
};

}  // namespace Engine::Ui
