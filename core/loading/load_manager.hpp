#pragma once
// Movie and image loads into display objects outlive the script call that
// starts them, so each is registered here under a versioned handle and found
// again when its data arrives. Retired handles go stale: a late event for
// one finds nothing.
#include <cstdint>
#include <optional>
#include <string_view>
#include <variant>
#include <vector>

#include "core/common/swf_movie.hpp"
#include "core/display/display_object.hpp"
#include "core/loading/content_type.hpp"

namespace pennon_core {
struct UpdateContext;
}

namespace pennon_loading {

using pennon_display::DisplayObject;

struct LoaderHandle {
    std::uint32_t index = 0;
    std::uint32_t version = 0;
    bool operator==(const LoaderHandle&) const = default;
};

enum class LoaderState : std::uint8_t { Waiting = 0, Parsing = 1, Loaded = 2, Failed = 3 };

// An ActionScript 1/2 load: the clip whose context runs its events, and the
// MovieClipLoader whose listeners hear them (none for loadMovie).
struct Avm1LoaderData {
    DisplayObject caller;
    std::optional<pennon_gc::GcErased> broadcaster;
};
// An ActionScript 3 load: the LoaderContext, the Loader's LoaderInfo, the
// domain a new content domain is made under, and for loadBytes the caller's
// sandbox.
struct Avm2LoaderData {
    std::optional<pennon_gc::GcErased> context;
    pennon_gc::GcErased loader_info;
    pennon_gc::GcErased default_domain;
    std::optional<pennon_common::tag_utils::SandboxType> bytes_sandbox;
};
using LoaderVmData = std::variant<Avm1LoaderData, Avm2LoaderData>;

// Where an ActionScript 1/2 target sits, by instance names from its topmost
// ancestor down; an unnamed object leaves an empty entry.
struct Avm1TargetPath {
    DisplayObject root;
    std::vector<std::optional<pennon_display::AvmString>> names;
    static Avm1TargetPath of(const DisplayObject& target);
};

struct MovieLoader {
    DisplayObject target;
    std::optional<Avm1TargetPath> target_path;
    LoaderVmData vm_data;
    std::optional<LoaderHandle> own_handle;
    std::optional<pennon_common::tag_utils::SwfMovie> movie;
    LoaderState state = LoaderState::Waiting;
    // What the body turned out to be, once handed over.
    ContentType content_type = ContentType::Unknown;

    void trace(pennon_gc::Tracer& t) const;
};

// A loadBytes completion left for the end of the frame; an image's waits
// one frame more.
struct BytesFinish {
    LoaderHandle handle;
    DisplayObject content;
    std::uint16_t status = 0;
    bool image = false;
    bool waited = false;
};

// A slot map: a freed slot is reused last-freed-first under a new version;
// slot 0 is never handed out.
class LoadManager {
public:
    LoadManager();
    LoaderHandle add_loader(MovieLoader loader);
    MovieLoader* get(LoaderHandle handle);
    const MovieLoader* get(LoaderHandle handle) const;
    void remove(LoaderHandle handle);
    // The handles of occupied slots, in index order.
    std::vector<LoaderHandle> handles() const;
    std::size_t size() const noexcept { return count_; }

    // In the frame of an ActionScript 1/2 root: finished ActionScript 1/2
    // loads queue their loader's "onLoadInit" broadcast (highest slot first)
    // and are retired with every failed load.
    void movie_clip_on_load(pennon_core::UpdateContext& ctx);
    // Last in the ActionScript 3 exit phase: the root movie's LoaderInfo and
    // each loaded clip's hear "init" and "complete"; a load whose "complete"
    // went out is retired.
    void run_exit_frame(pennon_core::UpdateContext& ctx);

    void finish_after_frame(BytesFinish finish) { finishing_.push_back(std::move(finish)); }
    std::vector<BytesFinish> take_finishing() { return std::exchange(finishing_, {}); }

    void trace(pennon_gc::Tracer& t) const;

private:
    std::vector<BytesFinish> finishing_;
    struct Slot {
        std::uint32_t version = 0;
        std::optional<MovieLoader> loader;
        std::uint32_t next_free = 0;
    };
    std::vector<Slot> slots_;
    std::uint32_t free_head_;
    std::size_t count_ = 0;
};

}  // namespace pennon_loading
