/*
 * Tests the player progress store: loading, saving, refusing to overwrite newer data, and editing
 * the document it holds. The server-backed tests start a game server per test, point the static
 * endpoint options at it, drive the store, then check the task result, the captured console lines
 * and what the server logged or kept. A separate client plays another run on the same storage
 * slot, and a wrapping transport holds one write back. The remaining tests resolve the store over
 * a fake client whose tasks are already complete. Order matters: a save needs a sign-in, and after
 * a failed first load it is refused.
 */
#include "game/backend/Services/PlayerProgressService.h"

#include "devserver/gameserver/GameServer.h"
#include "engine/core/Console.h"
#include "engine/di/Container.h"
#include "engine/net/HttpClient.h"
#include "game/backend/Services/NakamaService.h"
#include "game/core/Endpoints/EndpointSettings.h"
#include "tests/game/backend/BackendTestEnvironment.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <limits>
#include <memory>
#include <optional>
#include <string>

namespace BackendTests {
namespace {

using Services::PlayerProgressService;

// The progress store over the real game-server client, against the devserver's game server.
class PlayerProgressServiceTest : public ::testing::Test, public BackendEnvironment {
protected:
    // The server starts before the options are applied because the port option is built from
    // server.Port(). The options are in place before the client is created. Binding the same
    // nakama instance that SignIn uses gives the store the signed-in session; a client of its own
    // would stay signed out.
    PlayerProgressServiceTest() : server(Quiet()) {
        server.Start();
        Configs::EndpointSettings::ApplyOption("--nakama-host=127.0.0.1");
        Configs::EndpointSettings::ApplyOption("--nakama-port=" + std::to_string(server.Port()));
        Configs::EndpointSettings::ApplyOption("--nakama-scheme=http");
        nakama = std::make_shared<Services::NakamaService>(nullptr, http);
        container.BindInstance<Interfaces::INakamaService>(nakama);
        container.Bind<Interfaces::IPlayerProgressService, PlayerProgressService>();
        progress = container.Resolve<Interfaces::IPlayerProgressService>();
    }

    // Static because it runs in the initializer list, before any member exists. The empty sink
    // drops the server's log lines; StorageWrites reads RequestLog instead, so it does not depend
    // on them.
    static Devserver::GameServerSettings Quiet() {
        Devserver::GameServerSettings settings;
        settings.logSink = [](std::string_view) {};
        return settings;
    }

    // ASSERT_TRUE needs a function returning void, and a failure leaves only this helper: the
    // calling test body goes on to its next line.
    void SignIn() { ASSERT_TRUE(Await(nakama->AuthenticateAsync())); }

    // Counts write requests in the server's log, not stored documents, so a test can tell a save
    // that sent nothing from one that was sent. Reads of storage use another method or path and
    // are not counted.
    std::size_t StorageWrites() const {
        std::size_t count = 0;
        for (const auto& record : server.RequestLog()) {
            count += record.method == "PUT" && record.path == "/v2/storage" ? 1 : 0;
        }
        return count;
    }

