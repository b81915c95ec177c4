#pragma once
// One entry of a movie's character library: what a definition tag left under
// its id. Display kinds keep a template object that instancing copies; bitmaps
// stay compressed, shared with every BitmapData made from them.
#include <expected>
#include <memory>
#include <optional>
#include <variant>

#include "core/audio/handle.hpp"
#include "core/display/compressed_bitmap.hpp"
#include "core/display/display_object.hpp"

namespace pennon_render {
class BitmapHandleImpl;
class BitmapBackend;
using BitmapHandle = std::shared_ptr<BitmapHandleImpl>;
}  // namespace pennon_render
namespace pennon_font {
class Font;
}

namespace pennon_display {

// A library bitmap. Fields without arena handles are cells written through
// const access; the class goes through the write barrier.
struct BitmapCharacter {
    explicit BitmapCharacter(std::shared_ptr<const CompressedBitmap> c) : compressed(std::move(c)) {}

    std::shared_ptr<const CompressedBitmap> compressed;
    // The texture registered for this bitmap, reused while the backend keeps
    // it; the backend may drop a texture nobody draws.
    mutable std::optional<std::weak_ptr<pennon_render::BitmapHandleImpl>> handle;
    // The ActionScript 3 class a symbol class linked to the bitmap.
    std::optional<GcErased> avm2_class;
    // A refusal by the memory admission was reported; cleared by a decode
    // that succeeds, so each run of refusals is reported once.
    mutable bool refused = false;
    mutable std::weak_ptr<const CompressedBitmap> detached;

    // The registered texture, decoded and registered again when the old one
    // is gone. A refusal of memory is reported once per run of refusals.
    std::expected<pennon_render::BitmapHandle, pennon_render::Error> bitmap_handle(
        pennon_render::BitmapBackend& backend) const;
    // A decode was refused: true when this refusal is the first of its run
    // and is to be reported.
    bool note_refusal() const;
    // A decode succeeded: the next refusal is reported again.
    void note_success() const { refused = false; }

    void trace(pennon_gc::Tracer& t) const { t.visit(avm2_class); }
};

// The bytes of a DefineBinaryData tag, a slice of the movie.
struct BinaryData {
    static constexpr bool gc_leaf = true;
    SwfSlice data;
};

namespace character {

// A template object of one display kind.
template <Kind K>
struct Template {
    static constexpr Kind kind = K;
    DisplayObject object;
    void trace(pennon_gc::Tracer& t) const { t.visit(object); }
};

using EditText = Template<Kind::EditText>;
using Graphic = Template<Kind::Graphic>;
using MovieClip = Template<Kind::MovieClip>;
using Avm1Button = Template<Kind::Avm1Button>;
using Avm2Button = Template<Kind::Avm2Button>;
using MorphShape = Template<Kind::MorphShape>;
using Text = Template<Kind::Text>;
using Video = Template<Kind::Video>;

// The text subsystem's font record.
struct Font {
    Gc<pennon_font::Font> font;
    void trace(pennon_gc::Tracer& t) const { t.visit(font); }
};

// The sound registered with the audio backend.
struct Sound {
    static constexpr bool gc_leaf = true;
    pennon_core::backend::audio::SoundHandle handle;
};

}  // namespace character

// In declaration order: the index is the variant's.
using Character = std::variant<character::EditText, character::Graphic, character::MovieClip, Gc<BitmapCharacter>,
                               character::Avm1Button, character::Avm2Button, character::Font, character::MorphShape,
                               character::Text, character::Sound, character::Video, Gc<BinaryData>>;

// The template object of a display kind's entry; none for the others.
std::optional<DisplayObject> template_object(const Character& c);

}  // namespace pennon_display
