#pragma once
// Buttons of ActionScript 3 movies: four state objects (up, over, down, hit
// test) built lazily in the first frame-construction phase that reaches the
// button, a state of one record being that character's instance and any
// other a sprite holding them; the state setters of SimpleButton; mouse
// events that change the shown state and play the transition sounds.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/display/avm2_pick.hpp"
#include "core/display/clip_event.hpp"
#include "core/display/kinds.hpp"
#include "core/seams/display_kinds.hpp"
#include "swf/types/button_sound.hpp"

namespace pennon_core {
struct UpdateContext;
}

namespace pennon_display {

struct Avm2ButtonShared {
    std::uint16_t id = 0;
    std::vector<swf::types::ButtonRecord> records;
    // The class a SymbolClass tag binds to the character; it may come after
    // the definition, so it is set on the shared part.
    mutable std::optional<std::string> symbol_class;
};

}  // namespace pennon_display

namespace pennon_timeline {

using pennon_core::UpdateContext;
using pennon_display::DisplayObject;

// State flags of records and of set_state_child.
inline constexpr std::uint8_t kUpFlag = 0x01;
inline constexpr std::uint8_t kOverFlag = 0x02;
inline constexpr std::uint8_t kDownFlag = 0x04;
inline constexpr std::uint8_t kHitTestFlag = 0x08;

// A button of a DefineButton/DefineButton2 (needs construction) or, without
// a tag, the empty button of a script-made SimpleButton.
DisplayObject avm2_button_from_swf_tag(pennon_gc::Mutation& mc, pennon_display::SwfMovie movie,
                                       const swf::types::Button* tag, bool needs_construction);
// One state's object; true when a sprite was made for it. None for no records.
std::pair<std::optional<DisplayObject>, bool> avm2_button_create_state(UpdateContext& ctx, const DisplayObject& button,
                                                                       std::uint8_t state_flag);
void avm2_button_construct_frame(UpdateContext& ctx, const DisplayObject& button);
// Shows a state (0 up, 1 over, 2 down); no display event goes out.
void avm2_button_set_state(UpdateContext& ctx, const DisplayObject& button, std::uint8_t state);
// SimpleButton's upState, overState, downState and hitTestState (flags 1, 2, 4, 8).
void avm2_button_set_state_child(UpdateContext& ctx, const DisplayObject& button, std::uint8_t state_flag,
                                 std::optional<DisplayObject> child);
bool avm2_button_event_dispatch(UpdateContext& ctx, const DisplayObject& button,
                                const pennon_display::ClipEvent& event);
// The shown state when it is interactive, else the hit-test object (in the
// button's space while it has no parent) decides; the button is the hit.
pennon_display::Avm2MousePick avm2_button_mouse_pick(UpdateContext& ctx, const DisplayObject& button,
                                                     pennon_display::Point point, bool require_button_mode);
// The state objects' nesting of construction: past 256, past 4096 states
// built under the outermost one, past 65,536 for their nesting levels added
// up (each level walks the states below it again), or the stack guard's soft
// line, a record is skipped.
std::uint32_t avm2_button_state_nesting() noexcept;
inline constexpr std::uint32_t kMaxButtonStateNesting = 256;
inline constexpr std::uint32_t kMaxButtonStatesBuilt = 4096;
inline constexpr std::uint64_t kMaxButtonStateLevelsBuilt = 65536;

// The display list's rules of ActionScript 3 buttons, for a player's kinds.
std::unique_ptr<pennon_core::Avm2ButtonRules> make_avm2_button_rules();

}  // namespace pennon_timeline