    // Members are destroyed in reverse order, so the store, the container and the clients go
    // before the server they talk to. Keep the server declared first.
    Devserver::GameServer server;
    std::shared_ptr<Engine::Net::HttpClient> http = std::make_shared<Engine::Net::HttpClient>();
    std::shared_ptr<Services::NakamaService> nakama;
    Engine::Di::Container container;
    std::shared_ptr<Interfaces::IPlayerProgressService> progress;
};

TEST_F(PlayerProgressServiceTest, FirstLoadOfANewAccountHoldsAFreshDocumentAndWritesNothing) {
    SignIn();
    Engine::ConsoleCapture console;

    EXPECT_TRUE(Await(progress->LoadProgressAsync()));

    EXPECT_TRUE(progress->IsProgressLoaded());
    // A fresh document starts at level 1 and shelter level 1 with no coins. The load creates it in
    // memory only, which is why the write count below stays at zero.
    EXPECT_EQ(progress->PlayerProgress()->Level(), 1);
    EXPECT_EQ(progress->PlayerProgress()->Coins(), 0);
    EXPECT_EQ(progress->PlayerProgress()->ShelterLevel(), 1);
    EXPECT_TRUE(console.Contains("[PlayerProgressService] Создан новый прогресс"));
    EXPECT_EQ(StorageWrites(), 0u);
}

TEST_F(PlayerProgressServiceTest, SavedProgressIsFoundAgainByTheNextRunOfTheSameDevice) {
    SignIn();
    ASSERT_TRUE(Await(progress->LoadProgressAsync()));
    progress->AddCoins(40);
    progress->AddExperience(15);
    progress->AddItem("wood", 3);
    // Taken just before the save, so a LastSaveTime at or after it shows that the save stamped the
    // held document.
    const auto before = std::chrono::system_clock::now();
    ASSERT_TRUE(Await(progress->SaveProgressAsync()));
    EXPECT_GE(progress->PlayerProgress()->LastSaveTime(), before);

    // A new run: new clients, the same device identifier.
    auto nextNakama = std::make_shared<Services::NakamaService>(nullptr, http);
    // A separate container resolves a separate store, so the values checked below can only have
    // come from the server and not from the first store's memory.
    Engine::Di::Container next;
    next.BindInstance<Interfaces::INakamaService>(nextNakama);
    next.Bind<Interfaces::IPlayerProgressService, PlayerProgressService>();
    const auto nextProgress = next.Resolve<Interfaces::IPlayerProgressService>();
    ASSERT_TRUE(Await(nextNakama->AuthenticateAsync()));
    Engine::ConsoleCapture console;

    EXPECT_TRUE(Await(nextProgress->LoadProgressAsync()));

    EXPECT_TRUE(console.Contains("[PlayerProgressService] Прогресс загружен успешно"));
    EXPECT_EQ(nextProgress->PlayerProgress()->Coins(), 40);
    EXPECT_EQ(nextProgress->PlayerProgress()->Experience(), 15);
    EXPECT_EQ(nextProgress->PlayerProgress()->GetItemCount("wood"), 3);
}

TEST_F(PlayerProgressServiceTest, UnreachableServerDuringLoadKeepsTheHeldDocumentAndMarksItNotLoaded) {
    SignIn();
    ASSERT_TRUE(Await(progress->LoadProgressAsync()));
    progress->AddCoins(7);
    // Keeps the pointer so that the later comparison checks identity: the failed load must leave
    // this very object in place, with its 7 unsaved coins, and not an equal copy.
    const auto held = progress->PlayerProgress();
    server.SetFault("/v2/storage", 503, R"({"code":14,"message":"unavailable"})");
    Engine::ConsoleCapture console;

    EXPECT_FALSE(Await(progress->LoadProgressAsync()));

    EXPECT_FALSE(progress->IsProgressLoaded());
    EXPECT_EQ(progress->PlayerProgress(), held);
    EXPECT_EQ(progress->PlayerProgress()->Coins(), 7);
    EXPECT_TRUE(console.Contains("[PlayerProgressService] Ошибка загрузки прогресса: "));
    // A failed read must not be taken for an empty slot. If it were, the store would swap in a
    // fresh document and the player's 7 coins would be gone.
    EXPECT_FALSE(console.Contains("Создан новый прогресс"));
}

TEST_F(PlayerProgressServiceTest, FailedWriteIsReportedAndTheCallerMaySaveAgain) {
    SignIn();
    ASSERT_TRUE(Await(progress->LoadProgressAsync()));
    server.SetFault("/v2/storage", 500, R"({"code":13,"message":"disk full"})");
    Engine::ConsoleCapture console;

    EXPECT_FALSE(Await(progress->SaveProgressAsync()));
    EXPECT_TRUE(console.Contains("[PlayerProgressService] Ошибка сохранения прогресса: "));

    // The same save succeeds once the fault is lifted, without a new load in between: a failed
    // write does not block the store.
    server.ClearFaults();
    EXPECT_TRUE(Await(progress->SaveProgressAsync()));
    EXPECT_TRUE(console.Contains("[PlayerProgressService] Прогресс сохранен успешно"));
}

TEST_F(PlayerProgressServiceTest, NotSignedInNeitherReadsNorWrites) {
    Engine::ConsoleCapture console;
    // The store holds a document even before any load, so this call is valid without signing in.
    // The stamp is compared later to show that a refused save does not touch it.
    const auto saveTime = progress->PlayerProgress()->LastSaveTime();

    EXPECT_FALSE(Await(progress->LoadProgressAsync()));
    EXPECT_FALSE(Await(progress->SaveProgressAsync()));

    // One line for the load and one for the save. The empty request log below shows that both stop
    // before any request goes out.
    EXPECT_EQ(console.Count("[PlayerProgressService] Пользователь не авторизован"), 2u);
    EXPECT_EQ(progress->PlayerProgress()->LastSaveTime(), saveTime);
    EXPECT_FALSE(progress->IsProgressLoaded());
    EXPECT_TRUE(server.RequestLog().empty());
}

TEST_F(PlayerProgressServiceTest, SavingAnotherDocumentLeavesTheHeldOne) {
    SignIn();
    ASSERT_TRUE(Await(progress->LoadProgressAsync()));
    auto other = std::make_shared<Data::PlayerProgress>();
    other->SetCoins(99);

    // The other document goes to the same storage slot as the held one. The store keeps its own
    // object, and only the later load brings the 99 coins into it.
    EXPECT_TRUE(Await(progress->SaveProgressAsync(other)));
    EXPECT_NE(progress->PlayerProgress(), other);
    // A null document is answered with false and leaves the slot as it was, since the load that
    // follows still finds 99 coins.
    EXPECT_FALSE(Await(progress->SaveProgressAsync(nullptr)));

    ASSERT_TRUE(Await(progress->LoadProgressAsync()));
    EXPECT_EQ(progress->PlayerProgress()->Coins(), 99);
}

// The coins another run of the same device stored, read back with a client of its own.
class StoredCoins {
public:
    explicit StoredCoins(std::shared_ptr<Engine::Net::IHttpTransport> transport)
        : nakama(std::make_shared<Services::NakamaService>(nullptr, std::move(transport))) {}

