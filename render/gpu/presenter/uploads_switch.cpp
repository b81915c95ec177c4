/*
 * Turns the text of the uploads switch into a strategy, prints a strategy's fields, and tells
 * whether the picture check may still replace it.
 */
#include "render/gpu/presenter/uploads_switch.hpp"

#include <fmt/format.h>

#include <vector>

#include "base/text.hpp"

namespace pennon_render_gpu::presenter {

Uploads forced_uploads(std::string_view value, pennon_webgpu::Api backend) {
    Uploads u;
    std::size_t start = 0;
    // A separator at the end puts start at value.size(), which the `<=` allows: the last item is
    // then empty, matches no name, and the loop ends at the break.
    while (start <= value.size()) {
        const std::size_t end = value.find_first_of("+,", start);
        const auto item =
            pennon::trim_ascii_space(value.substr(start, end == std::string_view::npos ? end : end - start));
        if (item == "rebind") u.rebind = true;
        if (item == "whole") u.whole = true;
        if (item == "bands") u.bands = true;
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    const bool gl = backend == pennon_webgpu::Api::Gl;
    u.split = false;
    // Belt and pieces exclude each other: on GL "whole,bands" gives pieces, "bands" alone the
    // belt.
    u.belt = gl && !u.rebind && !u.whole;
    u.pieces = gl && (u.rebind || u.whole);
    return u;
}

std::string field_list(const Uploads& u) {
    return fmt::format("rebind: {}, whole: {}, bands: {}, split: {}, belt: {}, pieces: {}", u.rebind, u.whole, u.bands,
                       u.split, u.belt, u.pieces);
}

bool check_may_change(const Uploads& u, pennon_webgpu::Api backend, bool forced) {
    if (forced) return false;
    // Nothing but pieces can be set here.
    if (!u.rebind && !u.whole && !u.bands && !u.split && !u.belt)
        return u.pieces != (backend == pennon_webgpu::Api::Gl);
    return true;
}

}  // namespace pennon_render_gpu::presenter
