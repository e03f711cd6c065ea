#pragma once
#include <string>

namespace Devserver {

// One handled request, for tests. The path carries no query (which may hold keys or tokens).
struct RequestRecord {
    std::string method;  // "POST", "GET", ...; "WS" for a realtime message, whose path is the message name
    std::string path;
    int status = 0;  // HTTP status; 0 for realtime messages and for a connection closed unanswered
};

}  // namespace Devserver