    Engine::Async::Task<bool> SignIn() { return nakama->AuthenticateAsync(); }
    // Goes straight to the client and past the progress store, so the store under test does not
    // learn of this write. The stored object has the coins field alone.
    Engine::Async::Task<void> Write(int coins) {
        return nakama->SaveDataAsync(PlayerProgressService::PROGRESS_COLLECTION,
                                     PlayerProgressService::PROGRESS_KEY,
                                     nlohmann::json{{"coins", coins}}.dump());
    }
    // Gives the raw stored text. The tests dereference the result, so call it only where a
    // document is known to be in the slot.
    Engine::Async::Task<std::optional<std::string>> Read() {
        return nakama->LoadDataAsync(PlayerProgressService::PROGRESS_COLLECTION,
                                     PlayerProgressService::PROGRESS_KEY);
    }

private:
    std::shared_ptr<Services::NakamaService> nakama;
};

TEST_F(PlayerProgressServiceTest, SaveAfterAFailedFirstLoadLeavesTheStoredDocument) {
    StoredCoins other(http);
    ASSERT_TRUE(Await(other.SignIn()));
    Await(other.Write(500));
    SignIn();
    // The document with 500 coins is already stored, but the store cannot see it: its first read
    // fails, so it does not know whether the slot is empty.
    server.SetFault("/v2/storage", 503, R"({"code":14,"message":"unavailable"})");
    ASSERT_FALSE(Await(progress->LoadProgressAsync()));
    // With the fault gone the server would accept requests again, so the failed save below is the
    // store's own refusal and not an outage.
    server.ClearFaults();
    Engine::ConsoleCapture console;

    EXPECT_FALSE(Await(progress->SaveProgressAsync()));

    EXPECT_TRUE(console.Contains("[PlayerProgressService] Ошибка сохранения прогресса: "));
    // The single write is the one made by the other client. The refused save sent nothing, so the
    // store's document could not replace the 500 coins.
    EXPECT_EQ(StorageWrites(), 1u);
    EXPECT_EQ(nlohmann::json::parse(*Await(other.Read()))["coins"], 500);
}

TEST_F(PlayerProgressServiceTest, ADocumentWrittenSinceTheReadIsNotOverwritten) {
    SignIn();
    ASSERT_TRUE(Await(progress->LoadProgressAsync()));
    // Another run of the same account stores its coins after this one read.
    StoredCoins other(http);
    ASSERT_TRUE(Await(other.SignIn()));
    Await(other.Write(500));
    // The held document now has 3 coins on top of an empty slot, while the slot has 500. Saving it
    // would lose the other run's coins, so the save has to fail.
    progress->AddCoins(3);
    Engine::ConsoleCapture console;

    EXPECT_FALSE(Await(progress->SaveProgressAsync()));

    EXPECT_TRUE(console.Contains("version check failed"));
    EXPECT_EQ(nlohmann::json::parse(*Await(other.Read()))["coins"], 500);
    // Read again, the newer document is the base of the next save.
    ASSERT_TRUE(Await(progress->LoadProgressAsync()));
    progress->AddCoins(1);
    EXPECT_TRUE(Await(progress->SaveProgressAsync()));
    // The reload replaced the held document, so the 3 unsaved coins are gone: 500 read plus 1
    // added gives 501, not 504.
    EXPECT_EQ(nlohmann::json::parse(*Await(other.Read()))["coins"], 501);
}

TEST_F(PlayerProgressServiceTest, QuickSavesWriteOneAtATimeAndTheLatestStateLast) {
    SignIn();
    ASSERT_TRUE(Await(progress->LoadProgressAsync()));
    // The delay keeps the first write running while the second and third saves are requested.
    // Without it each save might finish before the next one starts, and nothing would be merged.
    server.SetResponseDelay(std::chrono::milliseconds(100));

    progress->AddCoins(1);
    const auto first = progress->SaveProgressAsync();
    progress->AddCoins(1);
    const auto second = progress->SaveProgressAsync();
    progress->AddCoins(1);
    const auto third = progress->SaveProgressAsync();

    // Every caller gets true, although the second and third saves share one write. That write
    // carries the state after the third AddCoins, which is why 3 coins are stored.
    EXPECT_TRUE(Await(first));
    EXPECT_TRUE(Await(second));
    EXPECT_TRUE(Await(third));
    // The first write, then one for the two saves asked for while it ran.
    EXPECT_EQ(StorageWrites(), 2u);
    server.SetResponseDelay(std::chrono::milliseconds(0));
    StoredCoins stored(http);
    ASSERT_TRUE(Await(stored.SignIn()));
    EXPECT_EQ(nlohmann::json::parse(*Await(stored.Read()))["coins"], 3);
}

// Tells the client that its first storage write timed out, and hands that write to the server only
// when the test releases it: a write the client gave up on that lands late.
class LateWriteTransport final : public Engine::Net::IHttpTransport {
public:
    explicit LateWriteTransport(std::shared_ptr<Engine::Net::IHttpTransport> server)
        : real(std::move(server)) {}

