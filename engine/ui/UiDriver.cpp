/*
 * Turns calls such as Click or Type into window events and runs a runtime update after each one,
 * so every step acts on a tree that has reacted to the step before. Named actions and queries go
 * through Find, which updates first and searches the panels anew, so no element is cached between
 * calls. Positions are window pixels, which PixelBounds derives from panel units. Operations that
 * can fail return null or false and leave the reason in lastError, which a later success does not
 * clear.
 */
#include "engine/ui/UiDriver.h"

#include "engine/render/Window.h"
#include "engine/ui/DropdownField.h"
#include "engine/ui/Panel.h"
#include "engine/ui/PanelSettings.h"
#include "engine/ui/TextElement.h"
#include "engine/ui/TextField.h"
#include "engine/ui/UiDocument.h"
#include "engine/ui/UiResources.h"
#include "engine/ui/UiRuntime.h"
#include "engine/ui/VisualTreeAsset.h"

#include <algorithm>
#include <filesystem>

namespace Engine::Ui {

// The members are initialised in the order the header declares them: the window has to exist
// before the runtime that is built on it, and both before the raw pointers taken from them.
UiDriver::UiDriver(int width, int height)
    : ownWindow(std::make_unique<Render::Window>(Render::WindowDef{"ui-driver", width, height, true, false})),
      ownRuntime(std::make_unique<UiRuntime>(*ownWindow)),
      window(ownWindow.get()),
      runtime(ownRuntime.get()) {}

// The owning pointers stay null here, so the caller's window and runtime must outlive the driver.
UiDriver::UiDriver(Render::Window& existingWindow, UiRuntime& existingRuntime)
    : window(&existingWindow), runtime(&existingRuntime) {}

UiDriver::~UiDriver() {
    // Documents are released first, since their destructor takes their root off the panel, then
    // the settings, then the runtime; an own window goes last, with the members. A document the
    // caller still holds lives on past this point.
    documents.clear();
    defaultSettings.reset();
    ownRuntime.reset();
}

const std::shared_ptr<PanelSettings>& UiDriver::DefaultPanelSettings() {
    // Made on first use and then shared, so all documents loaded without settings land on the same
    // panel settings.
    if (!defaultSettings) {
        defaultSettings = std::make_shared<PanelSettings>();
        defaultSettings->scaleMode = PanelScaleMode::ConstantPixelSize;
    }
    return defaultSettings;
}

std::shared_ptr<UiDocument> UiDriver::LoadDocument(const std::string& resourcePath,
                                                   std::shared_ptr<PanelSettings> settings) {
    const std::filesystem::path file = UiResources::FileFor(resourcePath, UiResources::MARKUP_EXTENSION);
    // With an error code the check reports false instead of throwing. Testing for the file first
    // is what lets a missing file and a malformed one give different messages.
    std::error_code code;
    if (!std::filesystem::is_regular_file(file, code)) {
        lastError = "markup " + file.string() + " not found";
        return nullptr;
    }
    auto asset = UiResources::LoadVisualTreeAsset(resourcePath);
    if (!asset) {
        lastError = "markup " + file.string() + " is malformed (see the console)";
        return nullptr;
    }
    auto document = std::make_shared<UiDocument>();
    // Settings and markup are set before Enable, so the tree is built and attached once.
    document->SetPanelSettings(settings ? std::move(settings) : DefaultPanelSettings());
    document->SetVisualTreeAsset(std::move(asset));
    document->Enable();
    documents.push_back(document);
    Layout();
    return document;
}

void UiDriver::Resize(int width, int height) {
    window->SetSize(width, height);
    Layout();
}

void UiDriver::Layout() {
    runtime->Update();
}

std::shared_ptr<VisualElement> UiDriver::Find(const std::string& name) {
    Layout();
    std::vector<Panel*> panels = Panel::All();
    // Panel::All lists the topmost panel last, so the list is reversed to search from the top.
    std::reverse(panels.begin(), panels.end());
    std::shared_ptr<VisualElement> hiddenMatch;
    for (Panel* panel : panels) {
        for (const auto& match : panel->VisualTree().Query<VisualElement>(name)) {
            if (match->IsDisplayed()) {
                return match;
            }
            // Remembers the first hidden match but goes on searching. With a hidden "ok" on the
            // top panel and a displayed "ok" below it, the lower one is returned; the hidden one
            // is returned only when no panel has a displayed match.
            if (!hiddenMatch) {
                hiddenMatch = match;
            }
        }
    }
    return hiddenMatch;
}

void UiDriver::Inject(const Render::Event& event) {
    window->InjectEvent(event);
    Layout();
}

void UiDriver::PointerDown(float x, float y) {
    Render::Event move;
    move.type = Render::EventType::MouseMove;
    move.x = x;
    move.y = y;
    // The move gets an update of its own before the press, so the pointer is already at the
    // position when the button goes down.
    Inject(move);
    Render::Event down;
    down.type = Render::EventType::MouseButtonDown;
    down.x = x;
    down.y = y;
    down.button = Render::MouseButton::Left;
    down.clicks = 1;
    Inject(down);
}

// Sends no move first, unlike PointerDown: the release simply carries its own position.
void UiDriver::PointerUp(float x, float y) {
    Render::Event up;
    up.type = Render::EventType::MouseButtonUp;
    up.x = x;
    up.y = y;
    up.button = Render::MouseButton::Left;
    up.clicks = 1;
    Inject(up);
}

void UiDriver::ClickAt(float x, float y) {
    Layout();
    PointerDown(x, y);
    PointerUp(x, y);
}

void UiDriver::Wheel(float x, float y, float stepsDown) {
    Layout();
    Render::Event move;
    move.type = Render::EventType::MouseMove;
    move.x = x;
    move.y = y;
    Inject(move);
    Render::Event wheel;
    wheel.type = Render::EventType::MouseWheel;
    wheel.x = x;
    wheel.y = y;
    // The window event counts the other way round: 3 steps down become a wheelY of -3.
    wheel.wheelY = -stepsDown;
    Inject(wheel);
}

bool UiDriver::Click(const std::string& name) {
    const auto element = Find(name);
    if (!element) {
        lastError = "no element named \"" + name + "\"";
        return false;
    }
    // Find can return a hidden element, so existence alone is not enough to click.
    if (!element->IsDisplayed() || element->GetPanel() == nullptr) {
        lastError = "element \"" + name + "\" is not displayed";
        return false;
    }
    const Render::PixelRect bounds = PixelBounds(name);
    // Bounds at x 100 with width 40 give a click at x 120. Whatever lies on top at that point
    // receives it.
    ClickAt(bounds.x + bounds.width / 2.0f, bounds.y + bounds.height / 2.0f);
    return true;
}

bool UiDriver::Type(const std::string& name, const std::string& text) {
    // True means that the click and the text were sent, not that the field took them.
    if (!Click(name)) {
        return false;
    }
    TypeText(text);
    return true;
}

void UiDriver::TypeText(const std::string& text) {
    Render::Event input;
    input.type = Render::EventType::TextInput;
    // The whole string travels in one event, not one per character.
    input.text = text;
    Inject(input);
}

void UiDriver::PressKey(Render::Key key, std::uint32_t modifiers) {
    Render::Event down;
    down.type = Render::EventType::KeyDown;
    down.key = key;
    down.modifiers = modifiers;
    Inject(down);
    // Copying the press keeps key and modifiers equal in the release. No TextInput event is sent,
    // so characters have to go through TypeText.
    Render::Event up = down;
    up.type = Render::EventType::KeyUp;
    Inject(up);
}

std::string UiDriver::Text(const std::string& name) {
    const auto element = Find(name);
    // A cast of a null element gives null, so a missing name falls through to the empty string, as
    // does an element of another type. A password field gives its typed value, not the mask.
    if (auto* text = dynamic_cast<TextElement*>(element.get())) {
        return text->Text();
    }
    if (auto* field = dynamic_cast<TextField*>(element.get())) {
        return field->Value();
    }
    if (auto* dropdown = dynamic_cast<DropdownField*>(element.get())) {
        return dropdown->Value();
    }
    return {};
}

bool UiDriver::HasClass(const std::string& name, const std::string& className) {
    const auto element = Find(name);
    // False also when nothing has the name, so a negative answer does not prove that the element
    // exists; the same holds for IsVisible and IsEnabled.
    return element && element->ClassListContains(className);
}

bool UiDriver::Exists(const std::string& name) {
    return Find(name) != nullptr;
}

bool UiDriver::IsVisible(const std::string& name) {
    const auto element = Find(name);
    return element && element->GetPanel() != nullptr && element->IsVisible();
}

bool UiDriver::IsEnabled(const std::string& name) {
    const auto element = Find(name);
    return element && element->EnabledInHierarchy();
}

Render::PixelRect UiDriver::PixelBounds(const std::string& name) {
    const auto element = Find(name);
    if (!element || element->GetPanel() == nullptr) {
        return {};
    }
    // Layout works in panel units: at scale 2, an element at x 10 with width 50 covers 100 pixels
    // from x 20.
    const float scale = element->GetPanel()->Scale();
    const LayoutRect& world = element->WorldBound();
    return {world.x * scale, world.y * scale, world.width * scale, world.height * scale};
}

bool UiDriver::RenderToPng(const std::string& path) {
    // Brings the layout up to date before drawing, so the picture shows changes made directly on
    // elements since the last action.
    Layout();
    window->BeginFrame({0.0f, 0.0f, 0.0f, 1.0f});
    runtime->Render();
    window->Present();
    if (!window->SaveScreenshot(path, Platform::PngEncoding::Fast)) {
        lastError = "cannot write " + path;
        return false;
    }
    return true;
}

}  // namespace Engine::Ui
