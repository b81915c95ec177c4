#pragma once
// A movie's library as the source of the bitmap fills of its shapes: sizes
// without decoding, and textures made on demand through the memory admission
// and kept only as long as the shapes that use them.
#include "core/library/movie_library.hpp"
#include "render/backend.hpp"

namespace pennon_library {

class MovieLibrarySource final : public pennon_render::BitmapSource {
public:
    explicit MovieLibrarySource(const MovieLibrary& library) : library_(library) {}

    // None for another kind of character or an id not registered.
    std::optional<pennon_render::BitmapExtent> bitmap_size(std::uint16_t id) override;
    // None (the shape is drawn without the fill and asks again) when the
    // bitmap can't be decoded or registered now.
    std::optional<pennon_render::BitmapHandle> bitmap_handle(std::uint16_t id,
                                                             pennon_render::BitmapBackend& backend) override;

private:
    const pennon_display::BitmapCharacter* bitmap(std::uint16_t id) const;
    const MovieLibrary& library_;
};

}  // namespace pennon_library
