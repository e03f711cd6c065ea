#pragma once
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "game/core/Configs/GameConfig.h"

namespace Engine::CanvasUi {
class Text;
}

namespace Ui::DisplayData {

// One row of the sample configuration's list, each field on a label of its own (a missing label is
// skipped).
class ConfigItemDisplay final : public Engine::Scene::Component {
public:
    struct Labels {
        Engine::CanvasUi::Text* idText = nullptr;
        Engine::CanvasUi::Text* priceText = nullptr;
        Engine::CanvasUi::Text* priceTypeText = nullptr;
        Engine::CanvasUi::Text* rewardCountText = nullptr;
        Engine::CanvasUi::Text* rewardTypeText = nullptr;
    };
    void SetLabels(const Labels& labels);

    void SetupItem(const Configs::ConfigItem& item);
    const Configs::ConfigItem& GetCurrentItem() const { return currentItem; }

private:
    Engine::Scene::Ref<Engine::CanvasUi::Text> idText;
    Engine::Scene::Ref<Engine::CanvasUi::Text> priceText;
    Engine::Scene::Ref<Engine::CanvasUi::Text> priceTypeText;
    Engine::Scene::Ref<Engine::CanvasUi::Text> rewardCountText;
    Engine::Scene::Ref<Engine::CanvasUi::Text> rewardTypeText;
    Configs::ConfigItem currentItem;
};

}  // namespace Ui::DisplayData
