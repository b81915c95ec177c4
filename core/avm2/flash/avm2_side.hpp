/*
 * Declares the side object through which the player core reaches ActionScript 3 without knowing
 * the machine's types: objects cross as erased collector handles and values as ScriptValue. The
 * side owns the machine, and machine_of gives code in this library a way from an UpdateContext
 * back to it. The machine may be absent, so callers have to expect null from machine and
 * machine_of until set_up_globals has run.
 */
#pragma once
// The player's ActionScript 3 side: the script seam answered by the
// machine, made on the first ActionScript 3 movie. Installing it also puts
// the machine behind the timelines' ActionScript 3 hooks.
#include <memory>

#include "core/seams/script_seams.hpp"

namespace pennon_avm2_flash {

// A forward declaration is enough, since the class is used here by pointer alone; this keeps the
// machine's own headers out of those who include this one.
class PlayerMachine;

// Final, so this is the one type the cast in machine_of has to recognise. The side holds no script
// state beyond the machine it owns.
class PlayerAvm2Side final : public pennon_core::Avm2Side {
public:
    PlayerAvm2Side();
    // Must stay out of line: a destructor defaulted here would have to delete a PlayerMachine
    // whose definition is not known yet.
    ~PlayerAvm2Side() override;

    // The machine, once set up.
    PlayerMachine* machine() noexcept { return machine_.get(); }

    // Turns true with the first successful set_up_globals, which construct_script_object and
    // make_byte_array can also bring about.
    bool is_set_up() const override { return machine_ != nullptr; }
    std::unique_ptr<pennon_core::TimelineAs3> make_timeline_as3() override;
    // Must run before calls that need an existing machine, such as construct or call_method, can
    // do anything. Calling it again is allowed.
    bool set_up_globals(pennon_core::UpdateContext& ctx) override;
    // Does not attach the new object to the display object; the caller has to do that, as
    // loader_content_arrived does. For the root clip the answer is empty by design.
    std::optional<pennon_gc::GcErased> construct_script_object(pennon_core::UpdateContext& ctx,
                                                               pennon_gc::GcErased display_object) override;
    // Runs getters, so script may execute during what looks like a read.
    std::optional<pennon_core::ScriptValue> get_property(pennon_core::UpdateContext& ctx, pennon_gc::GcErased object,
                                                         std::string_view name) override;
    // Check the outer optional first: empty means nothing was called. The expected inside holds
    // either the return value or the error that was raised.
    std::optional<std::expected<pennon_core::ScriptValue, pennon_core::ScriptError>> call_method(
        pennon_core::UpdateContext& ctx, pennon_gc::GcErased object, std::string_view name,
        std::span<const pennon_core::ScriptValue> args) override;
    // The function is called without a receiver; use call_method when the script should see an
    // object as its this.
    std::optional<std::expected<pennon_core::ScriptValue, pennon_core::ScriptError>> call_function(
        pennon_core::UpdateContext& ctx, pennon_gc::GcErased function,
        std::span<const pennon_core::ScriptValue> args) override;
    // Despite its name, display_object is the script object that belongs to the display object,
    // not the display object's own handle.
    bool dispatch_display_event(pennon_core::UpdateContext& ctx, pennon_gc::GcErased display_object,
                                std::string_view event) override;
    // Zero and empty differ: zero is a dispatcher on which no listener list was made, empty is an
    // object that cannot have listeners.
    std::optional<std::uint8_t> display_listener_summary(pennon_gc::GcErased script_object) override;
    void broadcast_frame_event(pennon_core::UpdateContext& ctx, std::string_view event) override;
    void broadcast_focus_event(pennon_core::UpdateContext& ctx, bool gained) override;
    // The target parameter is ignored by this side; script_object decides who receives the event.
    // The result holds the handled and the cancelled flag, both at their defaults when nothing was
    // sent.
    pennon_core::ScriptEventResult dispatch_event(pennon_core::UpdateContext& ctx, pennon_gc::GcErased script_object,
                                                  pennon_gc::GcErased target,
                                                  const pennon_core::ScriptEvent& event) override;
    bool touch_point_mode() const override;
    bool map_touch_to_mouse() const override;
    // Takes no UpdateContext: it looks into the listener list and does not call the listeners.
    bool has_listener(pennon_gc::GcErased script_object, std::string_view type) override;
    // Needs both the machine and a stage that has a loader info; dispatch_root_progress sends
    // nothing while this is false.
    bool has_root_loader_info(pennon_core::UpdateContext& ctx) override;
    void dispatch_root_progress(pennon_core::UpdateContext& ctx, std::uint32_t bytes_loaded,
                                std::uint32_t bytes_total) override;
    // Returns false without firing when the handle is not a loader info or there is no machine.
    bool fire_init_and_complete_events(pennon_core::UpdateContext& ctx, pennon_gc::GcErased loader_info) override;
    bool open_context_menu(pennon_core::UpdateContext& ctx, pennon_gc::GcErased menu, pennon_gc::GcErased owner,
                           pennon_core::ScriptContextMenu& out) override;
    void select_context_menu_item(pennon_core::UpdateContext& ctx, pennon_gc::GcErased item,
                                  pennon_gc::GcErased owner) override;
    // Indexes start at zero, and one past the end gives an empty answer. Callers must know the
    // slot layout of the object's class.
    std::optional<pennon_core::ScriptValue> get_slot(pennon_core::UpdateContext& ctx, pennon_gc::GcErased object,
                                                     std::uint32_t index) override;
    // The value is taken as it is, without the checks a script assignment would go through, and an
    // index out of range is ignored.
    void set_slot(pennon_core::UpdateContext& ctx, pennon_gc::GcErased object, std::uint32_t index,
                  pennon_core::ScriptValue value) override;
    // Takes the body by value so that its memory can be handed over to the array; move it in to
    // avoid a copy. Empty when the body is too long or its storage cannot be had.
    std::optional<pennon_gc::GcErased> make_byte_array(pennon_core::UpdateContext& ctx,
                                                       pennon_core::Body bytes) override;
    // display/content_domain.cpp
    void choose_content_domain(pennon_core::UpdateContext& ctx, const pennon_common::tag_utils::SwfMovie& movie,
                               std::optional<pennon_gc::GcErased> loader_context,
                               pennon_gc::GcErased default_domain) override;
    // content is empty when nothing came to show; the loader info is still told, along with the
    // content type and the status.
    void loader_content_arrived(pennon_core::UpdateContext& ctx, pennon_gc::GcErased loader_info,
                                std::optional<pennon_gc::GcErased> content, std::uint8_t content_type,
                                std::uint16_t status) override;
    // Runs setters, so script may execute. Success is also returned when there was no machine or
    // object to write to.
    std::expected<void, pennon_core::ScriptError> set_public_property(pennon_core::UpdateContext& ctx,
                                                                      pennon_gc::GcErased object, std::string_view name,
                                                                      const pennon_core::ScriptValue& v) override;

