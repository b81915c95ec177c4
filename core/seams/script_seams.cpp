// The sides' defaults: a side that runs no script answers so.
#include "core/seams/script_seams.hpp"

#include <utility>

namespace pennon_core {

// The actions are dropped unread, whether or not a clip is given.
void Avm1Side::run_init_actions(UpdateContext& /*ctx*/, std::optional<pennon_gc::GcErased> /*clip*/,
                                const pennon_common::tag_utils::SwfSlice& /*actions*/) {}

// False tells the caller that the block did not run, which differs from a block that ran and did
// nothing.
bool Avm1Side::run_stack_frame(UpdateContext& /*ctx*/, pennon_gc::GcErased /*clip*/, std::string_view /*name*/,
                               const pennon_common::tag_utils::SwfSlice& /*code*/, bool /*mark_activation*/) {
    return false;
}

// With no script there can be no uncaught error, so this side never reports a halt.
bool Avm1Side::halted() const { return false; }

// Must not be true by default: true would end the timer. Neither pointer is dereferenced, so it
// does not matter here which of the two forms is null.
bool Avm1Side::run_timer(UpdateContext& /*ctx*/, const Avm1FunctionCallback* /*function*/,
                         const Avm1MethodCallback* /*method*/) {
    return false;
}

void Avm1Side::set_max_recursion_depth(std::uint16_t /*depth*/) {}

// An empty list looks the same as an object without properties, so a side that stores some has to
// override this, as NullAvm1Side does.
std::vector<std::pair<std::string, ScriptValue>> Avm1Side::own_properties(UpdateContext& /*ctx*/,
                                                                          pennon_gc::GcErased /*object*/) {
    return {};
}

void Avm1Side::clear_properties(UpdateContext& /*ctx*/, pennon_gc::GcErased /*object*/, std::uint8_t /*swf_version*/) {}

std::optional<pennon_gc::GcErased> Avm1Side::registered_constructor(UpdateContext& /*ctx*/,
                                                                    std::string_view /*export_name*/,
                                                                    std::uint8_t /*swf_version*/) {
    return std::nullopt;
}

std::optional<pennon_gc::GcErased> Avm1Side::clip_script_object(UpdateContext& /*ctx*/, pennon_gc::GcErased /*clip*/) {
    return std::nullopt;
}

// Zero stands for no known version; the clip is not looked at.
std::uint8_t Avm1Side::clip_swf_version(UpdateContext& /*ctx*/, pennon_gc::GcErased /*clip*/) { return 0; }

// Drops the attribute bits and defines a plain property, so a name given with bits 1 and 4 is
// still enumerable and writable as far as this default goes. The virtual define_value does the
// storing, so a side that overrides only that one is served here too.
void Avm1Side::define_with_attributes(UpdateContext& ctx, pennon_gc::GcErased object, std::string_view name,
                                      ScriptValue value, std::uint8_t /*attributes*/) {
    define_value(ctx, object, name, std::move(value));
}

void Avm1Side::construct_on(UpdateContext& /*ctx*/, pennon_gc::GcErased /*constructor*/,
                            pennon_gc::GcErased /*object*/) {}

// The registered constructor is ignored: a clip with a registered class gets the same kind of
// object as any other display object of this side.
pennon_gc::GcErased Avm1Side::construct_clip_object(UpdateContext& ctx, pennon_gc::GcErased clip,
                                                    std::optional<pennon_gc::GcErased> /*constructor*/) {
    return construct_script_object(ctx, clip);
}

// None of the three steps happens: no construct events, no init properties, no constructor. The
// clip keeps the script object it already had.
void Avm1Side::construct_script_made_clip(UpdateContext& /*ctx*/, pennon_gc::GcErased /*clip*/,
                                          std::optional<pennon_gc::GcErased> /*init*/,
                                          std::optional<pennon_gc::GcErased> /*constructor*/,
                                          std::span<const pennon_common::tag_utils::SwfSlice> /*events*/) {}

std::optional<pennon_gc::GcErased> Avm1Side::display_object_of(UpdateContext& /*ctx*/, const ScriptValue& /*value*/) {
    return std::nullopt;
}

bool Avm1Side::is_function(UpdateContext& /*ctx*/, pennon_gc::GcErased /*object*/) { return false; }

std::optional<pennon_gc::GcErased> Avm1Side::new_object(UpdateContext& /*ctx*/, bool /*array*/) { return std::nullopt; }

// Assignment falls back to definition, so no setter or watcher runs here and the result is always
// success. A side with real setters must override this to report what they threw.
std::expected<void, ScriptError> Avm1Side::set_property(UpdateContext& ctx, pennon_gc::GcErased object,
                                                        std::string_view name, ScriptValue value) {
    define_value(ctx, object, name, std::move(value));
    return {};
}

void Avm1Side::set_property_flags(UpdateContext& /*ctx*/, pennon_gc::GcErased /*object*/, std::string_view /*name*/,
                                  std::uint8_t /*bits*/) {}

// Null is an ordinary answer, so callers have to test the pointer before using it.
Avm1SoundLoad* Avm1Side::sound_load(UpdateContext& /*ctx*/, pennon_gc::GcErased /*sound*/) { return nullptr; }

void Avm1Side::set_sound(UpdateContext& /*ctx*/, pennon_gc::GcErased /*sound*/, SoundHandleRef /*handle*/) {}

// Success only means that no script threw; no sound was started.
std::expected<void, ScriptError> Avm1Side::start_sound(UpdateContext& /*ctx*/, pennon_gc::GcErased /*sound*/) {
    return {};
}

void Avm1Side::set_sound_position(UpdateContext& /*ctx*/, pennon_gc::GcErased /*sound*/, std::uint32_t /*ms*/) {}

// The outer optional says whether the class exists, the inner expected whether its constructor
// threw. Here it is always the first that is empty, for every path.
std::optional<std::expected<ScriptValue, ScriptError>> Avm1Side::construct(UpdateContext& /*ctx*/,
                                                                           std::string_view /*class_path*/,
                                                                           std::span<const ScriptValue> /*args*/) {
    return std::nullopt;
}

// False leaves the file reference unfilled. The selection is only borrowed, so it still belongs to
// the caller.
bool Avm1Side::init_from_file_selection(UpdateContext& /*ctx*/, pennon_gc::GcErased /*file_reference*/,
                                        const FileDialogSelection& /*selection*/) {
    return false;
}

void Avm1Side::flush_shared_objects(UpdateContext& /*ctx*/) {}

// Works on any side through the virtual call_method: the object's own broadcastMessage does the
// sending, and this only shapes the arguments and the result.
std::expected<void, ScriptError> Avm1Side::broadcast(UpdateContext& ctx, pennon_gc::GcErased object,
                                                     std::string_view event, std::span<const ScriptValue> args) {
    // The event name goes first and the arguments follow: "onSelect" with x and y is sent as
    // "onSelect", x, y. The string is a copy, as the view does not own its text.
    std::vector<ScriptValue> all{std::string(event)};
    all.insert(all.end(), args.begin(), args.end());
    auto r = call_method(ctx, object, "broadcastMessage", all);
    // The inner test asks whether the call threw, not what it returned, so a method returning
    // false still counts as success. An object without broadcastMessage gives an empty optional,
    // which also ends as success.
    if (r && !*r) return std::unexpected(r->error());
    return {};
}

void Avm1Side::text_field_placed(UpdateContext& /*ctx*/, pennon_gc::GcErased /*field*/) {}

void Avm1Side::clip_placed(UpdateContext& /*ctx*/) {}

void Avm1Side::propagate_text_binding(UpdateContext& /*ctx*/, pennon_gc::GcErased /*field*/) {}

void Avm1Side::text_binding_unloaded(UpdateContext& /*ctx*/, pennon_gc::GcErased /*object*/) {}

void Avm1Side::follow_asfunction_link(UpdateContext& /*ctx*/, pennon_gc::GcErased /*parent*/,
                                      std::span<const std::uint16_t> /*call*/, std::string_view /*url*/) {}

// Null is a valid result and selects the timelines' own defaults.
std::unique_ptr<TimelineAs3> Avm2Side::make_timeline_as3() { return nullptr; }

// Nothing means that every event may be heard. Returning 0 instead would state that no display
// event has a listener, since a listener for type 1 would show as bit 2 and a capture listener as
// bit 3.
std::optional<std::uint8_t> Avm2Side::display_listener_summary(pennon_gc::GcErased /*script_object*/) {
    return std::nullopt;
}

void Avm2Side::broadcast_frame_event(UpdateContext& /*ctx*/, std::string_view /*event*/) {}

void Avm2Side::broadcast_focus_event(UpdateContext& /*ctx*/, bool /*gained*/) {}

// False because "complete" has not gone out; true would tell the caller that it had.
bool Avm2Side::fire_init_and_complete_events(UpdateContext& /*ctx*/, pennon_gc::GcErased /*loader_info*/) {
    return false;
}

void Avm2Side::choose_content_domain(UpdateContext& /*ctx*/, const pennon_common::tag_utils::SwfMovie& /*movie*/,
                                     std::optional<pennon_gc::GcErased> /*loader_context*/,
                                     pennon_gc::GcErased /*default_domain*/) {}

void Avm2Side::loader_content_arrived(UpdateContext& /*ctx*/, pennon_gc::GcErased /*loader_info*/,
                                      std::optional<pennon_gc::GcErased> /*content*/, std::uint8_t /*content_type*/,
                                      std::uint16_t /*status*/) {}

bool Avm2Side::touch_point_mode() const { return false; }

// The only default in this file that answers true. Together with touch_point_mode being false, it
// makes the primary finger act as the mouse while no touch events are sent.
bool Avm2Side::map_touch_to_mouse() const { return true; }

bool Avm2Side::has_listener(pennon_gc::GcErased /*script_object*/, std::string_view /*type*/) { return false; }

bool Avm2Side::has_root_loader_info(UpdateContext& /*ctx*/) { return false; }

void Avm2Side::dispatch_root_progress(UpdateContext& /*ctx*/, std::uint32_t /*bytes_loaded*/,
                                      std::uint32_t /*bytes_total*/) {}

// Both flags come back false: nobody handled the event and nobody cancelled it. For a simulated
// event this reads as no listener being there to receive it.
ScriptEventResult Avm2Side::dispatch_event(UpdateContext& /*ctx*/, pennon_gc::GcErased /*script_object*/,
                                           pennon_gc::GcErased /*target*/, const ScriptEvent& /*event*/) {
    return {};
}

// Reports success although the value is dropped, unlike Avm1Side::set_property, whose default does
// store it.
std::expected<void, ScriptError> Avm2Side::set_public_property(UpdateContext& /*ctx*/, pennon_gc::GcErased /*object*/,
                                                               std::string_view /*name*/, const ScriptValue& /*v*/) {
    return {};
}

std::optional<pennon_gc::GcErased> Avm2Side::make_avm1movie(UpdateContext& /*ctx*/, pennon_gc::GcErased /*clip*/) {
    return std::nullopt;
}

void Avm2Side::game_input_add_device(UpdateContext& /*ctx*/, const GameInputDeviceInfo& /*device*/) {}

void Avm2Side::game_input_tell_new_inputs(UpdateContext& /*ctx*/) {}

// Nothing is the answer for every number, the same as for a device that had no script object.
std::optional<pennon_gc::GcErased> Avm2Side::game_input_take_device(UpdateContext& /*ctx*/, std::uint32_t /*number*/) {
    return std::nullopt;
}

void Avm2Side::game_input_set_value(UpdateContext& /*ctx*/, std::uint32_t /*number*/, std::size_t /*control*/,
                                    double /*value*/) {}

void Avm2Side::game_input_frame(UpdateContext& /*ctx*/) {}

std::vector<pennon_gc::GcErased> Avm2Side::game_inputs(UpdateContext& /*ctx*/) { return {}; }

void Avm2Side::set_bool_slot(UpdateContext& /*ctx*/, pennon_gc::GcErased /*object*/, std::uint32_t /*index*/,
                             bool /*value*/) {}

void Avm2Side::dispatch_game_input_event(UpdateContext& /*ctx*/, pennon_gc::GcErased /*input*/,
                                         std::string_view /*type*/, pennon_gc::GcErased /*device*/) {}

void Avm2Side::update_stage3d(UpdateContext& /*ctx*/) {}

// An empty list means there is no picture to draw below the display list.
std::vector<Stage3DLayer> Avm2Side::stage3d_layers(UpdateContext& /*ctx*/) { return {}; }

std::optional<pennon_gc::GcErased> Avm2Side::make_stage3d(UpdateContext& /*ctx*/,
                                                          pennon_gc::GcErased /*stage_object*/) {
    return std::nullopt;
}

// Leaves out untouched, so its contents mean something only after a true result; a freshly made
// one would still show print, quality and zoom as on.
bool Avm2Side::open_context_menu(UpdateContext& /*ctx*/, pennon_gc::GcErased /*menu*/, pennon_gc::GcErased /*owner*/,
                                 ScriptContextMenu& /*out*/) {
    return false;
}

void Avm2Side::select_context_menu_item(UpdateContext& /*ctx*/, pennon_gc::GcErased /*item*/,
                                        pennon_gc::GcErased /*owner*/) {}

std::optional<ScriptValue> Avm2Side::get_slot(UpdateContext& /*ctx*/, pennon_gc::GcErased /*object*/,
                                              std::uint32_t /*index*/) {
    return std::nullopt;
}

// The value is discarded, so get_slot with the same index still gives nothing afterwards.
void Avm2Side::set_slot(UpdateContext& /*ctx*/, pennon_gc::GcErased /*object*/, std::uint32_t /*index*/,
                        ScriptValue /*value*/) {}

// The body is taken by value, so one moved into the call is destroyed with the parameter even
// though no ByteArray comes back.
std::optional<pennon_gc::GcErased> Avm2Side::make_byte_array(UpdateContext& /*ctx*/, Body /*bytes*/) {
    return std::nullopt;
}

std::optional<std::expected<ScriptValue, ScriptError>> Avm2Side::construct(UpdateContext& /*ctx*/,
                                                                           std::string_view /*class_name*/,
                                                                           std::span<const ScriptValue> /*args*/) {
    return std::nullopt;
}

// Stays false after set_sound too, because that default does not keep the handle.
bool Avm2Side::sound_is_loaded(UpdateContext& /*ctx*/, pennon_gc::GcErased /*sound*/) { return false; }

void Avm2Side::set_sound(UpdateContext& /*ctx*/, pennon_gc::GcErased /*sound*/, SoundHandleRef /*handle*/) {}

std::expected<void, ScriptError> Avm2Side::set_sound_id3(UpdateContext& /*ctx*/, pennon_gc::GcErased /*sound*/,
                                                         const backend::audio::Id3Tag& /*tag*/) {
    return {};
}

// Neither the result nor the status function runs, and the value pointer is not read, so null
// passes through here without effect.
std::expected<void, ScriptError> Avm2Side::responder_callback(UpdateContext& /*ctx*/, pennon_gc::GcErased /*responder*/,
                                                              ResponderCallback /*callback*/,
                                                              const lso_codec::Value* /*value*/) {
    return {};
}

// Writes nothing: a side that keeps shared objects has to override this for them to reach storage
// when the player goes.
void Avm2Side::flush_shared_objects(UpdateContext& /*ctx*/) {}

}  // namespace pennon_core
