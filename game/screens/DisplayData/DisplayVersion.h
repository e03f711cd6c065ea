#pragma once
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

namespace Engine::CanvasUi {
class Text;
}

namespace Ui::DisplayData {

// Writes the application version on its label at wake.
class DisplayVersion final : public Engine::Scene::Component {
public:
    void SetText(Engine::CanvasUi::Text* label);
    void Awake() override;

private:
    Engine::Scene::Ref<Engine::CanvasUi::Text> text;
};

}  // namespace Ui::DisplayData
