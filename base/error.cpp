/*
 * Reads an error's chain of causes from the outermost message inwards, as a list, as lines of
 * text, or through fmt.
 */
#include "base/error.hpp"

#include <fmt/format.h>

namespace pennon {

const Error& Error::root_cause() const {
    const Error* e = this;
    while (e->cause_) e = e->cause_.get();
    return *e;
}

// The views point into the errors' own messages, so the list must not outlive this error.
std::vector<std::string_view> Error::chain() const {
    std::vector<std::string_view> out;
    for (const Error* e = this; e != nullptr; e = e->cause_.get()) out.push_back(e->message_);
    return out;
}

std::string Error::display_chain() const {
    std::string out = message_;
    for (const Error* e = cause_.get(); e != nullptr; e = e->cause_.get()) {
        out += "\n  caused by: ";
        out += e->message_;
    }
    return out;
}

}  // namespace pennon

fmt::format_context::iterator fmt::formatter<pennon::Error>::format(const pennon::Error& e, format_context& ctx) const {
    auto out = ctx.out();
    // With causes B and C under A, plain gives "A", alternate "A: B: C".
    if (!alternate) return fmt::format_to(out, "{}", e.message());
    bool first = true;
    for (std::string_view m : e.chain()) {
        out = first ? fmt::format_to(out, "{}", m) : fmt::format_to(out, ": {}", m);
        first = false;
    }
    return out;
}
