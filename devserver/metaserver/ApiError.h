#pragma once

#include <stdexcept>
#include <string>

namespace Devserver::Meta {

// A refusal that becomes an HTTP error reply {"message": ...}. Thrown by the metaserver's handlers and
// stores, caught by the request dispatcher; it never leaves the server thread.
class ApiError : public std::runtime_error {
public:
    ApiError(int httpStatus, const std::string& message) : std::runtime_error(message), status(httpStatus) {}

    int Status() const { return status; }

private:
    int status;
};

}  // namespace Devserver::Meta