    // Does nothing before the machine is set up, in contrast to construct_script_object, which
    // sets it up by itself.
    std::optional<pennon_gc::GcErased> make_avm1movie(pennon_core::UpdateContext& ctx,
                                                      pennon_gc::GcErased clip) override;
    // Game controllers (ui/game_input_side.cpp).
    void game_input_add_device(pennon_core::UpdateContext& ctx, const pennon_core::GameInputDeviceInfo& d) override;
    void game_input_tell_new_inputs(pennon_core::UpdateContext& ctx) override;
    std::optional<pennon_gc::GcErased> game_input_take_device(pennon_core::UpdateContext& ctx,
                                                              std::uint32_t number) override;
    void game_input_set_value(pennon_core::UpdateContext& ctx, std::uint32_t number, std::size_t control,
                              double value) override;
    void game_input_frame(pennon_core::UpdateContext& ctx) override;
    std::vector<pennon_gc::GcErased> game_inputs(pennon_core::UpdateContext& ctx) override;
    void set_bool_slot(pennon_core::UpdateContext& ctx, pennon_gc::GcErased object, std::uint32_t index,
                       bool value) override;
    void dispatch_game_input_event(pennon_core::UpdateContext& ctx, pennon_gc::GcErased input, std::string_view type,
                                   pennon_gc::GcErased device) override;
    // Stage3D layers (display3D/stage3d_side.cpp).
    std::optional<pennon_gc::GcErased> make_stage3d(pennon_core::UpdateContext& ctx,
                                                    pennon_gc::GcErased stage_object) override;
    void update_stage3d(pennon_core::UpdateContext& ctx) override;
    std::vector<pennon_core::Stage3DLayer> stage3d_layers(pennon_core::UpdateContext& ctx) override;
    // class_name is looked up among the built-in classes, so a class defined by the movie itself
    // is not found by this call.
    std::optional<std::expected<pennon_core::ScriptValue, pennon_core::ScriptError>> construct(
        pennon_core::UpdateContext& ctx, std::string_view class_name,
        std::span<const pennon_core::ScriptValue> args) override;
    // The flash.net classes' seam calls (defined beside their natives in net/).
    std::optional<pennon_core::ScriptValue> from_amf(pennon_core::UpdateContext& ctx,
                                                     const lso_codec::Value& value) override;
    std::expected<void, pennon_core::ScriptError> responder_callback(pennon_core::UpdateContext& ctx,
                                                                     pennon_gc::GcErased responder,
                                                                     pennon_core::ResponderCallback callback,
                                                                     const lso_codec::Value* value) override;
    void flush_shared_objects(pennon_core::UpdateContext& ctx) override;
    void set_file_selection(pennon_core::UpdateContext& ctx, pennon_gc::GcErased file_reference,
                            std::unique_ptr<pennon_core::FileDialogSelection> selection) override;
    // The sound loader's calls (defined beside Sound's natives in media/).
    bool sound_is_loaded(pennon_core::UpdateContext& ctx, pennon_gc::GcErased sound) override;
    void set_sound(pennon_core::UpdateContext& ctx, pennon_gc::GcErased sound,
                   pennon_core::SoundHandleRef handle) override;
    std::expected<void, pennon_core::ScriptError> set_sound_id3(
        pennon_core::UpdateContext& ctx, pennon_gc::GcErased sound,
        const pennon_core::backend::audio::Id3Tag& tag) override;

private:
    // Null until set_up_globals. The core's root data keeps a raw pointer to this machine, so it
    // must not be replaced while that pointer is in use.
    std::unique_ptr<PlayerMachine> machine_;
};

// A new side for a player's builder.
std::unique_ptr<pennon_core::Avm2Side> make_avm2_side();

// The machine of the player's side when it is this library's and set up.
PlayerMachine* machine_of(pennon_core::UpdateContext& ctx);

// The timelines' answers through the machine of the player's side
// (timeline_hooks.cpp); the defaults while the side has none.
std::unique_ptr<pennon_core::TimelineAs3> make_machine_timeline_as3();

}  // namespace pennon_avm2_flash
