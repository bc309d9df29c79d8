// The framework's exception: misuse of a framework service is reported by throwing it with a fixed text.
#pragma once
#include <exception>
#include <stdexcept>
#include <string>

namespace GameFramework {

class GameFrameworkException : public std::runtime_error {
public:
    GameFrameworkException() : std::runtime_error("") {}
    explicit GameFrameworkException(const std::string& message) : std::runtime_error(message) {}
    GameFrameworkException(const std::string& message, std::exception_ptr inner)
        : std::runtime_error(message), inner_(std::move(inner)) {}
    const std::exception_ptr& InnerException() const { return inner_; }

private:
    std::exception_ptr inner_;
};

}  // namespace GameFramework
