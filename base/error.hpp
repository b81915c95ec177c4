#pragma once
// The desktop's error: a message and the chain of causes beneath it. Module
// errors (enumerations with a fmt formatter) become one link of the chain; each
// layer above adds what it was doing. The top level prints the whole chain.
#include <fmt/core.h>

#include <expected>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pennon {

class Error {
public:
    explicit Error(std::string message) : message_(std::move(message)) {}

    // One link made from anything fmt can show (a module's error value).
    template <typename E>
    static Error from(const E& error) {
        return Error(fmt::format("{}", error));
    }

    // A new error saying what was being done, with this one as its cause.
    Error context(std::string message) const& {
        return Error(std::move(message), std::make_shared<const Error>(*this));
    }
    Error context(std::string message) && {
        return Error(std::move(message), std::make_shared<const Error>(std::move(*this)));
    }

    const std::string& message() const { return message_; }
    const Error* cause() const { return cause_.get(); }
    // The innermost cause (this error when it has none).
    const Error& root_cause() const;
    // Every message, outermost first.
    std::vector<std::string_view> chain() const;

    // The whole chain, one message a line:
    //   "could not open the movie\n  caused by: could not read \"a.swf\"\n  caused by: ..."
    std::string display_chain() const;

private:
    Error(std::string message, std::shared_ptr<const Error> cause)
        : message_(std::move(message)), cause_(std::move(cause)) {}

    std::string message_;
    std::shared_ptr<const Error> cause_;  // shared: errors are copied freely and never changed
};

// Turns a failed result into an Error with `message` above the original error.
template <typename T, typename E>
std::expected<T, Error> with_context(std::expected<T, E> result, std::string message) {
    if (result) {
        if constexpr (std::is_void_v<T>) return {};
        else return std::move(*result);
    }
    if constexpr (std::is_same_v<E, Error>)
        return std::unexpected(std::move(result.error()).context(std::move(message)));
    else return std::unexpected(Error::from(result.error()).context(std::move(message)));
}

}  // namespace pennon

// "{}" shows the outermost message; "{:#}" the whole chain on one line, joined by ": ".
template <>
struct fmt::formatter<pennon::Error> {
    bool alternate = false;
    constexpr format_parse_context::iterator parse(format_parse_context& ctx) {
        auto it = ctx.begin();
        if (it != ctx.end() && *it == '#') {
            alternate = true;
            ++it;
        }
        if (it != ctx.end() && *it != '}') ctx.on_error("invalid format for pennon::Error");
        return it;
    }
    format_context::iterator format(const pennon::Error& e, format_context& ctx) const;
};
