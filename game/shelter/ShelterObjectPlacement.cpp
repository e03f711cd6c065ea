/*
 * Runs the placement mode frame by frame: StartPlacement makes the preview, Update moves and tints
 * it and then reads the input, and a left click on a free spot leads to PlaceObject. The preview,
 * the catalog id, the template name and the mode flag are the shared state, and CancelPlacement
 * clears all four. A finished placement leaves through CancelPlacement too, so
 * OnPlacementCancelled follows OnObjectPlaced. Moving comes before input within a frame, so a
 * click acts on the spot under the pointer now, not on last frame's.
 */
#include "game/shelter/ShelterObjectPlacement.h"

#include "engine/canvasui/CanvasPass.h"
#include "engine/core/Console.h"
#include "engine/input/Keyboard.h"
#include "engine/input/Mouse.h"
#include "engine/physics2d/BoxCollider2D.h"
#include "engine/physics2d/Collider2D.h"
#include "engine/physics2d/Physics2D.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera2D.h"
#include "engine/render2d/SpriteRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Object.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Transform.h"
#include "game/camera/PixelPerfectCamera.h"
#include "game/core/Data/ShelterObjectData.h"
#include "game/core/Utils/Format.h"
#include "game/shelter/ShelterObject.h"

#include <cmath>
#include <limits>