    // An empty held marks that no write has been caught yet. The first storage PUT is moved into
    // it and answered with an already completed error response; every other request, later writes
    // included, passes to the real transport.
    Engine::Async::Task<Engine::Net::HttpResponse> SendAsync(Engine::Net::HttpRequest request) override {
        if (!held && request.method == "PUT" && request.url.ends_with("/v2/storage")) {
            held = std::move(request);
            Engine::Net::HttpResponse timedOut;
            timedOut.error = "Operation timed out";
            return Engine::Async::Task<Engine::Net::HttpResponse>::FromResult(std::move(timedOut));
        }
        return real->SendAsync(std::move(request));
    }

    // Sends a copy of the caught request, so held stays filled and later writes still pass
    // through. Call it only after a write has been caught, because it dereferences held without a
    // check.
    Engine::Async::Task<Engine::Net::HttpResponse> ReleaseHeldWrite() { return real->SendAsync(*held); }

private:
    std::shared_ptr<Engine::Net::IHttpTransport> real;
    std::optional<Engine::Net::HttpRequest> held;
};

TEST_F(PlayerProgressServiceTest, AWriteGivenUpOnThatLandsLateLosesToTheNewerOne) {
    // The wrapper sits on the fixture's own HTTP client, so both writes reach the same server. The
    // fixture's nakama and progress are not used here; a second container builds a store over the
    // wrapped client.
    auto late = std::make_shared<LateWriteTransport>(http);
    auto lateNakama = std::make_shared<Services::NakamaService>(nullptr, late);
    Engine::Di::Container scope;
    scope.BindInstance<Interfaces::INakamaService>(lateNakama);
    scope.Bind<Interfaces::IPlayerProgressService, PlayerProgressService>();
    const auto store = scope.Resolve<Interfaces::IPlayerProgressService>();
    ASSERT_TRUE(Await(lateNakama->AuthenticateAsync()));
    ASSERT_TRUE(Await(store->LoadProgressAsync()));

    store->AddCoins(1);
    EXPECT_FALSE(Await(store->SaveProgressAsync()));  // timed out, as far as the client knows
    store->AddCoins(1);
    // This save carries 2 coins and reaches the server first. The older write, with 1 coin, is
    // released only afterwards.
    EXPECT_TRUE(Await(store->SaveProgressAsync()));
    const Engine::Net::HttpResponse lateReply = Await(late->ReleaseHeldWrite());

    // The server turns the late write down with status 400, so the stored value stays at 2 instead
    // of falling back to 1.
    EXPECT_EQ(lateReply.statusCode, 400);
    StoredCoins stored(http);
    ASSERT_TRUE(Await(stored.SignIn()));
    EXPECT_EQ(nlohmann::json::parse(*Await(stored.Read()))["coins"], 2);
}

TEST_F(PlayerProgressServiceTest, UnreadableStoredTextFailsTheLoadAndIsLeftAlone) {
    SignIn();
    // The text is a valid JSON object, so the server accepts it, but coins is a string where the
    // store expects a number. The failure therefore comes from reading the document and not from
    // the request.
    ASSERT_NO_THROW(Await(nakama->SaveDataAsync(PlayerProgressService::PROGRESS_COLLECTION,
                                                PlayerProgressService::PROGRESS_KEY, R"({"coins":"many"})")));
    // Taken after the setup write, so the later comparison shows only whether the failed load
    // wrote anything.
    const std::size_t writes = StorageWrites();

    EXPECT_FALSE(Await(progress->LoadProgressAsync()));

    EXPECT_FALSE(progress->IsProgressLoaded());
    EXPECT_EQ(StorageWrites(), writes);
    const auto stored = Await(nakama->LoadDataAsync(PlayerProgressService::PROGRESS_COLLECTION,
                                                    PlayerProgressService::PROGRESS_KEY));
    EXPECT_EQ(nlohmann::json::parse(*stored)["coins"], "many");
}

// A game-server client whose storage read answers from the test, for a stored text the real server
// cannot hold (storage values are JSON objects there).
class StoredTextNakama final : public Interfaces::INakamaService {
public:
    explicit StoredTextNakama(std::optional<std::string> text) : stored(std::move(text)) {}

