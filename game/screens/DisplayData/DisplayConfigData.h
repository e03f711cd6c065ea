#pragma once
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/SceneManager.h"

#include <memory>

namespace Engine::CanvasUi {
class Text;
}

namespace Engine::Scene {
class Transform;
}

namespace Services {
class IConfigService;
}

namespace Ui::DisplayData {

// The sample configuration document on canvas labels: its three values, and one row per list entry
// made from the row template under the list container (the container's earlier children go).
class DisplayConfigData final : public Engine::Scene::Component {
public:
    static constexpr const char* TAG = "DisplayConfigData";

    struct Fields {
        Engine::CanvasUi::Text* someBoolValueText = nullptr;
        Engine::CanvasUi::Text* someIntValueText = nullptr;
        Engine::CanvasUi::Text* someStringValueText = nullptr;
        Engine::Scene::Transform* listContainer = nullptr;
        Engine::Scene::SceneManager::Template listItemPrefab;
    };
    void SetFields(Fields fields);

    void Inject(Engine::Di::Container& container) override;
    void Start() override;

    // The document's values and rows; a warning and nothing else while the store has not loaded.
    void DisplayConfig();

private:
    bool IsLoaded() const;
    void ShowRows();

    Engine::Scene::Ref<Engine::CanvasUi::Text> someBoolValueText;
    Engine::Scene::Ref<Engine::CanvasUi::Text> someIntValueText;
    Engine::Scene::Ref<Engine::CanvasUi::Text> someStringValueText;
    Engine::Scene::Ref<Engine::Scene::Transform> listContainer;
    Engine::Scene::SceneManager::Template listItemPrefab;
    std::shared_ptr<Services::IConfigService> configService;
};

}  // namespace Ui::DisplayData
