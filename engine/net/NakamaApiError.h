#pragma once
#include <stdexcept>
#include <string>

namespace Engine::Net {

// The game server answered an HTTP call with an error: its HTTP status, the gRPC code of its error
// body (0 when the body had none) and its message (what() gives the message).
class NakamaApiError final : public std::runtime_error {
public:
    NakamaApiError(int httpStatus, int errorCode, const std::string& message)
        : std::runtime_error(message), statusCode(httpStatus), grpcCode(errorCode) {}

    int StatusCode() const { return statusCode; }
    int GrpcCode() const { return grpcCode; }

private:
    int statusCode;
    int grpcCode;
};

}  // namespace Engine::Net
