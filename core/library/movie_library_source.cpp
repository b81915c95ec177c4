/*
 * Answers size and handle requests for a character ID from one movie's library through a single
 * shared lookup, so an unregistered ID and a character of another kind end alike: an empty answer
 * and no log line.
 */
#include "core/library/movie_library_source.hpp"

#include "base/log.hpp"

namespace pennon_library {

namespace {
constexpr const char* kMovieLibrarySourceTarget = "pennon_core::library";
}

const pennon_display::BitmapCharacter* MovieLibrarySource::bitmap(std::uint16_t id) const {
    const Character* c = library_.character_by_id(id);
    if (!c) return nullptr;
    const auto* b = std::get_if<pennon_gc::Gc<pennon_display::BitmapCharacter>>(c);
    // The pointer refers to the object held by the library's character, so it is borrowed, not
    // owned.
    return b ? &**b : nullptr;
}

std::optional<pennon_render::BitmapExtent> MovieLibrarySource::bitmap_size(std::uint16_t id) {
    const auto* b = bitmap(id);
    if (!b) return std::nullopt;
    return pennon_render::BitmapExtent{b->compressed->width(), b->compressed->height()};
}

std::optional<pennon_render::BitmapHandle> MovieLibrarySource::bitmap_handle(std::uint16_t id,
                                                                             pennon_render::BitmapBackend& backend) {
    const auto* b = bitmap(id);
    if (!b) return std::nullopt;
    auto handle = b->bitmap_handle(backend);
    if (handle) return *handle;
    using pennon_render::ErrorKind;
    const auto kind = handle.error().kind;
    // Running out of memory is logged at debug level, other failures as errors; the caller gets
    // the same empty answer for both.
    if (kind == ErrorKind::NoMemory || kind == ErrorKind::OutOfMemory)
        PENNON_DEBUG(kMovieLibrarySourceTarget, "Couldn't make bitmap character {}: {}", id, handle.error());
    else PENNON_ERROR(kMovieLibrarySourceTarget, "Failed to register bitmap character {}: {}", id, handle.error());
    return std::nullopt;
}

}  // namespace pennon_library
