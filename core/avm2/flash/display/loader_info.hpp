#pragma once
// LoaderInfo objects: the root movie's (made when the root movie is
// installed, kept in the stage's record, loaded from the start with the root
// clip as its content) and each Loader's contentLoaderInfo (made by the
// Loader's allocator, not loaded until the load manager hands it content).
#include <optional>

#include "core/avm2/allocators.hpp"
#include "core/avm2/run/machine.hpp"
#include "core/avm2/script_object.hpp"
#include "core/common/swf_movie.hpp"
#include "core/display/display_object.hpp"

namespace pennon_core {
struct UpdateContext;
}

namespace pennon_avm2_flash {

namespace avm2 = pennon_core::avm2;

// Not loaded, without or with a root object (a Loader's placeholder clip);
// loaded (the movie and its root display object).
enum class LoaderStream : std::uint8_t { NotLoaded, NotLoadedWithRoot, Loaded };

// The content types a load ends with; None until one did.
enum class LoadedContent : std::uint8_t { Swf = 0, Jpeg = 1, JpegXr = 2, Png = 3, Gif = 4, None = 5 };

struct LoaderInfoData : avm2::ScriptObjectData {
    LoaderInfoData(avm2::BaseParts b, pennon_common::tag_utils::SwfMovie m, avm2::Value uncaught, avm2::Value shared)
        : ScriptObjectData(std::move(b.slots), b.instance_class, b.proto, b.vtable),
          movie(m),
          uncaught_error_events(uncaught),
          shared_events(shared) {}
    pennon_common::tag_utils::SwfMovie movie;
    avm2::Value uncaught_error_events;
    avm2::Value shared_events;
    std::optional<pennon_display::DisplayObject> root;
    std::optional<avm2::Object> loader;  // none for the root movie's
    LoaderStream stream = LoaderStream::NotLoaded;
    LoadedContent content_type = LoadedContent::None;
    std::uint16_t http_status = 0;
    bool init_fired = false;
    bool complete_fired = false;
    bool content_exposed = false;
    bool errored = false;
    bool root_movie = false;
    bool unloading = false;  // while unloadAndStop runs on it

    void trace(pennon_gc::Tracer& t) const {
        ScriptObjectData::trace(t);
        t.visit(movie);
        t.visit(uncaught_error_events);
        t.visit(shared_events);
        t.visit(root);
        t.visit(loader);
    }
};

bool is_loader_info(pennon_gc::GcErased e) noexcept;
inline const LoaderInfoData& loader_info_data(avm2::Object o) { return static_cast<const LoaderInfoData&>(*o.ptr); }

// A new LoaderInfo, not loaded, over the movie; the error of making its
// sharedEvents or uncaughtErrorEvents objects.
avm2::Result<avm2::Object> loader_info_not_yet_loaded(avm2::Context& cx, pennon_common::tag_utils::SwfMovie movie,
                                                      std::optional<avm2::Object> loader,
                                                      std::optional<pennon_display::DisplayObject> root,
                                                      bool root_movie);

// The root movie's LoaderInfo, made on first use; none without a stage or
// root movie, or when making it failed (logged).
std::optional<avm2::Object> root_loader_info(pennon_core::UpdateContext& ctx, avm2::Context& cx);

// "init" once, then "progress" and "complete" once the root clip has all
// its bytes; true once "complete" went out.
bool fire_root_init_and_complete(pennon_core::UpdateContext& ctx, avm2::Avm2& m, avm2::Object loader_info);
// The same for a Loader's LoaderInfo, once its content has arrived.
bool fire_loader_init_and_complete(pennon_core::UpdateContext& ctx, avm2::Avm2& m, avm2::Object loader_info);

// The load manager handed a Loader's LoaderInfo its content: it becomes
// loaded and the content becomes the Loader's child.
void loader_content_arrived(pennon_core::UpdateContext& ctx, avm2::Context& cx, avm2::Object loader_info,
                            std::optional<pennon_display::DisplayObject> content, std::uint8_t content_type,
                            std::uint16_t status);

// The LoaderInfo a Loader's display object shows the content of (its
// `_contentLoaderInfo`); none for anything else.
std::optional<avm2::Object> loader_info_of_loader_display(avm2::Context& cx, const pennon_display::DisplayObject& d);

// A new empty movie with the root movie's version and URL as loader URL.
pennon_common::tag_utils::SwfMovie empty_loader_movie(pennon_core::UpdateContext& ctx);

// Loader.unload and Loader.unloadAndStop on a Loader's LoaderInfo.
void loader_info_unload(pennon_core::UpdateContext& ctx, avm2::Context& cx, avm2::Object loader_info);
void loader_info_unload_and_stop(pennon_core::UpdateContext& ctx, avm2::Context& cx, avm2::Object loader_info);

}  // namespace pennon_avm2_flash