namespace Shelter {

namespace {

using Engine::Input::Key;
using Engine::Input::Keyboard;
using Engine::Input::Mouse;
using Engine::Scene::GameObject;

// With no current keyboard the key counts as not pressed.
bool KeyPressed(Key key) {
    const Keyboard* keyboard = Keyboard::Current();
    return keyboard != nullptr && keyboard->WasPressedThisFrame(key);
}

// True only when there is a current mouse; HandleInput relies on that when it dereferences
// Mouse::Current() after this test.
bool ButtonPressed(Mouse::Button button) {
    const Mouse* mouse = Mouse::Current();
    return mouse != nullptr && mouse->WasPressedThisFrame(button);
}

// The box a placed object answers the occupancy test with: its sprite's rectangle in its own space,
// else one world unit.
void FitBox(Engine::Physics::BoxCollider2D& box, const GameObject& object) {
    const auto* renderer = object.GetComponent<Engine::Render::SpriteRenderer>();
    // Leaves the box at the size it was created with.
    if (renderer == nullptr || !renderer->GetSprite()) {
        return;
    }
    const Engine::Render::Sprite& sprite = *renderer->GetSprite();
    const Engine::Vector2 size = sprite.WorldSize();
    box.SetSize(size);
    // Moves the box from the pivot to the middle of the sprite: a 2 by 3 sprite with its pivot at
    // (0.5, 0) gets the offset (0, 1.5).
    box.SetOffset({(0.5f - sprite.pivot.x) * size.x, (0.5f - sprite.pivot.y) * size.y});
}

// Whether the pointer is over the canvas UI (a panel button, say): its clicks belong to the UI, not to
// the ground under it.
bool PointerOverCanvas(const Mouse& mouse) {
    const Engine::Vector2Int output{Engine::Platform::Screen::Width(), Engine::Platform::Screen::Height()};
    return Engine::CanvasUi::CanvasPass::ObjectAt(mouse.Position(), output) != nullptr;
}

}  // namespace

void ShelterObjectPlacement::Awake() {
    // A camera that is already set wins. If the search finds none either, UpdatePreviewPosition
    // returns early and the preview stays where it was made.
    if (!mainCamera) {
        for (auto* camera : Engine::Scene::Object::FindObjectsOfType<Ui::Control::PixelPerfectCamera>()) {
            mainCamera = camera;
            break;
        }
    }
}

void ShelterObjectPlacement::StartPlacement(const std::string& catalogId, const std::string& templateName) {
    if (catalogId.empty() || templateName.empty()) {
        Engine::Console::Error("[ShelterObjectPlacement] Неверные параметры для размещения");
        return;
    }
    currentCatalogId = catalogId;
    // Starting while another item is being placed drops the old preview without raising
    // OnPlacementCancelled, so listeners see a change of item, not an end of the mode.
    DestroyPreview();
    GameObject* preview = Engine::Scene::SceneManager::Instance().Instantiate(templateName);
    if (preview == nullptr) {
        // The scene manager has named the missing template; there is nothing to place.
        currentCatalogId.reset();
        return;
    }
    preview->SetName(preview->Name() + " (preview)");
    // The preview must not stand in the way of the player or of its own occupancy test.
    for (auto* collider : preview->GetComponentsInChildren<Engine::Physics::Collider2D>(true)) {
        collider->SetEnabled(false);
    }
    currentPreview = preview;
    currentTemplate = templateName;
    // Set only once the preview and its template are in place: from here Update starts working and
    // the menu key is claimed.
    isPlacementMode = true;
    Engine::Console::Log("[ShelterObjectPlacement] Режим размещения: " + catalogId);
}

void ShelterObjectPlacement::CancelPlacement() {
    DestroyPreview();
    currentCatalogId.reset();
    currentTemplate.clear();
    isPlacementMode = false;
    // Raised after the state is cleared, so a listener finds IsPlacing false and can start the
    // next placement from here.
    OnPlacementCancelled.Invoke();
    Engine::Console::Log("[ShelterObjectPlacement] Размещение отменено");
}

void ShelterObjectPlacement::DestroyPreview() {
    if (GameObject* preview = currentPreview.Get()) {
        Engine::Scene::Object::Destroy(*preview);
    }
    // Cleared at once, so later calls in this frame find no preview, whether or not the engine has
    // removed the object yet.
    currentPreview = nullptr;
}

void ShelterObjectPlacement::RotatePreview(float angle) {
    if (GameObject* preview = currentPreview.Get()) {
        preview->transform().SetRotation(preview->transform().Rotation() + angle);
    }
}

void ShelterObjectPlacement::Update() {
    if (!isPlacementMode) {
        return;
    }
    UpdatePreviewPosition();
    HandleInput();
}

void ShelterObjectPlacement::OnDisable() {
    // Runs whether or not anything is being placed, so listeners of OnPlacementCancelled must
    // accept the event while idle.
    CancelPlacement();
}

Engine::Vector3 ShelterObjectPlacement::SnapToGrid(Engine::Vector3 point) const {
    // Also keeps the division below from a zero grid size. With gridSize 0.5, x = 1.3 gives 2.6,
    // rounds to 3 and lands on 1.5, while x = 1.25 gives exactly 2.5, rounds to the even 2 and
    // lands on 1.0.
    if (!snapToGrid || gridSize <= 0.0f) {
        return point;
    }
    // The map lies in the x-y plane seen from above: those are the ground's two axes.
    return {gridSize * std::nearbyint(point.x / gridSize), gridSize * std::nearbyint(point.y / gridSize),
            point.z};
}

void ShelterObjectPlacement::UpdatePreviewPosition() {
    GameObject* preview = currentPreview.Get();
    const Ui::Control::PixelPerfectCamera* camera = mainCamera.Get();
    const Mouse* mouse = Mouse::Current();
    if (preview == nullptr || camera == nullptr || mouse == nullptr) {
        return;
    }
    const Engine::Render::Camera2D view =
        camera->View(Engine::Platform::Screen::Width(), Engine::Platform::Screen::Height());
    // The ray has no length limit, so the camera's distance from the ground does not matter.
    const auto hit = Engine::Physics::Physics2D::Raycast(view.ScreenPointToRay(mouse->Position()),
                                                         std::numeric_limits<float>::infinity(), groundLayer);
    // Off the ground the preview keeps its last spot and tint.
    if (!hit) {
        return;
    }
    // The snapped spot is tested, not the raw pointer position. HandleInput tests the preview's
    // position, which is this same spot, so tint and click go by the same point.
    const Engine::Vector3 spot = SnapToGrid(hit->point);
    preview->transform().SetPosition(spot);
    TintPreview(IsPositionValid(spot));
}

void ShelterObjectPlacement::TintPreview(bool valid) {
    if (GameObject* preview = currentPreview.Get()) {
        for (auto* renderer : preview->GetComponentsInChildren<Engine::Render::SpriteRenderer>(true)) {
            renderer->SetColor(valid ? validPlacementMaterial : invalidPlacementMaterial);
        }
    }
}

void ShelterObjectPlacement::HandleInput() {
    // Cancelling is checked first and ends the frame's input, so pressing left and right in the
    // same frame places nothing.
    if (ButtonPressed(Mouse::Button::Right) || KeyPressed(Key::Escape)) {
        CancelPlacement();
        return;
    }
    if (ButtonPressed(Mouse::Button::Left) && !PointerOverCanvas(*Mouse::Current())) {
        if (const GameObject* preview = currentPreview.Get()) {
            const Engine::Vector3 position = preview->transform().Position();
            // PlaceObject does not test the spot itself; a caller that wants only free spots has
            // to ask first, as here.
            if (IsPositionValid(position)) {
                PlaceObject(position);
            }
        }
    }
    // Q wins when both keys go down in the same frame.
    if (KeyPressed(Key::Q)) {
        RotatePreview(-ROTATION_STEP);
    } else if (KeyPressed(Key::E)) {
        RotatePreview(ROTATION_STEP);
    }
}

bool ShelterObjectPlacement::IsPositionValid(Engine::Vector3 position) const {
    const GameObject* preview = currentPreview.Get();
    for (const auto* collider :
         Engine::Physics::Physics2D::OverlapSphere(position, OCCUPIED_RADIUS, groundLayer)) {
        const GameObject& holder = collider->gameObject();
        // The ground's own collider is in the mask as well and is passed over because its object
        // carries no ShelterObject. What counts is the distance to the collider, not to the
        // object's centre: in one row, a box spanning x 2 to 4 blocks a spot at x = 2, while a
        // spot at x = 1 reaches only to 1.5 and is free.
        if (&holder != preview && holder.GetComponent<ShelterObject>() != nullptr) {
            return false;
        }
    }
    return true;
}

void ShelterObjectPlacement::PlaceObject(Engine::Vector3 position) {
    const GameObject* preview = currentPreview.Get();
    // Read now, because CancelPlacement at the end destroys the preview.
    const float rotation = preview != nullptr ? preview->transform().Rotation() : 0.0f;
    // A copy of its own, so the record and the log line keep the id even if a listener of
    // OnObjectPlaced changes the mode.
    const std::string catalogId = currentCatalogId.value_or(std::string());
    // A fresh copy of the template rather than of the preview: the preview's tint and its disabled
    // collider are the placement mode's, not the placed object's.
    GameObject* placed = currentTemplate.empty()
                             ? nullptr
                             : Engine::Scene::SceneManager::Instance().Instantiate(currentTemplate, position);
    if (placed != nullptr) {
        placed->transform().SetRotation(rotation);
        for (auto* collider : placed->GetComponents<Engine::Physics::Collider2D>()) {
            // Disabled before it is destroyed, so it stops taking part even if the destruction
            // happens later.
            collider->SetEnabled(false);
            Engine::Scene::Object::Destroy(*collider);
        }
        auto& box = placed->AddComponent<Engine::Physics::BoxCollider2D>();
        FitBox(box, *placed);
        // A trigger can be found by the occupancy query without blocking movement.
        box.SetIsTrigger(true);
        auto& shelterObject = placed->AddComponent<ShelterObject>();
        shelterObject.SetCatalogId(catalogId);
        shelterObject.SetObjectType(DetermineObjectType(catalogId));
    }

    auto record = std::make_shared<Data::ShelterObjectData>();
    record->SetCatalogId(catalogId);
    record->SetObjectType(DetermineObjectType(catalogId));
    record->SetPosition(position);
    // Three presses of Q from 0 leave the preview at -135; the record stores 225, while the placed
    // transform keeps -135.
    record->SetRotation(ShelterObject::NormalizedDegrees(rotation));
    OnObjectPlaced.Invoke(record);
    Engine::Console::Log(Utils::Format("[ShelterObjectPlacement] Объект размещен: {0} at {1}", catalogId,
                                       Utils::PositionText(position)));
    // Ends whatever placement is current, including one that a listener of OnObjectPlaced has just
    // started; one started from OnPlacementCancelled survives.
    CancelPlacement();
}

std::string ShelterObjectPlacement::DetermineObjectType(const std::string& catalogId) {
    // The match is case-sensitive and includes the underscore, so an empty id or a plain
    // "building" falls through to "decoration".
    if (catalogId.starts_with("building_")) {
        return "building";
    }
    if (catalogId.starts_with("crop_")) {
        return "crop";
    }
    return "decoration";
}

}  // namespace Shelter
