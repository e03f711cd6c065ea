// libFuzzer entry point for the realtime socket's messages: each input is split at newlines into
// messages that arrive, in order, while a match join waits for its reply (cid "1"). Unreadable
// messages are dropped with an error event; nothing throws out of the socket's message handler.
#include "engine/async/Scheduler.h"
#include "engine/async/Task.h"
#include "engine/core/Console.h"
#include "engine/net/IWebSocket.h"
#include "engine/net/NakamaSocket.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace {

using namespace Engine;

// An open connection whose sends succeed at once; messages arrive through Deliver.
class LoopbackSocket final : public Net::IWebSocket {
public:
    void SetHandlers(Net::WebSocketHandlers newHandlers) override { handlers = std::move(newHandlers); }
    Async::Task<void> ConnectAsync(std::string, Net::HttpHeaders, double) override {
        return Async::Task<void>::Completed();
    }
    Async::Task<void> SendAsync(std::string) override { return Async::Task<void>::Completed(); }
    Async::Task<void> CloseAsync() override { return Async::Task<void>::Completed(); }
    bool IsOpen() const override { return true; }

    void Deliver(std::string message) const {
        if (handlers.onMessage) {
            handlers.onMessage(std::move(message));
        }
    }

private:
    Net::WebSocketHandlers handlers;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = [] {
        Console::SetSink([](ConsoleLevel, std::string_view) {});
        return true;
    }();
    (void)quiet;
    auto webSocket = std::make_shared<LoopbackSocket>();
    Net::NakamaSocketDef def;
    def.requestTimeoutSeconds = 0;  // the join waits for its reply, however long the input takes
    auto socket = std::make_unique<Net::NakamaSocket>(webSocket, "ws://127.0.0.1:7350", def);
    const auto join = socket->JoinMatchAsync("m1.nakama");
    for (int frame = 0; frame < 10 && !join.IsCompleted(); ++frame) {
        Async::Scheduler::Main().RunFrame();
    }
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        webSocket->Deliver(std::string(rest.substr(0, end)));
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    }
    for (int frame = 0; frame < 10 && !join.IsCompleted(); ++frame) {
        Async::Scheduler::Main().RunFrame();
    }
    socket.reset();  // a join still waiting fails here
    for (int frame = 0; frame < 10 && !join.IsCompleted(); ++frame) {
        Async::Scheduler::Main().RunFrame();
    }
    (void)join.Exception();
    return 0;
}
