#pragma once
#include "game/screens/Common/ScreenController.h"
#include "game/screens/interfaces/IContainerView.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Engine::Net {
class NakamaSocket;
}
namespace Engine::Ui {
class Button;
class Label;
class ScrollView;
class VisualElement;
}  // namespace Engine::Ui

namespace Interfaces {
class IMatchmakingService;
class INakamaService;
}  // namespace Interfaces

namespace Models {
struct ContainerContents;
struct ContainerUpdate;
}  // namespace Models

namespace Ui::Raid {

// The in-raid view of one loot container, spoken through match messages: it asks for a container's
// contents (opcode 102) and for one item (110), and shows the contents (24) and taken items (25)
// that the server sends. Messages arrive on the socket's thread and are handed to the main thread
// before anything reads them; one that arrives after the view is gone is dropped. Main thread only.
class ContainerViewController final : public ScreenController, public IContainerView {
public:
    static constexpr const char* TAG = "ContainerView";
    static constexpr std::int64_t CLIENT_INTERACT = 102;
    static constexpr std::int64_t CLIENT_PICKUP_ITEM = 110;
    static constexpr std::int64_t CONTAINER_CONTENTS = 24;
    static constexpr std::int64_t CONTAINER_UPDATED = 25;

    ContainerViewController();
    ~ContainerViewController() override;

    void Inject(Engine::Di::Container& container) override;

    // Asks the server for the container's contents; nothing outside a match.
    void OpenContainer(const std::string& containerId) override;
    // Asks the server for one item of the shown container; nothing outside a match or while closed.
    void TakeItem(const std::string& lootItemId);
    void Close();

    const std::optional<std::string>& CurrentContainerId() const { return currentContainerId; }

protected:
    void Bind() override;
    void OnDisable() override;

private:
    void Unsubscribe();
    void HandleMessage(std::int64_t opCode, const std::vector<std::uint8_t>& body);
    void ShowContents(const Models::ContainerContents& contents);
    void ApplyUpdate(const Models::ContainerUpdate& update);
    void Send(std::int64_t opCode, std::string body);

    std::shared_ptr<Interfaces::IMatchmakingService> matchmakingService;
    std::shared_ptr<Interfaces::INakamaService> nakamaService;

    std::shared_ptr<Engine::Ui::VisualElement> overlay;
    std::shared_ptr<Engine::Ui::Label> titleLabel;
    std::shared_ptr<Engine::Ui::ScrollView> itemsList;
    std::shared_ptr<Engine::Ui::Label> statusLabel;
    std::shared_ptr<Engine::Ui::Button> btnClose;

    std::optional<std::string> currentContainerId;

    std::weak_ptr<Engine::Net::NakamaSocket> subscribedSocket;
    std::uint64_t socketSubscription = 0;
};

}  // namespace Ui::Raid
