#pragma once
// Preloading of the root movie and of the movies loaders bring in, within one
// execution limit shared by all of them, with "progress" for ActionScript 3
// preloaders.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>

#include "core/frame/frame_run.hpp"
#include "core/frame/preload_error.hpp"

namespace pennon_core {

// The root clip's byte counts.
struct RootBytes {
    std::uint32_t loaded = 0;
    std::uint32_t total = 0;
    std::uint32_t compressed_total = 0;
};

class PreloadServices {
public:
    virtual ~PreloadServices() = default;
    // A movie clip at depth 0 of the stage.
    virtual bool has_root_clip() = 0;
    virtual RootBytes root_bytes() = 0;
    // MovieClip::preload; true when the clip finished.
    virtual bool preload_root(ExecutionLimit& limit) = 0;
    // The root's movie has an ActionScript 3 LoaderInfo object.
    virtual bool root_has_loader_info() = 0;
    virtual void dispatch_progress(std::uint32_t bytes_loaded, std::uint32_t bytes_total) = 0;
    // The loaders present now; for each still valid movie loader in preloading
    // state, its preload tick (finished, or the error); none for the others.
    virtual std::size_t loader_count() = 0;
    virtual std::optional<std::expected<bool, PreloadError>> preload_loader(std::size_t index,
                                                                            ExecutionLimit& limit) = 0;
    virtual void run_actions() = 0;
};

// bytesLoaded for a progress event: compressed total × loaded / total,
// truncated, within 0..2^32-1.
std::uint32_t progress_bytes_loaded(const RootBytes& bytes) noexcept;

// Player::preload: true when the root clip and every preloading loader finished.
bool preload(PreloadServices& services, ExecutionLimit& limit);

}  // namespace pennon_core
