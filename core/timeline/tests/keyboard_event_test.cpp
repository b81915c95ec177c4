// AS3 keyboard events from host keys: to the focused object's script object,
// and skipped when the focused object of an AS3 movie has none.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/display/focus_tracker.hpp"
#include "core/display/ops.hpp"
#include "core/input/display/display_input.hpp"
#include "core/player/gc_root.hpp"
#include "core/player/player.hpp"
#include "core/player/player_builder.hpp"
#include "core/player/update_context.hpp"
#include "core/seams/null_script_seams.hpp"
#include "core/timeline/movie_clip.hpp"
#include "core/timeline/timeline_seams.hpp"
#include "swfbuild/swf_builder.hpp"

namespace pennon_timeline::keyboard_event_test {
namespace {

using pennon_core::ScriptValue;
using pennon_gc::GcErased;

// A script side that answers every request with nothing and writes down keyboard events only. It
// reports itself as set up.
class KeyboardLog final : public pennon_core::Avm2Side {
public:
    // Public, because the test reads it through a reference after the side has been handed to the
    // player.
    std::vector<std::string> events;
    bool is_set_up() const override { return true; }
    bool set_up_globals(UpdateContext&) override { return true; }
    // Makes no script object, so the clip created in the test starts without one. The first half
    // of the test depends on this.
    std::optional<GcErased> construct_script_object(UpdateContext&, GcErased) override { return std::nullopt; }
    std::optional<ScriptValue> get_property(UpdateContext&, GcErased, std::string_view) override {
        return std::nullopt;
    }
    std::optional<std::expected<ScriptValue, pennon_core::ScriptError>> call_method(
        UpdateContext&, GcErased, std::string_view, std::span<const ScriptValue>) override {
        return std::nullopt;
    }
    std::optional<std::expected<ScriptValue, pennon_core::ScriptError>> call_function(
        UpdateContext&, GcErased, std::span<const ScriptValue>) override {
        return std::nullopt;
    }
    bool dispatch_display_event(UpdateContext&, GcErased, std::string_view) override { return false; }
    pennon_core::ScriptEventResult dispatch_event(UpdateContext&, GcErased, GcErased,
                                                  const pennon_core::ScriptEvent& e) override {
        // Events of other families leave the list alone, so it can be compared as a whole with the
        // expected key events.
        if (e.family == pennon_core::ScriptEvent::Family::Keyboard)
            events.push_back(std::string(e.type) + " char " + std::to_string(e.char_code) + " key " +
                             std::to_string(e.key_code) + " shift " + std::to_string(e.shift));
        return {};
    }
};

// Sends the same two keys twice to the same focused clip. Between the rounds only its script
// object is added, so that object alone decides whether the events arrive.
TEST(KeyboardEvents, FocusedAs3ObjectHearsKeysAndOneWithoutItsObjectIsSkipped) {
    auto side = std::make_unique<KeyboardLog>();
    // Taken before the pointer is moved into the builder. It stays valid because the player then
    // owns the side and lives until the end of the test.
    KeyboardLog& log = *side;
    auto shared = pennon_timeline::install_timelines(pennon_core::PlayerBuilder{}).with_avm2(std::move(side)).build();
    auto& player = *shared->player;
    player.set_display_list(pennon_display::make_display_list_service());
    player.set_input_service(pennon_display_input::make_display_input_service());
    swfbuild::MovieBuilder mb(10);
    // In the FileAttributes tag this bit declares an ActionScript 3 movie, the case in which a
    // focused object without a script object is skipped.
    mb.file_attributes(0x08);
    mb.show_frame();
    auto data = pennon_common::tag_utils::SwfMovieData::from_data(mb.build(), "file:///keys.swf", std::nullopt);
    // Ends the test on failure, because the data is moved out in the update below.
    ASSERT_TRUE(data.has_value());
    // Declared outside the update, since a later one has to give this same clip its object.
    DisplayObject clip;
    player.mutate_with_update_context([&](UpdateContext& ctx) {
        auto movie = pennon_display::SwfMovie::make(ctx.mc, std::move(*data));
        auto stage = pennon_display::create_stage(ctx);
        clip = new_movie_clip(ctx, movie);
        // The clip is put on the stage at depth 1 before it receives the focus.
        pennon_display::replace_at_depth(ctx, stage, clip, 1);
        pennon_display::FocusTracker::of(ctx).set_internal(ctx, pennon_display::InteractiveObject::from(clip), false);
    });
    namespace pe = pennon_core::player_event;
    using pennon_core::KeyDescriptor;
    // One descriptor serves all four events. The character a gives char code 97, and the key gives
    // code 65, that of the capital letter, although shift is not held.
    const auto a = KeyDescriptor{pennon_core::CharacterKey{U'a'}, pennon_core::KeyLocation::Standard,
                                 pennon_core::PhysicalKey::KeyA};
    player.handle_event(pe::KeyDown{a});
    player.handle_event(pe::KeyUp{a});
    EXPECT_TRUE(log.events.empty()) << "the focused clip has no script object";

    player.mutate_with_update_context([&](UpdateContext& ctx) {
        // An empty property bag is enough, as the log never looks into the object. The focus is
        // not set again and still rests on the clip.
        pennon_display::set_avm2_object(ctx, clip, ctx.mc.alloc<pennon_core::PropertyBag>().erase());
    });
    player.handle_event(pe::KeyDown{a});
    player.handle_event(pe::KeyUp{a});
    // Exactly two entries: the keys of the first round were dropped and not kept for later
    // delivery. The release carries the same codes as the press.
    EXPECT_EQ(log.events, (std::vector<std::string>{"keyDown char 97 key 65 shift 0", "keyUp char 97 key 65 shift 0"}));
}

}  // namespace
}  // namespace pennon_timeline::keyboard_event_test
