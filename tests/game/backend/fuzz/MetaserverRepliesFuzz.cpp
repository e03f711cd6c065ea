// libFuzzer entry point for every reply record of the metaserver: each input is read as the sign-in
// reply (through the service, as a success and as an error reply), and as each record the client
// reads from a reply body (locations, loadouts, matchmaking, raid results, stash, theme, latest
// download). Record readers refuse only with a std::exception; the service never throws.
#include "engine/core/Console.h"
#include "engine/net/HttpResponse.h"
#include "engine/platform/ColorUtility.h"
#include "game/backend/Interfaces/Models/AcceptMatchResponse.h"
#include "game/backend/Interfaces/Models/GameLocationInfo.h"
#include "game/backend/Interfaces/Models/LoadoutInfo.h"
#include "game/backend/Interfaces/Models/MatchmakingStatus.h"
#include "game/backend/Interfaces/Models/ModelJson.h"
#include "game/backend/Interfaces/Models/RaidResult.h"
#include "game/backend/Interfaces/Models/StashItem.h"
#include "game/backend/Interfaces/ThemeData.h"
#include "game/backend/Services/MetaserverService.h"
#include "game/backend/Update/AppUpdateRecords.h"
#include "tests/game/backend/BackendTestEnvironment.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <string_view>

namespace {

template <typename T>
void Record(std::string_view text) {
    try {
        (void)Models::ModelJson::Parse<T>(text);
    } catch (const std::exception&) {
    }
}

void Theme(std::string_view text) {
    try {
        const auto theme = Models::ModelJson::Parse<Interfaces::ThemeData>(text);
        if (theme.colors) {
            for (const auto& member : Interfaces::ThemeColors::MEMBERS) {
                Engine::Color color;
                (void)Engine::Platform::ColorUtility::TryParseHtmlString(*theme.colors.*member.field, color);
            }
        }
    } catch (const std::exception&) {
    }
}

void SignIn(BackendTests::BackendEnvironment& environment, const std::string& text) {
    for (const int status : {200, 401}) {
        auto transport = std::make_shared<BackendTests::ScriptedTransport>();
        transport->Answer("", BackendTests::ScriptedTransport::Reply(status, text));
        Services::MetaserverService service(transport);
        (void)environment.Await(service.LoginAsync("player@example.com", "secret"));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = [] {
        Engine::Console::SetSink([](Engine::ConsoleLevel, std::string_view) {});
        return true;
    }();
    (void)quiet;
    static BackendTests::BackendEnvironment environment;
    const std::string text(reinterpret_cast<const char*>(data), size);
    SignIn(environment, text);
    Record<Models::LocationListResponse>(text);
    Record<Models::GameLocationInfo>(text);
    Record<Models::LoadoutListResponse>(text);
    Record<Models::LoadoutInfo>(text);
    Record<Models::QueueResponse>(text);
    Record<Models::MatchmakingStatus>(text);
    Record<Models::AcceptMatchResponse>(text);
    Record<Models::RaidResultResponse>(text);
    Record<Models::RaidResult>(text);
    Record<Models::StashResponse>(text);
    Theme(text);
    try {
        (void)Services::LatestResponse::Parse(text);
    } catch (const std::exception&) {
    }
    return 0;
}
