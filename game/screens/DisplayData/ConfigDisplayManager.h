#pragma once
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

#include <memory>

namespace Services {
class IConfigService;
}

namespace Ui::DisplayData {

class DisplayConfigData;

// Shows the sample configuration once: before its first frame, or on the first frame after that on
// which the store holds every document. A later reload is not shown again unless ForceRefresh asks.
class ConfigDisplayManager final : public Engine::Scene::Component {
public:
    void SetDisplayConfigData(DisplayConfigData* display);
    void Inject(Engine::Di::Container& container) override;
    void Start() override;
    void Update() override;

    void ForceRefresh();
    bool IsConfigReady() const;
    bool WasConfigLoaded() const { return wasConfigLoaded; }

private:
    void RefreshWhenLoaded();
    void RefreshDisplay();

    Engine::Scene::Ref<DisplayConfigData> displayConfigData;
    std::shared_ptr<Services::IConfigService> configService;
    bool wasConfigLoaded = false;
};

}  // namespace Ui::DisplayData
