/*
 * Starts a real metaserver for each test and gives short helpers to call its API and read the
 * replies. SetUp runs StartServer with DefaultOptions; a test that needs other settings changes a
 * copy of those options and calls StartServer again.
 */
#pragma once

#include "devserver/metaserver/Metaserver.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>

namespace Devserver::Meta::Testing {

// A metaserver on a free loopback port with the repository's content folder, and an HTTP client for it.
// Matches are named after their location ("match-" + slug); tickets turn ready on the third poll.
class MetaserverFixture : public ::testing::Test {
protected:
    static constexpr int READY_AFTER_POLLS = 2;
    static constexpr int GAME_SERVER_PORT = 7350;

    void SetUp() override { StartServer(DefaultOptions()); }

    static MetaserverOptions DefaultOptions() {
        MetaserverOptions options;
        options.contentDir = DEVSERVER_TEST_CONTENT_DIR;
        options.readyAfterPolls = READY_AFTER_POLLS;
        options.gameServerPort = GAME_SERVER_PORT;
        options.matchIdForLocation = [](const std::string& slug) { return "match-" + slug; };
        return options;
    }

    // Destroys the old server before the new one is built. The client is made last, because the
    // port can be read only after Start, and a client of the earlier server would point at the
    // wrong port.
    void StartServer(MetaserverOptions options) {
        server.reset();
        server = std::make_unique<Metaserver>(std::move(options));
        server->Start();
        client = std::make_unique<httplib::Client>("127.0.0.1", server->Port());
        client->set_read_timeout(5, 0);
    }

    static httplib::Headers Auth(const std::string& token) { return {{"Authorization", "Bearer " + token}}; }

    // An empty token means that no Authorization header is sent.
    httplib::Result Get(const std::string& path, const std::string& token = {}) {
        return client->Get(("/api/v1" + path).c_str(), token.empty() ? httplib::Headers{} : Auth(token));
    }

    // Without a body the request also has no JSON content type. Pass std::nullopt as the body to
    // give only a token.
    httplib::Result Post(const std::string& path, const std::optional<nlohmann::json>& body = std::nullopt,
                         const std::string& token = {}) {
        const httplib::Headers headers = token.empty() ? httplib::Headers{} : Auth(token);
        if (body) {
            return client->Post(("/api/v1" + path).c_str(), headers, body->dump(), "application/json");
        }
        return client->Post("/api/v1" + path, headers);
    }

    // A failed transfer marks the test as failed and gives null JSON; a body that does not parse
    // gives a discarded value instead of an exception.
    static nlohmann::json Json(const httplib::Result& result) {
        EXPECT_TRUE(result) << "no reply";
        return result ? nlohmann::json::parse(result->body, nullptr, false) : nlohmann::json();
    }

    // A fresh guest's bearer token.
    std::string GuestToken() {
        const auto reply = Post("/auth/guest");
        EXPECT_TRUE(reply && reply->status < 400);
        return Json(reply)["data"]["token"].get<std::string>();
    }

    // Members are destroyed in reverse order, so the client goes before its server.
    std::unique_ptr<Metaserver> server;
    std::unique_ptr<httplib::Client> client;
};

}  // namespace Devserver::Meta::Testing
