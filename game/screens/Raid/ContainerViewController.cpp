/*
 * Turns match messages into the view of a loot container and clicks into requests to the server.
 * Bind subscribes to the socket; each message is queued to the main thread, where HandleMessage
 * parses it by opcode and either rebuilds the list or marks one item as taken. Requests go out
 * through Send without waiting, and the list changes when the server answers, not when the player
 * clicks. The current container's id ties both directions together: it decides which updates are
 * accepted and is sent with each pickup.
 */
#include "game/screens/Raid/ContainerViewController.h"

#include "engine/di/Container.h"
#include "engine/net/NakamaMatch.h"
#include "engine/net/NakamaSocket.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/VisualElement.h"
#include "game/backend/Interfaces/INakamaService.h"
#include "game/backend/Interfaces/Models/LootContainerMessages.h"
#include "game/core/Logging/Logger.h"
#include "game/core/Utils/Format.h"
#include "game/core/Utils/MainThreadDispatcher.h"
#include "game/match/interfaces/IMatchmakingService.h"

#include <string_view>

namespace Ui::Raid {

namespace {

using Engine::Ui::Label;
using Engine::Ui::VisualElement;
using Logging::Logger;

}  // namespace

// Binding happens a frame late, and until Bind has run the element pointers are null and no match
// message is heard.
ContainerViewController::ContainerViewController()
    : ScreenController(ScreenDef{TAG, "ContainerView", PanelSettingsRule::Optional, MissingMarkupLine::Short,
                                 BindingTime::OneFrameLater}) {}

// The socket's handler captures this, so it must be taken off before the object goes. After
// OnDisable the call finds no socket and changes nothing.
ContainerViewController::~ContainerViewController() {
    Unsubscribe();
}

void ContainerViewController::Inject(Engine::Di::Container& container) {
    matchmakingService = container.TryResolve<Interfaces::IMatchmakingService>();
    nakamaService = container.TryResolve<Interfaces::INakamaService>();
}

void ContainerViewController::Bind() {
    overlay = Find<VisualElement>("container-overlay");
    titleLabel = Find<Label>("container-title");
    itemsList = Find<Engine::Ui::ScrollView>("container-items");
    statusLabel = Find<Label>("container-status");
    btnClose = Find<Engine::Ui::Button>("btn-close-container");
    // A missing element is reported by name and the loop goes on, so one run names all that are
    // missing and the rest of the view is still bound.
    for (const char* required : {"container-overlay", "container-title", "container-items",
                                 "container-status", "btn-close-container"}) {
        if (!Find(required)) {
            ReportMissing(required);
        }
    }
    BindClick(btnClose, [this] { Close(); });

    // Drops the subscription of an earlier bind first; otherwise a second bind would handle each
    // message twice and lose the id needed to remove the first handler.
    Unsubscribe();
    if (nakamaService) {
        if (const auto socket = nakamaService->SocketClient()) {
            // Raised on the socket's thread: copy what the message says and hand it over. The view may
            // be gone by the time the main thread runs it; then the message is dropped.
            const std::weak_ptr<const void> lifetime = AsyncLifetime();
            socketSubscription =
                socket->OnMatchState().Add([this, lifetime](const Engine::Net::NakamaMatchState& state) {
                    Utils::MainThreadDispatcher::Enqueue(
                        [this, lifetime, opCode = state.opCode, body = state.state] {
                            // The test runs on the main thread, the one the view lives on, so the
                            // view cannot vanish between the test and the call.
                            if (!lifetime.expired()) {
                                HandleMessage(opCode, body);
                            }
                        });
                });
            // Remembers the very socket that was subscribed to, since the service may hand out
            // another one later. It is held weakly so that this view does not keep a closed
            // connection alive.
            subscribedSocket = socket;
        }
    }
    Logger::Debug("ContainerView initialized", TAG);
}

void ContainerViewController::OnDisable() {
    Unsubscribe();
    ScreenController::OnDisable();
}

// If the socket is already gone, its handler list went with it and there is nothing to remove.
// Clearing both fields makes repeated calls harmless.
void ContainerViewController::Unsubscribe() {
    if (const auto socket = subscribedSocket.lock()) {
        socket->OnMatchState().Remove(socketSubscription);
    }
    subscribedSocket.reset();
    socketSubscription = 0;
}

// The view points into body without copying, and the parse ends before body does. Opcodes other
// than the two below are ignored, as the match carries other traffic on the same event.
void ContainerViewController::HandleMessage(std::int64_t opCode, const std::vector<std::uint8_t>& body) {
    const std::string_view text(reinterpret_cast<const char*>(body.data()), body.size());
    // An unreadable body throws to the dispatcher, which reports it; the view stays as it was.
    if (opCode == CONTAINER_UPDATED) {
        ApplyUpdate(Models::ModelJson::Parse<Models::ContainerUpdate>(text));
    } else if (opCode == CONTAINER_CONTENTS) {
        ShowContents(Models::ModelJson::Parse<Models::ContainerContents>(text));
    }
}

void ContainerViewController::ShowContents(const Models::ContainerContents& contents) {
    // The id comes from the message, not from the last request, so later pickups and updates refer
    // to the container that is on screen.
    currentContainerId = contents.container_id;
    if (overlay) {
        overlay->RemoveFromClassList("hidden");
    }
    // A locked container shows the needed key in place of items and leaves early, so no take
    // buttons are made for it.
    if (contents.is_locked) {
        SetText(titleLabel, "Заперто");
        if (itemsList) {
            itemsList->Clear();
            itemsList->Add(MakeLabel("Нужен ключ: " + contents.required_key, "locked-message"));
        }
        SetText(statusLabel, "");
        return;
    }
    SetText(titleLabel, "Контейнер");
    if (itemsList) {
        itemsList->Clear();
    }
    // A missing list and an empty one both count as an empty container. The old rows are already
    // cleared by then, so nothing of the previous container stays visible.
    if (!contents.items || contents.items->empty()) {
        SetText(statusLabel, "Пусто");
        return;
    }
    for (const Models::ContainerLootItem& item : *contents.items) {
        auto row = Engine::Ui::Make<VisualElement>();
        row->AddToClassList("loot-item-row");
        row->Add(MakeLabel(item.item_slug, "loot-item-name"));
        row->Add(MakeLabel(Utils::Format("x{0}", item.quantity), "loot-item-qty"));
        auto take = Engine::Ui::Make<Engine::Ui::Button>("Взять");
        take->AddToClassList("btn-take");
        // The name is the link to ApplyUpdate, which finds the button again by it: the item with
        // id "7" gets "take-7". Both places must build the name alike.
        take->SetName("take-" + item.id);
        // The click comes long after the parsed message is gone, so the handler owns a copy of the
        // id and holds no reference to item.
        const std::string id = item.id;
        BindClick(take, [this, id] { TakeItem(id); });
        row->Add(take);
        if (itemsList) {
            itemsList->Add(row);
        }
    }
    SetText(statusLabel, Utils::Format("{0} предметов", static_cast<int>(contents.items->size())));
}

// Updates for another container are dropped, as are those that come after Close has reset the id.
// The row stays in the list with its button disabled; an item id without a button changes nothing.
void ContainerViewController::ApplyUpdate(const Models::ContainerUpdate& update) {
    if (!currentContainerId || update.container_id != *currentContainerId || !overlay) {
        return;
    }
    if (auto button = overlay->Q<Engine::Ui::Button>("take-" + update.loot_item_id)) {
        button->SetText("Забрано");
        button->SetEnabled(false);
        button->AddToClassList("taken");
    }
}

// Callers must have checked matchmakingService, which is used here without a test. With no match,
// no match id or no socket the message is dropped silently.
void ContainerViewController::Send(std::int64_t opCode, std::string body) {
    const auto& match = matchmakingService->CurrentMatch();
    const auto socket = nakamaService ? nakamaService->SocketClient() : nullptr;
    if (!match || !match->MatchId || !socket) {
        return;
    }
    std::vector<std::uint8_t> bytes(body.begin(), body.end());
    Engine::Async::Forget(socket->SendMatchStateAsync(*match->MatchId, opCode, std::move(bytes)),
                          "ContainerView match message");
}

void ContainerViewController::OpenContainer(const std::string& containerId) {
    if (!matchmakingService || !matchmakingService->IsInMatch()) {
        return;
    }
    Send(CLIENT_INTERACT, nlohmann::ordered_json(Models::InteractRequest{containerId}).dump());
    // Set right after the request and before any answer, so updates for this container pass the
    // test in ApplyUpdate. The overlay itself stays as it is until the contents arrive.
    currentContainerId = containerId;
    Logger::Debug("Запрос содержимого контейнера: " + containerId, TAG);
}

// Leaves the button alone: it turns to its taken state when the server's update arrives, so a
// refused pickup does not look like a successful one.
void ContainerViewController::TakeItem(const std::string& lootItemId) {
    if (!matchmakingService || !matchmakingService->IsInMatch() || !currentContainerId ||
        currentContainerId->empty()) {
        return;
    }
    Send(CLIENT_PICKUP_ITEM,
         nlohmann::ordered_json(Models::PickupRequest{*currentContainerId, lootItemId}).dump());
    Logger::Debug("Запрос на взятие предмета: " + lootItemId, TAG);
}

// Hides the overlay by its style class and leaves the component enabled, so the subscription goes
// on. Resetting the id makes ApplyUpdate and TakeItem ignore the closed container.
void ContainerViewController::Close() {
    if (overlay) {
        overlay->AddToClassList("hidden");
    }
    currentContainerId.reset();
}

}  // namespace Ui::Raid
