#pragma once
// Panics: broken invariants. pennon::panic runs the process-wide hook and throws
// Panic; only the places that are meant to survive a panic catch it.
#include <exception>
#include <string>
#include <string_view>

namespace pennon {

class Panic : public std::exception {
public:
    explicit Panic(std::string message) : message_(std::move(message)) {}
    const char* what() const noexcept override { return message_.c_str(); }
    const std::string& message() const noexcept { return message_; }

private:
    std::string message_;
};

[[noreturn]] void panic(std::string_view message);

}  // namespace pennon
