/*
 * Gives the core its AVM1 operations as overrides of the Avm1Side interface, so callers work with
 * virtual calls and type-erased GcErased handles. Nearly every call takes the UpdateContext, since
 * the class itself declares just two fields, a halt flag and a recursion limit. Neither field is a
 * collector handle, so the class adds nothing of its own to trace. Return types separate an absent
 * result (an empty optional) from a script failure (a ScriptError inside std::expected), and
 * callers have to keep the two apart.
 */
#pragma once
// The player's AVM1 side: runs clips' action blocks and the core's property
// reads, calls and definitions on AVM1 objects, over one run-time record kept
// in the player's arena.
#include <functional>

#include "core/seams/script_seams.hpp"

namespace pennon_core::avm1 {

// The declaration is enough here because Activation appears only by reference in the signature of
// with_outside_activation's body. Code that passes a body using the activation needs the full
// type. That body returns void, so it hands results out through what it captures.
class Activation;

class PlayerAvm1Side final : public pennon_core::Avm1Side {
public:
    pennon_gc::GcErased construct_script_object(UpdateContext& ctx, pennon_gc::GcErased display_object) override;
    // The optional adds a state beyond every ScriptValue, so test it before reading. The type has
    // no place for a ScriptError, unlike call_method's.
    std::optional<ScriptValue> get_property(UpdateContext& ctx, pennon_gc::GcErased object,
                                            std::string_view name) override;
    bool has_property(UpdateContext& ctx, pennon_gc::GcErased object, std::string_view name) override;
    std::optional<ScriptValue> get_stored_property(UpdateContext& ctx, pennon_gc::GcErased object,
                                                   std::string_view name) override;
    // Two layers to test, the outer one first. An optional that holds a ScriptError is still
    // engaged, so `if (result)` alone is true for a failed call as well; success is `result &&
    // *result`.
    std::optional<std::expected<ScriptValue, ScriptError>> call_method(UpdateContext& ctx, pennon_gc::GcErased object,
                                                                       std::string_view name,
                                                                       std::span<const ScriptValue> args) override;
    // Returns nothing, so a caller can't learn of a failure here; set_property is the variant that
    // reports a ScriptError.
    void define_value(UpdateContext& ctx, pennon_gc::GcErased object, std::string_view name,
                      ScriptValue value) override;
    std::optional<std::expected<ScriptValue, ScriptError>> call_function(UpdateContext& ctx,
                                                                         pennon_gc::GcErased function,
                                                                         std::span<const ScriptValue> args) override;
    void notify_listeners(UpdateContext& ctx, std::string_view broadcaster, std::string_view method,
                          std::span<const ScriptValue> args) override;
    void queue_unload(UpdateContext& ctx, pennon_gc::GcErased display_object) override;
    // Constant, so the answer doesn't depend on whether any clip has run.
    bool is_set_up() const override { return true; }
    void run_library_movie(UpdateContext& ctx) override;
    void run_init_actions(UpdateContext& ctx, std::optional<pennon_gc::GcErased> clip,
                          const pennon_common::tag_utils::SwfSlice& actions) override;
    bool run_stack_frame(UpdateContext& ctx, pennon_gc::GcErased clip, std::string_view name,
                         const pennon_common::tag_utils::SwfSlice& code, bool mark_activation) override;
    // No clip is passed to take a version from, so the caller supplies it; clip_swf_version gives
    // the one for a clip.
    std::optional<pennon_gc::GcErased> registered_constructor(UpdateContext& ctx, std::string_view export_name,
                                                              std::uint8_t swf_version) override;
    std::optional<pennon_gc::GcErased> clip_script_object(UpdateContext& ctx, pennon_gc::GcErased clip) override;
    std::uint8_t clip_swf_version(UpdateContext& ctx, pennon_gc::GcErased clip) override;
    void define_with_attributes(UpdateContext& ctx, pennon_gc::GcErased object, std::string_view name,
                                ScriptValue value, std::uint8_t attributes) override;
    void construct_on(UpdateContext& ctx, pennon_gc::GcErased constructor, pennon_gc::GcErased object) override;
    // A handle comes back whether or not a constructor is given, as the result is not optional.
    pennon_gc::GcErased construct_clip_object(UpdateContext& ctx, pennon_gc::GcErased clip,
                                              std::optional<pennon_gc::GcErased> constructor) override;
    // `init` and `constructor` have the same type, so swapping them still compiles; keep the
    // order. Each may be absent independently, and `events` may be empty.
    void construct_script_made_clip(UpdateContext& ctx, pennon_gc::GcErased clip,
                                    std::optional<pennon_gc::GcErased> init,
                                    std::optional<pennon_gc::GcErased> constructor,
                                    std::span<const pennon_common::tag_utils::SwfSlice> events) override;
    void clear_properties(UpdateContext& ctx, pennon_gc::GcErased object, std::uint8_t swf_version) override;
    std::optional<pennon_gc::GcErased> display_object_of(UpdateContext& ctx, const ScriptValue& value) override;
    bool is_function(UpdateContext& ctx, pennon_gc::GcErased object) override;
    bool halted() const override { return halted_; }
    bool run_timer(UpdateContext& ctx, const Avm1FunctionCallback* function, const Avm1MethodCallback* method) override;
    // Stores the depth as given, without a clamp. The parameter has 16 bits, so a wider value
    // wraps before it arrives: 70000 becomes 4464.
    void set_max_recursion_depth(std::uint16_t depth) override { max_recursion_depth_ = depth; }
    std::optional<ScriptValue> from_amf(UpdateContext& ctx, const lso_codec::Value& value) override;
    std::optional<std::expected<ScriptValue, ScriptError>> construct(UpdateContext& ctx, std::string_view class_path,
                                                                     std::span<const ScriptValue> args) override;
    std::optional<pennon_gc::GcErased> new_object(UpdateContext& ctx, bool array) override;
    void flush_shared_objects(UpdateContext& ctx) override;
    bool init_from_file_selection(UpdateContext& ctx, pennon_gc::GcErased file_reference,
                                  const FileDialogSelection& selection) override;
    // One layer only, unlike call_method: the result is either success or a ScriptError.
    std::expected<void, ScriptError> broadcast(UpdateContext& ctx, pennon_gc::GcErased object, std::string_view event,
                                               std::span<const ScriptValue> args) override;
    void text_field_placed(UpdateContext& ctx, pennon_gc::GcErased field) override;
    void clip_placed(UpdateContext& ctx) override;
    void propagate_text_binding(UpdateContext& ctx, pennon_gc::GcErased field) override;
    void text_binding_unloaded(UpdateContext& ctx, pennon_gc::GcErased object) override;
    // The two texts use different units: `call` counts 16-bit units and `url` counts bytes, so
    // their lengths can't be compared.
    void follow_asfunction_link(UpdateContext& ctx, pennon_gc::GcErased parent, std::span<const std::uint16_t> call,
                                std::string_view url) override;
    std::expected<void, ScriptError> set_property(UpdateContext& ctx, pennon_gc::GcErased object, std::string_view name,
                                                  ScriptValue value) override;
    // A raw pointer can be null, so test it before use.
    Avm1SoundLoad* sound_load(UpdateContext& ctx, pennon_gc::GcErased sound) override;
    void set_sound(UpdateContext& ctx, pennon_gc::GcErased sound, SoundHandleRef handle) override;
    std::expected<void, ScriptError> start_sound(UpdateContext& ctx, pennon_gc::GcErased sound) override;
    // Unsigned milliseconds: a negative position has to be handled before the call, since -1 would
    // arrive as 4294967295.
    void set_sound_position(UpdateContext& ctx, pennon_gc::GcErased sound, std::uint32_t ms) override;

    // Runs `body` with an activation for code outside any frame, named `name`,
    // in the SWF version of the base clip's movie and on the clip's scope
    // (the global one when the clip has no script object). The debug windows
    // read and write objects through it.
    void with_outside_activation(UpdateContext& ctx, const char* name, pennon_gc::GcErased base_clip,
                                 const std::function<void(Activation&)>& body);

private:
    // Kept in the side and not in a context, so halted() can answer without one.
    bool halted_ = false;
    // The limit in force until set_max_recursion_depth replaces it.
    std::uint16_t max_recursion_depth_ = 255;
};

}  // namespace pennon_core::avm1
