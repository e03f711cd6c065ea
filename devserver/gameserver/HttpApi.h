#pragma once
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>

#include <map>
#include <string>

namespace Devserver::Nakama {

struct ServerContext;

struct HttpReply {
    int status = 200;
    std::string body;
    std::string contentType = "application/json";
};

// The path and the decoded query parameters of a request target; nullopt-free: a broken escape leaves
// the raw text.
struct RequestTarget {
    std::string path;
    std::map<std::string, std::string> query;
};
RequestTarget ParseTarget(std::string_view target);

// The HTTP API: device authentication, session refresh, RPC, storage and the health check, with the
// server's own error bodies and statuses. I/O thread only.
HttpReply HandleHttpRequest(ServerContext& context,
                            const boost::beast::http::request<boost::beast::http::string_body>& request);

}  // namespace Devserver::Nakama
