#pragma once

#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace Devserver::Meta {

// What a scripted fault does to the body of the reply.
enum class FaultBody {
    Normal,     // the endpoint's own body, or {"message": ...} when the fault sets a status
    Empty,      // no body at all
    Malformed,  // text that is not JSON
    Drop,       // the connection is closed before the reply is complete
    Text,       // the fault's `text`, as JSON
};

// A fault for the requests of one endpoint. With `status` set the endpoint is not run at all (its state
// does not change) and that status is answered; without it the endpoint runs and only the delay and the
// body apply.
struct Fault {
    static constexpr int ALWAYS = -1;

    int status = 0;                      // 0: the endpoint's own status
    std::chrono::milliseconds delay{0};  // waited before anything else
    FaultBody body = FaultBody::Normal;
    std::string message = "Сбой, заданный тестом";  // the "message" of a status fault's body
    std::string text = "";                          // the body of FaultBody::Text
    int count = 1;                                  // the next `count` matching requests, or ALWAYS
};

// Scripted faults, matched by method and path (the path below the API base, as the client names it:
// "/matchmaking/status"; a path ending in "*" matches every path it begins). Thread-safe: tests script
// while the server's threads consume. Several faults for one request: the earliest scripted wins.
class FaultScript {
public:
    void Add(std::string method, std::string path, Fault fault);
    void Clear();

    // The fault for this request, counting it against the fault's `count`; nothing when none matches.
    std::optional<Fault> Take(const std::string& method, const std::string& path);

private:
    struct Entry {
        std::string method;
        std::string path;
        Fault fault;
    };

    std::mutex mutex;
    std::vector<Entry> entries;
};

}  // namespace Devserver::Meta