    std::shared_ptr<Engine::Net::NakamaClient> Client() const override { return nullptr; }
    std::shared_ptr<const Engine::Net::NakamaSession> Session() const override { return nullptr; }
    std::shared_ptr<Engine::Net::NakamaSocket> SocketClient() const override { return nullptr; }
    // Reports a signed-in user so that the store goes on to the storage calls without
    // AuthenticateAsync having been called.
    bool IsAuthenticated() const override { return true; }
    SocketReadySubscription AddOnSocketReady(SocketReadyHandler) override { return 0; }
    void RemoveOnSocketReady(SocketReadySubscription) override {}
    Engine::Async::Task<bool> AuthenticateAsync() override {
        return Engine::Async::Task<bool>::FromResult(true);
    }
    Engine::Async::Task<std::optional<std::string>> GetConfigAsync(std::string) override {
        return Engine::Async::Task<std::optional<std::string>>::FromResult(std::nullopt);
    }
    // Discards the text and only counts the call, so a later LoadDataAsync still returns the
    // constructor's text.
    Engine::Async::Task<void> SaveDataAsync(std::string, std::string, std::string) override {
        ++writes;
        return Engine::Async::Task<void>::Completed();
    }
    // Answers with the same text for any collection and key, in a task that is already complete.
    Engine::Async::Task<std::optional<std::string>> LoadDataAsync(std::string, std::string) override {
        return Engine::Async::Task<std::optional<std::string>>::FromResult(stored);
    }
    Engine::Async::Task<std::optional<Engine::Net::NakamaMatch>> JoinMatchAsync(
        std::string, std::optional<std::map<std::string, std::string>>) override {
        return Engine::Async::Task<std::optional<Engine::Net::NakamaMatch>>::FromResult(std::nullopt);
    }
    Engine::Async::Task<bool> LeaveMatchAsync(std::string) override {
        return Engine::Async::Task<bool>::FromResult(false);
    }
    Engine::Async::Task<bool> CreateMatchAsync(std::string, std::string) override {
        return Engine::Async::Task<bool>::FromResult(false);
    }
    Engine::Async::Task<std::vector<Network::MatchData>> GetAvailableMatchesAsync() override {
        return Engine::Async::Task<std::vector<Network::MatchData>>::FromResult({});
    }
    Engine::Async::Task<std::optional<std::string>> CallRpcAsync(std::string,
                                                                 nlohmann::ordered_json) override {
        return Engine::Async::Task<std::optional<std::string>>::FromResult(std::nullopt);
    }
    Engine::Async::Task<void> SendClientInputAsync(std::string, Network::Data::ClientInputData,
                                                   bool) override {
        return Engine::Async::Task<void>::Completed();
    }
    void Dispose() override {}

