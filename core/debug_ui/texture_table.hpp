#pragma once
// The bookkeeping every GuiTextures keeps, whatever holds the textures: a
// texture per name with the version and size it was made from, marked when
// a frame asks for it; a renderer supplies making, refilling and releasing.
#include <map>
#include <optional>
#include <string>

#include "core/debug_ui/gui_textures.hpp"

namespace pennon_debug_ui {

class TextureTable : public GuiTextures {
public:
    ImTextureID texture(std::string_view name, const GuiImage& image, std::uint64_t version) final;
    void end_frame() final;

    // The id a name's texture has now, if it has one.
    std::optional<std::uint64_t> texture_of(std::string_view name) const;
    std::size_t size() const { return slots_.size(); }

protected:
    // The textures themselves went (a new renderer): every name is made again
    // when next asked for.
    void forget_textures() { slots_.clear(); }

    // A new texture of the image; 0 when none could be made.
    virtual std::uint64_t create_texture(const GuiImage& image) = 0;
    // The texture of `id` shows the image now; false when it could not.
    virtual bool refill_texture(std::uint64_t id, const GuiImage& image) = 0;
    virtual void release_texture(std::uint64_t id) = 0;

private:
    struct Slot {
        std::uint64_t id = 0;
        std::uint64_t version = 0;
        bool used = false;
    };
    std::map<std::string, Slot, std::less<>> slots_;
};

}  // namespace pennon_debug_ui
