// The ActionScript 3 records filed for a frame: its ABC blocks, its symbol
// class bindings, then the scripts that must run at once. Each frame's
// records are consumed the first time the frame is reached.
#include <algorithm>
#include <cstring>

#include "base/log.hpp"
#include "core/library/library.hpp"
#include "core/player/update_context.hpp"
#include "core/scripting/swf_str_decode.hpp"
#include "core/timeline/as3_defaults.hpp"
#include "core/timeline/avm2_button.hpp"
#include "core/timeline/frame_execution.hpp"
#include "core/timeline/growth_gate.hpp"
#include "core/timeline/library_access.hpp"
#include "gc/arena.hpp"
#include "wstr/utf8.hpp"

namespace pennon_timeline {
namespace {

// Log target shared by the abort message and the symbol warning below.
constexpr const char* kAbcSymbolsTarget = "pennon_timeline::abc";

// The decoder returns either a view or an owned string, and w merely views the owned one, so
// decoded must stay alive until the UTF-8 copy is made. The conversion is lossy: characters that
// do not convert do not make it fail.
std::string decode_name(const DisplayObject& clip, std::span<const std::uint8_t> bytes) {
    auto decoded = pennon_core::decode_swf_str(bytes, clip.base().movie->encoding);
    auto w = std::holds_alternative<pennon_wstr::WStr>(decoded) ? std::get<pennon_wstr::WStr>(decoded)
                                                                : std::get<pennon_wstr::WString>(decoded).as_wstr();
    return pennon_wstr::WStrToUtf8(w).to_utf8_lossy().into_string();
}

}  // namespace

// Loads the ABC blocks first, then binds the symbols, then runs the collected scripts, so that a
// binding can find a class of the same frame and a script can find its symbol. A block, class or
// script that fails is reported and passed over. A tag 82 body that is cut short ends the call
// with an error instead, and the rest of the frame's records go with it.
TagResult run_abc_and_symbol_tags(UpdateContext& ctx, const DisplayObject& clip, std::uint16_t frame_index) {
    auto shared = clip_data(clip)->shared;
    // extract takes the entry out of the map before anything runs, so reaching this frame again,
    // even from a script started below, finds nothing to do.
    auto node = shared->abc_by_frame.extract(frame_index);
    if (!node) return {};
    EagerTags tags = std::move(node.mapped());
    auto& as3 = as3_of(ctx);
    std::vector<std::uint32_t> eager;
    for (const auto& [code, slice] : tags.abc) {
        auto body = slice.data();
        std::expected<std::optional<std::uint32_t>, pennon_core::As3Error> loaded;
        if (code == 72) {
            if (body.empty()) continue;
            loaded = as3.do_abc(ctx, clip, body, std::nullopt, 0);
        } else if (code == 82) {
            // Four flag bytes and at least the name's closing zero byte must be present; body[0]
            // to body[3] are read without further checks.
            if (body.size() < 5) return std::unexpected(TagError::invalid_swf(swf::Error::eof()));
            std::uint32_t flags = static_cast<std::uint32_t>(body[0]) | (static_cast<std::uint32_t>(body[1]) << 8) |
                                  (static_cast<std::uint32_t>(body[2]) << 16) |
                                  (static_cast<std::uint32_t>(body[3]) << 24);
            auto rest = body.subspan(4);
            // The name runs up to the first zero byte. With rest holding 'a', 'b', 0 and then the
            // ABC, name_len is 2 and the ABC starts at offset 3.
            auto nul = std::find(rest.begin(), rest.end(), std::uint8_t{0});
            if (nul == rest.end()) return std::unexpected(TagError::invalid_swf(swf::Error::eof()));
            auto name_len = static_cast<std::size_t>(nul - rest.begin());
            auto abc = rest.subspan(name_len + 1);
            if (abc.empty()) continue;
            loaded = as3.do_abc(ctx, clip, abc, decode_name(clip, rest.first(name_len)), flags & 1);
        } else {
            // Whoever files records for a frame must keep to tags 72 and 82; a new tag code needs
            // a branch here first.
            PENNON_ERROR(kAbcSymbolsTarget, "Unexpected tag code {} among a frame's ABC records", code);
            std::abort();
        }
        if (!loaded) {
            as3.uncaught_error(ctx, clip, "Error loading AVM2 ABC", loaded.error().text);
            continue;
        }
        // Two layers: the outer one says that the block loaded, the inner one whether it names a
        // script to run now. Scripts keep the order of their blocks.
        if (*loaded) eager.push_back(**loaded);
    }
    auto library = pennon_library::Library(ctx).library_for_movie_mut(clip.base().movie);
    for (const auto& [name, id] : tags.symbols) {
        const auto* character = library->character_by_id(id);
        if (character && std::holds_alternative<pennon_display::character::Font>(*character)) {
            as3.bind_font_class(ctx, clip, name, id);
            continue;
        }
        // Sounds, binary data and bitmaps are made by their classes'
        // allocators from the registered symbol.
        if (character && (std::holds_alternative<pennon_display::character::Sound>(*character) ||
                          std::holds_alternative<pennon_gc::Gc<pennon_display::BinaryData>>(*character) ||
                          std::holds_alternative<pennon_gc::Gc<pennon_display::BitmapCharacter>>(*character))) {
            as3.bind_library_class(ctx, clip, name, id);
            continue;
        }
        // These kinds are turned away before the class is looked up, so a bad class name on them
        // gives this warning and no lookup error.
        if (character && (std::holds_alternative<pennon_display::character::Avm1Button>(*character) ||
                          std::holds_alternative<pennon_display::character::MorphShape>(*character) ||
                          std::holds_alternative<pennon_display::character::Text>(*character))) {
            PENNON_WARN(kAbcSymbolsTarget, "Symbol class {} cannot be assigned to character id {}", name, id);
            continue;
        }
        // Only display kinds a class makes instances of need a DisplayObject class.
        const bool display_kind =
            character && (std::holds_alternative<pennon_display::character::EditText>(*character) ||
                          std::holds_alternative<pennon_display::character::Graphic>(*character) ||
                          std::holds_alternative<pennon_display::character::MovieClip>(*character) ||
                          std::holds_alternative<pennon_display::character::Avm2Button>(*character));
        // An id without a character stands for this timeline. The first such name must be a
        // Sprite, as it becomes the timeline's class; once symbol_class is set, a later one is
        // checked with None.
        ClassRequirement need = ClassRequirement::None;
        if (display_kind) need = ClassRequirement::DisplayObject;
        else if (!character && !shared->symbol_class) need = ClassRequirement::Sprite;
        if (auto ok = as3.check_class(ctx, clip, name, need); !ok) {
            as3.uncaught_error(ctx, clip, "Error attempting to lookup AVM2 symbol class", ok.error().text);
            continue;
        }
        // Scripts' `new` of the class finds its symbol here (buttons bind below).
        if (!character || !std::holds_alternative<pennon_display::character::Avm2Button>(*character))
            as3.bind_library_class(ctx, clip, name, id);
        if (!character) {
            // The first name accepted stays the timeline's class. It is set before the copy is
            // taken, so the copy carries it too.
            if (!shared->symbol_class) shared->symbol_class = name;
            // Each placement of the copy makes the whole timeline again.
            if (!timeline_may_make(clip, "copies of a clip under a symbol class")) continue;
            // The timeline itself under the id, as a definition of its own.
            auto copy = std::make_shared<MovieClipShared>(*shared);
            // The copy counts its placements from zero rather than carrying on from the source's
            // number.
            copy->copy_placements = 0;
            auto tmpl = movie_clip_with_shared(ctx.mc, clip.base().movie, std::move(copy), true);
            tmpl.base_mut().character_id = id;
            library.write(ctx.mc).register_character(id, pennon_display::character::MovieClip{tmpl});
        } else if (const auto* sprite = std::get_if<pennon_display::character::MovieClip>(character)) {
            // Written to the shared record, so it holds for the clips that use this definition and
            // not for one object alone.
            clip_data(sprite->object)->shared->symbol_class = name;
        } else if (const auto* button = std::get_if<pennon_display::character::Avm2Button>(character)) {
            // Inside this branch shared is the button's own record and hides the timeline's.
            if (const auto& shared = button->object.as<pennon_display::Avm2ButtonRecord>()->shared)
                shared->symbol_class = name;
            as3.bind_button_class(ctx, clip, name, id);
        }
        // Shapes keep their class with their AS3 objects.
    }
    // Run only now that each symbol of the frame has been handled. One script's error does not
    // keep the next from running.
    for (auto script : eager)
        if (auto ran = as3.run_eager_script(ctx, clip, script); !ran)
            as3.uncaught_error(ctx, clip, "Error running AVM2 eager script", ran.error().text);
    return {};
}

}  // namespace pennon_timeline