    // Public so that a test can check that a load stored nothing.
    int writes = 0;

private:
    std::optional<std::string> stored;
};

TEST(PlayerProgressStoredText, EmptyStoredTextCountsAsNothingStored) {
    TestSupport::FrameHarness harness;
    Engine::Di::Container container;
    // Passes a present but empty string, which differs from std::nullopt: the slot answers, yet
    // holds no text to parse.
    auto nakama = std::make_shared<StoredTextNakama>(std::string());
    container.BindInstance<Interfaces::INakamaService>(nakama);
    container.Bind<Interfaces::IPlayerProgressService, PlayerProgressService>();
    const auto progress = container.Resolve<Interfaces::IPlayerProgressService>();
    progress->AddCoins(5);
    Engine::ConsoleCapture console;

    const auto load = progress->LoadProgressAsync();

    // The fake's tasks are complete from the start, so the load finishes inside the call and needs
    // no Await. The assertion stops the test before Result() is read from an unfinished task.
    ASSERT_TRUE(load.IsCompleted());
    EXPECT_TRUE(load.Result());
    EXPECT_TRUE(progress->IsProgressLoaded());
    // The 5 coins added before the load are gone: a successful load that finds nothing replaces
    // the held document with a fresh one.
    EXPECT_EQ(progress->PlayerProgress()->Coins(), 0);
    EXPECT_TRUE(console.Contains("[PlayerProgressService] Создан новый прогресс"));
    EXPECT_EQ(nakama->writes, 0);
}

// The edit operations on the held document and their lines.
class PlayerProgressEdits : public ::testing::Test {
protected:
    PlayerProgressEdits() {
        // No test in this fixture loads anything; the edits work on the document the store holds
        // from its creation.
        container.BindInstance<Interfaces::INakamaService>(std::make_shared<StoredTextNakama>(std::nullopt));
        container.Bind<Interfaces::IPlayerProgressService, PlayerProgressService>();
        progress = container.Resolve<Interfaces::IPlayerProgressService>();
    }

