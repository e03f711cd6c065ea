#pragma once
#include "engine/core/Console.h"
#include "game/backend/Interfaces/INakamaService.h"
#include "game/core/Services/IConfigService.h"
#include "game/match/MatchEvents/IMatchEventProcessor.h"
#include "game/match/MatchEvents/ProcessorSupport.h"
#include "game/match/Protocol/JsonBody.h"
#include "game/match/interfaces/IPlayerSpawnManagerProvider.h"

#include <exception>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace Network::MatchEvents {

// A processor that decodes the body into TData and applies its rule. The body is JSON (UTF-8 text),
// or, when the processor was given the configuration service and "useBinaryProtocol" is set, whatever
// DeserializeBinary makes of it (JSON unless a processor overrides it). Any failure is written to the
// console with the processor's class name and drops only that message. Main thread only.
template <typename TData>
class BaseMatchEventProcessor : public IMatchEventProcessor {
public:
    void Process(std::span<const std::uint8_t> data) override {
        try {
            bool decoded = false;
            if (ProcessorSupport::UseBinaryProtocol(ConfigService.get())) {
                decoded = DeserializeBinaryInto(data, lastRecord);
            } else if (std::optional<TData> parsed = ReadJsonBody<TData>(data)) {
                lastRecord = std::move(*parsed);
                decoded = true;
            }
            if (!decoded) {
                Engine::Console::Error("[" + processorName + "] Не удалось десериализовать " + recordName);
                return;
            }
            ProcessEvent(lastRecord);
        } catch (const std::exception& error) {
            Engine::Console::Error("[" + processorName + "] Ошибка обработки события: " + error.what() +
                                   "\nStackTrace: " + ProcessorSupport::ExceptionTypeName(error));
        } catch (...) {
            Engine::Console::Error("[" + processorName + "] Ошибка обработки события: " +
                                   std::string("unknown exception") + "\nStackTrace: ");
        }
    }

protected:
    // processorName and recordName are the class names that error lines carry. configService may be
    // null: the processor then always decodes JSON.
    BaseMatchEventProcessor(std::string processor, std::string record,
                            std::shared_ptr<Interfaces::INakamaService> nakamaService,
                            std::shared_ptr<Interfaces::IPlayerSpawnManagerProvider> spawnManagerProvider,
                            std::shared_ptr<Services::IConfigService> configService = nullptr)
        : NakamaService(std::move(nakamaService)),
          PlayerSpawnManagerProvider(std::move(spawnManagerProvider)),
          ConfigService(std::move(configService)),
          processorName(std::move(processor)),
          recordName(std::move(record)) {}

    // The binary decode of the body into into, which holds the message before (or a fresh record);
    // false when it cannot be had. Throws for a body it cannot walk; a failed decode may leave into
    // changed, and it is not handed on.
    virtual bool DeserializeBinaryInto(std::span<const std::uint8_t> data, TData& into) {
        std::optional<TData> parsed = ReadJsonBody<TData>(data);
        if (parsed) {
            into = std::move(*parsed);
        }
        return parsed.has_value();
    }
    // The processor's rule for one decoded record. eventData is overwritten by the next message:
    // what must outlive the call is copied.
    virtual void ProcessEvent(const TData& eventData) = 0;

    // The game-server session's user id; "unknown" without a session.
    std::string GetLocalPlayerId() const { return ProcessorSupport::LocalPlayerId(NakamaService.get()); }
    // Both ids non-empty and equal; needs no match id.
    bool IsLocalPlayer(std::string_view playerId) const {
        return ProcessorSupport::IsLocalPlayerId(NakamaService.get(), playerId);
    }
    bool NetworkDebugLogs() const { return ProcessorSupport::NetworkDebugLogs(ConfigService.get()); }

    std::shared_ptr<Interfaces::INakamaService> NakamaService;
    std::shared_ptr<Interfaces::IPlayerSpawnManagerProvider> PlayerSpawnManagerProvider;
    std::shared_ptr<Services::IConfigService> ConfigService;

private:
    std::string processorName;
    std::string recordName;
    // The last decoded message; each message decodes into it, so a stream of messages reuses its
    // storage (the position messages' player lists).
    TData lastRecord{};
};

}  // namespace Network::MatchEvents
