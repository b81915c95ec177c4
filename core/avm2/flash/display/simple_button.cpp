// flash.display.SimpleButton: a script-made button starts empty (or as the
// library button its class is bound to) and takes its states from the
// constructor's arguments; the state properties go through the button's
// state setter.
#include "core/avm2/builtin_bindings.hpp"
#include "core/avm2/builtin_layout.hpp"
#include "core/avm2/class.hpp"
#include "core/avm2/flash/display/allocation.hpp"
#include "core/avm2/flash/display/glue.hpp"
#include "core/avm2/flash/player_machine.hpp"
#include "core/avm2/run/machine.hpp"
#include "core/avm2/translation_unit.hpp"
#include "core/display/kinds.hpp"
#include "core/display/ops.hpp"
#include "core/library/library.hpp"
#include "core/library/movie_library.hpp"
#include "core/player/gc_root.hpp"
#include "core/player/update_context.hpp"
#include "core/timeline/avm2_button.hpp"
#include "core/timeline/library_access.hpp"

namespace pennon_avm2_flash {
namespace {

using pennon_display::Avm2ButtonRecord;
using pennon_display::Kind;

// Gate for the members below: the result is empty unless the script object stands for a display
// object of kind Avm2Button. That check is what makes the later as<Avm2ButtonRecord>() calls
// valid. The callers answer an empty result with undefined, or null for the state getters, and do
// not throw.
std::optional<DisplayObject> button_receiver(Value self) {
    auto d = receiver(self);
    if (!d || d->kind() != Kind::Avm2Button) return std::nullopt;
    return d;
}

// SimpleButton itself makes an empty button; a subclass bound to a library
// button by SymbolClass (here or through a superclass) gets that button.
avm2::Result<avm2::Object> simple_button_allocator(Context& cx, avm2::ClassObject cls) {
    PlayerMachine& pm = player_machine(cx);
    // With a display object already pending on the machine, the general allocator takes over, and
    // neither a symbol instance nor an empty button is made here.
    if (pm.pending_display_object) return display_object_allocator(cx, cls);
    auto& ctx = pm.update_context();
    auto simple = PENNON_TRY(
        avm2::load_class(cx, cx.machine->builtin_unit, avm2::builtin::class_index::flash_display_SimpleButton));
    // A class with no bound symbol gives an empty result without being an error, and control falls
    // through to the empty button. A real failure leaves through PENNON_TRY.
    if (const auto made = PENNON_TRY(bound_symbol_instance(ctx, cx, cls, simple)))
        return initialize_for_allocator(ctx, cx, *made, cls);
    // The null pointer stands in for the button tag, so the new button has no library states. It
    // is attached to the root movie, as there is no symbol whose movie could be used.
    const DisplayObject b = pennon_timeline::avm2_button_from_swf_tag(ctx.mc, ctx.root.root_movie, nullptr, false);
    return initialize_for_allocator(ctx, cx, b, cls);
}

// The order up, over, down, hit test is shared by the constructor's arguments, the Slot template
// parameter and the record's states array. Slot 2, for example, means kDownFlag when set and
// states[2] when read, so reordering one of these means reordering them all.
constexpr std::uint8_t kFlags[4] = {pennon_timeline::kUpFlag, pennon_timeline::kOverFlag, pennon_timeline::kDownFlag,
                                    pennon_timeline::kHitTestFlag};

// Runs after the allocator, so the button may already carry states from a library symbol.
// Arguments that hold an object override those states one by one, and the rest stay as they are.
Result<Value> init(Context& cx, Value self, Args args) {
    auto b = button_receiver(self);
    if (!b) return Value::undefined();
    auto& ctx = update_context(cx);
    const ParametersExt p(args);
    // With the arguments (up, null, down), slots 0 and 2 are set while over and hit test are left
    // alone.
    for (std::size_t i = 0; i < 4; ++i)
        if (auto state = object_arg(p, i)) pennon_timeline::avm2_button_set_state_child(ctx, *b, kFlags[i], state);
    // The frame is constructed after the loop so that it works on the final set of state children.
    pennon_display::construct_frame(ctx, *b);
    return Value::undefined();
}

// Reads the child straight from the button's record; nothing is created or changed by asking for a
// state.
template <std::size_t Slot>
Result<Value> get_state(Context&, Value self, Args) {
    auto b = button_receiver(self);
    if (!b) return Value::null();
    return script_value(b->as<Avm2ButtonRecord>()->states[Slot]);
}

// Unlike init, this hands on an empty argument as well, so assigning null reaches the state setter
// instead of being skipped.
template <std::size_t Slot>
Result<Value> set_state(Context& cx, Value self, Args args) {
    auto b = button_receiver(self);
    if (!b) return Value::undefined();
    pennon_timeline::avm2_button_set_state_child(update_context(cx), *b, kFlags[Slot],
                                                 object_arg(ParametersExt(args), 0));
    return Value::undefined();
}

Result<Value> get_enabled(Context&, Value self, Args) {
    auto b = button_receiver(self);
    return b ? Value::boolean(b->as<Avm2ButtonRecord>()->enabled) : Value::undefined();
}

// Turning the button off also moves it to state 0. Turning it back on changes the flag alone, and
// the button keeps the state it is in.
Result<Value> set_enabled(Context& cx, Value self, Args args) {
    auto b = button_receiver(self);
    if (!b) return Value::undefined();
    const bool on = ParametersExt(args).get_bool(0);
    auto& ctx = update_context(cx);
    // Changes to the record go through write with the mutation context, whereas the getters read
    // it directly.
    b->as<Avm2ButtonRecord>().write(ctx.mc).enabled = on;
    // A disabled button shows up.
    if (!on) pennon_timeline::avm2_button_set_state(ctx, *b, 0);
    return Value::undefined();
}

Result<Value> get_use_hand_cursor(Context&, Value self, Args) {
    auto b = button_receiver(self);
    return b ? Value::boolean(b->as<Avm2ButtonRecord>()->use_hand_cursor) : Value::undefined();
}

// Just the flag is stored; the button's state is not touched. trackAsMenu below works in the same
// way.
Result<Value> set_use_hand_cursor(Context& cx, Value self, Args args) {
    if (auto b = button_receiver(self))
        b->as<Avm2ButtonRecord>().write(update_context(cx).mc).use_hand_cursor = ParametersExt(args).get_bool(0);
    return Value::undefined();
}

Result<Value> get_track_as_menu(Context&, Value self, Args) {
    auto b = button_receiver(self);
    return b ? Value::boolean(b->as<Avm2ButtonRecord>()->track_as_menu) : Value::undefined();
}

Result<Value> set_track_as_menu(Context& cx, Value self, Args args) {
    if (auto b = button_receiver(self))
        b->as<Avm2ButtonRecord>().write(update_context(cx).mc).track_as_menu = ParametersExt(args).get_bool(0);
    return Value::undefined();
}

}  // namespace

}  // namespace pennon_avm2_flash

