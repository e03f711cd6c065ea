#pragma once
#include <string>

namespace Devserver::Nakama {

// gRPC status codes the server answers with.
namespace GrpcCode {
inline constexpr int OK = 0;
inline constexpr int UNKNOWN = 2;
inline constexpr int INVALID_ARGUMENT = 3;
inline constexpr int NOT_FOUND = 5;
inline constexpr int ALREADY_EXISTS = 6;
inline constexpr int PERMISSION_DENIED = 7;
inline constexpr int FAILED_PRECONDITION = 9;
inline constexpr int INTERNAL = 13;
inline constexpr int UNAVAILABLE = 14;
inline constexpr int UNAUTHENTICATED = 16;
}  // namespace GrpcCode

// A failed API call: a gRPC code and its message, as the HTTP gateway and the socket report them.
struct ApiError {
    int code = GrpcCode::UNKNOWN;
    std::string message;
};

// The gateway's mapping of gRPC codes to HTTP statuses.
inline int HttpStatusFromCode(int code) {
    switch (code) {
        case 0:
            return 200;
        case 1:
            return 499;
        case 2:
            return 500;
        case 3:
            return 400;
        case 4:
            return 504;
        case 5:
            return 404;
        case 6:
            return 409;
        case 7:
            return 403;
        case 8:
            return 429;
        case 9:
            return 400;
        case 10:
            return 409;
        case 11:
            return 400;
        case 12:
            return 501;
        case 13:
            return 500;
        case 14:
            return 503;
        case 15:
            return 500;
        case 16:
            return 401;
        default:
            return 500;
    }
}

}  // namespace Devserver::Nakama
