#pragma once
// A note about the GPU that couldn't be written or removed: the file
// system's text, for the warning that says so.
#include <fmt/format.h>

#include <string>

namespace pennon_render_software {

struct NoteError {
    std::string text;
};

}  // namespace pennon_render_software

template <>
struct fmt::formatter<pennon_render_software::NoteError> : fmt::formatter<fmt::string_view> {
    template <class FormatContext>
    typename FormatContext::iterator format(const pennon_render_software::NoteError& e, FormatContext& ctx) const {
        return fmt::formatter<fmt::string_view>::format(e.text, ctx);
    }
};
