#pragma once
// How CPU pictures are uploaded to textures on a GPU family: several drivers
// corrupt or stall uploads unless they are made in a particular way.
#include "render/webgpu/webgpu.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pennon_render_gpu {

struct Uploads {
    bool rebind = false;  // bind the texture anew after an upload
    bool whole = false;   // upload the whole picture, not only what changed
    bool bands = false;   // upload in bands of rows
    bool split = false;   // the last row in a call of its own
    bool belt = false;    // through a reused staging belt
    bool pieces = false;  // in pieces of at most 4 MiB through the layer's own staging

    static Uploads decide(pennon_webgpu::Api api, std::uint32_t vendor, std::string_view adapter_name,
                          std::string_view driver_info);
    // "Picture uploads ..." naming the rules in force, or none.
    std::optional<std::string> describe() const;

    bool operator==(const Uploads&) const = default;
};

}  // namespace pennon_render_gpu
