#pragma once
#include <string>

namespace Ui::LoadingScreen {

// One shown loading screen as a scene's boot drives it while its map loads. Main thread only.
class ILoadingScreen {
public:
    virtual ~ILoadingScreen() = default;
    // progress from 0 to 1 (clamped).
    virtual void SetProgress(float progress) = 0;
    virtual void SetStatus(const std::string& status) = 0;
    virtual void SetTitle(const std::string& title) = 0;
    virtual void SetMapName(const std::string& name) = 0;
};

}  // namespace Ui::LoadingScreen
