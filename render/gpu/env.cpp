/*
 * The lookup holds no state and asks read_switch on each call.
 */
#include "render/gpu/env.hpp"

#include <string>

#include "base/switches.hpp"

#include "wstr/utf8_check.hpp"

namespace pennon_render_gpu {

EnvLookup process_env() {
    return [](std::string_view name) -> std::optional<std::string> {
        // The name is copied because a string_view need not end in a null.
        const char* value = pennon::read_switch(std::string(name).c_str());
        if (!value || !pennon_wstr::is_valid_utf8(value)) return std::nullopt;
        return std::string(value);
    };
}

}  // namespace pennon_render_gpu
