/*
 * Turns stored exceptions into text and writes task failures to the console.
 */
#include "engine/async/Task.h"

#include "engine/core/Console.h"

namespace Engine::Async {

std::string DescribeException(const std::exception_ptr& error) {
    if (!error) {
        return "no error";
    }
    try {
        // Rethrowing is the way to reach the object behind an exception_ptr; one not derived from
        // std::exception has no what() to read.
        std::rethrow_exception(error);
    } catch (const std::exception& exception) {
        return exception.what();
    } catch (...) {
        return "unknown exception";
    }
}

void ReportForgottenFailure(const std::string& what, const std::exception_ptr& error) {
    Console::Error(what + " failed: " + DescribeException(error));
}

namespace Detail {
void ReportUnobservedFailure(const std::exception_ptr& error) {
    Console::Error("[Async] Unobserved task failure: " + DescribeException(error));
}
}  // namespace Detail

}  // namespace Engine::Async