    Engine::Di::Container container;
    std::shared_ptr<Interfaces::IPlayerProgressService> progress;
    // Member initializers run before the constructor body, so the capture is already active while
    // the store is resolved there.
    Engine::ConsoleCapture console;
};

TEST_F(PlayerProgressEdits, AmountsAddWithoutCapAndNamedLines) {
    progress->AddExperience(30);
    progress->AddExperience(-50);
    progress->AddCoins(12);

    // 30 - 50 = -20: a negative amount is accepted and the total is not held at zero.
    EXPECT_EQ(progress->PlayerProgress()->Experience(), -20);
    EXPECT_TRUE(console.Contains("[PlayerProgressService] Добавлено опыта: -50, всего: -20"));
    EXPECT_TRUE(console.Contains("[PlayerProgressService] Добавлено монет: 12, всего: 12"));
}

TEST_F(PlayerProgressEdits, AmountsStopAtTheLimitsOfTheirRange) {
    constexpr auto MAX = std::numeric_limits<std::int32_t>::max();
    constexpr auto MIN = std::numeric_limits<std::int32_t>::min();
    progress->AddCoins(MAX);
    progress->AddCoins(1);
    progress->AddExperience(MIN);
    progress->AddExperience(-1);
    progress->AddItem("ore", MAX);
    progress->AddItem("ore", MAX);

    EXPECT_EQ(progress->PlayerProgress()->Coins(), MAX);
    EXPECT_EQ(progress->PlayerProgress()->Experience(), MIN);
    EXPECT_EQ(progress->PlayerProgress()->GetItemCount("ore"), MAX);
    // The line names the amount asked for, 1, and the total after clamping, so the two need not
    // add up.
    EXPECT_TRUE(console.Contains("[PlayerProgressService] Добавлено монет: 1, всего: 2147483647"));
    // Removing a negative amount acts as an addition. 2147483647 - (-2147483648) does not fit in
    // 32 bits, so the count must stay at the maximum rather than wrap.
    EXPECT_TRUE(progress->RemoveItem("ore", MIN));
    EXPECT_EQ(progress->PlayerProgress()->GetItemCount("ore"), MAX);
}

TEST_F(PlayerProgressEdits, RemovingMoreThanHeldFailsWithAWarningAndChangesNothing) {
    progress->AddItem("ore", 3);

    EXPECT_FALSE(progress->RemoveItem("ore", 5));

    EXPECT_EQ(progress->PlayerProgress()->GetItemCount("ore"), 3);
    const auto lines = console.Lines();
    // back() on an empty list is undefined, so the test stops here if nothing was printed.
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().level, Engine::ConsoleLevel::Warning);
    EXPECT_EQ(lines.back().text, "[PlayerProgressService] Не удалось удалить предмет: ore x5");
    // Removing exactly the number held is allowed; only a larger amount is refused.
    EXPECT_TRUE(progress->RemoveItem("ore", 3));
    EXPECT_TRUE(console.Contains("[PlayerProgressService] Удален предмет: ore x3"));
}

TEST_F(PlayerProgressEdits, ShelterUpgradeStopsAtTheTopLevelWithoutALine) {
    // Starts one step below the top, so the first upgrade reaches level 10 and the second has
    // nowhere to go.
    progress->PlayerProgress()->SetShelterLevel(Data::PlayerProgress::MAX_SHELTER_LEVEL - 1);
    EXPECT_TRUE(progress->UpgradeShelter());
    EXPECT_TRUE(console.Contains("[PlayerProgressService] Убежище улучшено до уровня 10"));
    // Drops the line of the successful upgrade, so the empty check below covers the refused one
    // alone.
    console.Clear();

    EXPECT_FALSE(progress->UpgradeShelter());

    EXPECT_TRUE(console.Lines().empty());
}

TEST_F(PlayerProgressEdits, ShelterListIsTheLiveListOfTheHeldDocument) {
    auto placed = std::make_shared<Data::ShelterObjectData>();
    placed->SetCatalogId("bench");
    progress->AddShelterObject(placed);
    progress->AddShelterObject(nullptr);
    EXPECT_TRUE(console.Contains("[PlayerProgressService] Добавлен объект убежища: bench"));
    EXPECT_EQ(console.Count("Добавлен объект убежища"), 1u);

    // Adds through the returned list, past AddShelterObject, to show that it is the document's own
    // list and not a copy. The size of 2 counts the bench and this object; the null one was
    // ignored.
    progress->GetAllShelterObjects().push_back(std::make_shared<Data::ShelterObjectData>());

    EXPECT_EQ(progress->PlayerProgress()->ShelterObjects().size(), 2u);
    EXPECT_EQ(progress->GetShelterObject(placed->ObjectId()), placed);
    EXPECT_TRUE(progress->RemoveShelterObject(placed->ObjectId()));
    // The object pushed directly is still in the list, so this fails only because its id differs
    // from that of the bench.
    EXPECT_FALSE(progress->RemoveShelterObject(placed->ObjectId()));
    EXPECT_EQ(console.Count("Удален объект убежища"), 1u);
}

TEST_F(PlayerProgressEdits, PositionsAreWrittenAsVectorText) {
    progress->SetPlayerPosition({1.5f, -2.0f});
    progress->SetShelterPosition({3.0f, 4.25f});

    // Coordinates are printed with two decimals, so 1.5 appears as 1.50.
    EXPECT_TRUE(console.Contains("[PlayerProgressService] Позиция игрока обновлена: (1.50, -2.00)"));
    EXPECT_TRUE(console.Contains("[PlayerProgressService] Позиция в убежище обновлена: (3.00, 4.25)"));
    EXPECT_EQ(progress->PlayerProgress()->LastShelterPosition(), Engine::Vector2(3.0f, 4.25f));
}

TEST_F(PlayerProgressEdits, ResetHoldsANewLoadedDocument) {
    progress->AddCoins(3);
    // Holding the old document keeps its memory in use, so the new one cannot get the same address
    // and the pointer comparison is reliable.
    const auto before = progress->PlayerProgress();

    progress->ResetProgress();

    EXPECT_NE(progress->PlayerProgress(), before);
    EXPECT_EQ(progress->PlayerProgress()->Coins(), 0);
    // A reset counts as loaded even though LoadProgressAsync was not called in this test.
    EXPECT_TRUE(progress->IsProgressLoaded());
    EXPECT_TRUE(console.Contains("[PlayerProgressService] Прогресс сброшен"));
}

}  // namespace
}  // namespace BackendTests
