#pragma once
#include "devserver/gameserver/GameServer.h"
#include "tests/devserver/gameserver/TestClient.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace DevserverTests {

// The client's built-in key, which is also the server's default.
inline constexpr const char* SERVER_KEY = "gs_20240101_key";
inline constexpr const char* SESSION_SECRET = "session-secret-for-tests";

// What the tests expect of the shipped configuration documents, read from them.
struct ContentFacts {
    std::vector<std::string> mapIds;  // maps_config order
    double firstSpawnX = 0.0;         // spawn points of the first map
    double firstSpawnY = 0.0;
    double secondSpawnX = 0.0;
    double secondSpawnY = 0.0;
    double walkingSpeed = 0.0;
    double runningSpeed = 0.0;
    double tickSeconds = 0.0;

    static nlohmann::json Document(const std::string& name) {
        std::ifstream file(Devserver::GameServerSettings::DefaultConfigDirectory() / (name + ".json"));
        return nlohmann::json::parse(file);
    }
    static const ContentFacts& Get() {
        static const ContentFacts facts = [] {
            ContentFacts read;
            const auto maps = Document("maps_config")["maps"];
            for (const auto& map : maps) {
                read.mapIds.push_back(map["map_id"]);
            }
            const auto& spawns = maps[0]["spawn_points"];
            read.firstSpawnX = spawns[0]["position"]["x"];
            read.firstSpawnY = spawns[0]["position"]["y"];
            read.secondSpawnX = spawns[1]["position"]["x"];
            read.secondSpawnY = spawns[1]["position"]["y"];
            const auto player = Document("player_config");
            read.walkingSpeed = player["playerWalkingSpeed"];
            read.runningSpeed = player["playerRunningSpeed"];
            read.tickSeconds = 1.0 / Document("app_config")["network"]["tickRate"].get<double>();
            return read;
        }();
        return facts;
    }
};

// A game server on a free port of 127.0.0.1 for each test, with quiet logs and a known signing secret.
class GameServerFixture : public ::testing::Test {
protected:
    void SetUp() override {
        settings.sessionTokenSecret = SESSION_SECRET;
        settings.logSink = [](std::string_view) {};
        Customize(settings);
        server = std::make_unique<Devserver::GameServer>(settings);
        server->Start();
        port = server->Port();
    }
    void TearDown() override { server->Stop(); }

    virtual void Customize(Devserver::GameServerSettings&) {}

    HttpResult AuthenticateDevice(const std::string& deviceId, const std::string& query = "?create=true",
                                  const std::string& key = SERVER_KEY) {
        return Request(port, "POST", "/v2/account/authenticate/device" + query,
                       nlohmann::json{{"id", deviceId}}.dump(), {{"Authorization", BasicAuth(key)}});
    }

    // A session token of a new account for the device.
    std::string SignIn(const std::string& deviceId, const std::string& username = {}) {
        const auto reply = AuthenticateDevice(
            deviceId, username.empty() ? "?create=true" : "?create=true&username=" + username);
        EXPECT_EQ(reply.status, 200) << reply.body;
        return reply.Json().value("token", "");
    }

    static std::map<std::string, std::string> Bearer(const std::string& token) {
        return {{"Authorization", "Bearer " + token}};
    }

    // An RPC over HTTP with the payload double-encoded, as clients send it.
    HttpResult Rpc(const std::string& token, const std::string& id, const std::string& payload) {
        return Request(port, "POST", "/v2/rpc/" + id, nlohmann::json(payload).dump(), Bearer(token));
    }

    Devserver::GameServerSettings settings;
    std::unique_ptr<Devserver::GameServer> server;
    std::uint16_t port = 0;
};

}  // namespace DevserverTests
