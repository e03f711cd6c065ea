#pragma once
#include "game/screens/Common/ScreenController.h"
#include "game/screens/interfaces/IConnectionErrorScreen.h"

#include <memory>

namespace Interfaces {
class IThemeService;
}

namespace Ui::Status {

// The notice the start-up sequence shows when the game-server sign-in fails, so the player is not
// left on an empty screen. It only tells; the sequence does not retry. Main thread only.
class ConnectionErrorScreen final : public ScreenController, public IConnectionErrorScreen {
public:
    static constexpr const char* TAG = "ConnectionError";

    ConnectionErrorScreen();

    void Inject(Engine::Di::Container& container) override;
    void Show() override;

protected:
    void Bind() override;

private:
    std::shared_ptr<Interfaces::IThemeService> themeService;
};

}  // namespace Ui::Status