// The natives this file implements, declared in builtin_bindings.hpp.
namespace pennon_core::avm2::natives {
using namespace pennon_avm2_flash;
const InstanceAllocator flash_display_SimpleButton::allocator = &pennon_avm2_flash::simple_button_allocator;
// The qualified name is needed: the initializer of a static member is looked up in class scope
// first, so a plain init would name this very member and not the function above. The same holds
// for get_enabled and set_enabled.
const NativeMethod flash_display_SimpleButton::init = &pennon_avm2_flash::init;
// The template arguments from here on are the slots of kFlags: 0 up, 1 over, 2 down, 3 hit test. A
// getter and its setter must carry the same number.
const NativeMethod flash_display_SimpleButton::get_upState = &get_state<0>;
const NativeMethod flash_display_SimpleButton::set_upState = &set_state<0>;
const NativeMethod flash_display_SimpleButton::get_overState = &get_state<1>;
const NativeMethod flash_display_SimpleButton::set_overState = &set_state<1>;
const NativeMethod flash_display_SimpleButton::get_downState = &get_state<2>;
const NativeMethod flash_display_SimpleButton::set_downState = &set_state<2>;
const NativeMethod flash_display_SimpleButton::get_hitTestState = &get_state<3>;
const NativeMethod flash_display_SimpleButton::set_hitTestState = &set_state<3>;
const NativeMethod flash_display_SimpleButton::get_enabled = &pennon_avm2_flash::get_enabled;
const NativeMethod flash_display_SimpleButton::set_enabled = &pennon_avm2_flash::set_enabled;
const NativeMethod flash_display_SimpleButton::get_useHandCursor = &get_use_hand_cursor;
const NativeMethod flash_display_SimpleButton::set_useHandCursor = &set_use_hand_cursor;
const NativeMethod flash_display_SimpleButton::get_trackAsMenu = &get_track_as_menu;
const NativeMethod flash_display_SimpleButton::set_trackAsMenu = &set_track_as_menu;
}  // namespace pennon_core::avm2::natives
