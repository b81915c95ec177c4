#pragma once
// Buttons of ActionScript 1/2 movies: the definition every instance of a
// DefineButton/DefineButton2 character shares, the three visual states and
// their children, the hit-test children that are only picked, and the
// dispatch that turns clip events into state changes, condition actions
// queued for the parent clip and queued AVM1 handler calls.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "core/common/swf_movie.hpp"
#include "core/display/clip_event.hpp"
#include "core/display/kinds.hpp"
#include "core/seams/display_kinds.hpp"
#include "swf/types/button_sound.hpp"

namespace pennon_core {
struct UpdateContext;
}

namespace pennon_timeline {

using pennon_core::UpdateContext;
using pennon_display::ClipEvent;
using pennon_display::DisplayObject;

enum class ButtonState : std::uint8_t { Up = 0, Over = 1, Down = 2 };
const char* button_state_name(ButtonState s) noexcept;
// The state's bit in a button record's state flags.
constexpr std::uint8_t state_bit(ButtonState s) noexcept {
    return static_cast<std::uint8_t>(1u << static_cast<int>(s));
}
inline constexpr std::uint8_t kHitTestBit = 0x08;

// Makes display objects of a movie's characters (the movie's library).
class CharacterSource {
public:
    virtual ~CharacterSource() = default;
    // None when the id names nothing that can be placed.
    virtual std::optional<DisplayObject> instantiate_by_id(UpdateContext& ctx, std::uint16_t id) = 0;
};

struct ButtonSoundSlot {
    std::uint16_t id = 0;
    swf::types::SoundInfo info;
};

}  // namespace pennon_timeline

namespace pennon_display {

// Shared by every instance of one button character.
struct ButtonShared {
    struct Action {
        pennon_common::tag_utils::SwfSlice code;
        std::uint16_t conditions = 0;
    };
    // The four transition sounds.
    enum Sound : std::uint8_t { UpToOver = 0, OverToDown = 1, DownToOver = 2, OverToUp = 3 };

    std::uint16_t id = 0;
    bool track_as_menu = false;
    std::vector<swf::types::ButtonRecord> records;
    std::vector<Action> actions;
    std::array<std::optional<pennon_timeline::ButtonSoundSlot>, 4> sounds;
    std::shared_ptr<pennon_timeline::CharacterSource> library;

    // From a read DefineButton/DefineButton2 whose action bytes lie inside `movie_data`.
    static std::shared_ptr<ButtonShared> from_tag(const swf::types::Button& button,
                                                  const pennon_common::tag_utils::SwfSlice& movie_data,
                                                  std::shared_ptr<pennon_timeline::CharacterSource> library);
};

}  // namespace pennon_display

namespace pennon_timeline {

// A new, unplaced button of a movie.
DisplayObject make_avm1_button(UpdateContext& ctx, pennon_common::tag_utils::SwfMovie movie,
                               std::shared_ptr<pennon_display::ButtonShared> shared);
// The display list's rules of AVM1 buttons, for a player's kinds.
std::unique_ptr<pennon_core::Avm1ButtonRules> make_avm1_button_rules();

ButtonState button_state(const DisplayObject& button);
void set_state(UpdateContext& ctx, const DisplayObject& button, ButtonState state);
// Handled only when a key press queued a matching action.
bool event_dispatch(UpdateContext& ctx, const DisplayObject& button, const ClipEvent& event);
// Queues the condition actions matching `condition` for the parent clip.
bool run_actions(UpdateContext& ctx, const DisplayObject& button, std::uint16_t condition);
bool get_boolean_property(UpdateContext& ctx, const DisplayObject& button, std::string_view name);
// The AVM1 pick at a stage point: a picked child, or the button itself when
// its hit area is hit.
std::optional<DisplayObject> mouse_pick_avm1(UpdateContext& ctx, const DisplayObject& button,
                                             pennon_display::Point point, bool require_button_mode);
// The sounds of a DefineButtonSound, in its order (over-up to idle, idle to
// over-up, over-up to over-down, over-down to over-up).
void set_sounds(const DisplayObject& button, const swf::types::ButtonSounds& sounds);
// The first display: the up state and the hit area, once.
void post_instantiation(UpdateContext& ctx, const DisplayObject& button);

}  // namespace pennon_timeline
