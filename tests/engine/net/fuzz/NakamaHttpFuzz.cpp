// libFuzzer entry point for the game server's HTTP replies: each input is the body of the reply to a
// device sign-in (whose token becomes a session), an RPC, a storage read and a storage write, once
// with status 200 and once with 400 (the server's error shape). A call may fail only with a
// std::exception in its task.
#include "engine/async/Scheduler.h"
#include "engine/async/Task.h"
#include "engine/core/Console.h"
#include "engine/net/HttpResponse.h"
#include "engine/net/IHttpTransport.h"
#include "engine/net/NakamaClient.h"
#include "engine/net/NakamaStorage.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace Engine;

// Answers every request at once with the same reply.
class FixedReply final : public Net::IHttpTransport {
public:
    explicit FixedReply(Net::HttpResponse reply) : response(std::move(reply)) {}
    Async::Task<Net::HttpResponse> SendAsync(Net::HttpRequest) override {
        return Async::Task<Net::HttpResponse>::FromResult(response);
    }

private:
    Net::HttpResponse response;
};

// Runs frames until the task is done; a reply that never completes a call is a finding.
template <typename T>
void Finish(const Async::Task<T>& task) {
    for (int frame = 0; frame < 100 && !task.IsCompleted(); ++frame) {
        Async::Scheduler::Main().RunFrame();
    }
    if (!task.IsCompleted()) {
        __builtin_trap();
    }
    (void)task.Exception();  // observed: a refused reply is expected
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = [] {
        Console::SetSink([](ConsoleLevel, std::string_view) {});
        return true;
    }();
    (void)quiet;
    for (const int status : {200, 400}) {
        Net::HttpResponse reply;
        reply.statusCode = status;
        reply.body.assign(data, data + size);
        if (status >= 400) {
            reply.error = "HTTP/1.1 400 Bad Request";
        }
        Net::NakamaClientDef def;
        def.host = "127.0.0.1";
        const Net::NakamaClient client(def, std::make_shared<FixedReply>(std::move(reply)));
        Finish(client.AuthenticateDeviceAsync("device-0001", "player"));
        const Net::NakamaSession session;
        Finish(client.RpcAsync(session, "get_config", "{}"));
        Finish(client.Storage().ReadObjectsAsync(session, {{"progress", "player", "u1"}}));
        Finish(client.Storage().WriteObjectsAsync(session, {{"progress", "player", "{}", "", 1, 1}}));
    }
    return 0;
}
