#pragma once
// What the timelines ask of the ActionScript 3 machine: making and
// constructing a clip's object, calling a frame script, loading ABC, checking
// a symbol class, running an eager script and reporting an uncaught error.
// The default answers through the core's AVM2 seam where it can; a test or
// the machine installs its own.
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/display/ops.hpp"

namespace pennon_timeline {

using pennon_core::UpdateContext;
using pennon_display::DisplayObject;

// What a class must extend to be bound to a symbol.
enum class ClassRequirement : std::uint8_t { None, DisplayObject, Sprite };

class As3Hooks {
public:
    virtual ~As3Hooks() = default;
    // The clip's object of the class (its bound class name, or MovieClip),
    // without running a constructor.
    virtual std::optional<pennon_gc::GcErased> allocate(UpdateContext& ctx, const DisplayObject& clip,
                                                        const std::optional<std::string>& class_name);
    // Runs the class's instance initializer; the error's text when it throws.
    virtual std::expected<void, std::string> construct(UpdateContext& ctx, const DisplayObject& clip);
    virtual std::expected<void, std::string> call_frame_script(UpdateContext& ctx, const DisplayObject& clip,
                                                               pennon_gc::GcErased script);
    virtual void uncaught_error(UpdateContext& ctx, const DisplayObject& clip, std::string_view text,
                                std::string_view error);
    // Loads ABC; a script to run at once when the block is not lazy.
    virtual std::expected<std::optional<std::uint32_t>, std::string> do_abc(UpdateContext& ctx,
                                                                            const DisplayObject& clip,
                                                                            std::span<const std::uint8_t> abc,
                                                                            std::optional<std::string> name,
                                                                            std::uint32_t flags);
    // The class exists and extends what is required; the error's text otherwise.
    virtual std::expected<void, std::string> check_class(UpdateContext& ctx, const DisplayObject& clip,
                                                         std::string_view class_name, ClassRequirement required);
    // Binds the class to the movie's font character `id` (the class-to-symbol
    // table of the library), so that its objects hold that font.
    virtual void bind_font_class(UpdateContext& ctx, const DisplayObject& clip, std::string_view class_name,
                                 std::uint16_t id);
    // Binds the class (already checked) to the movie's button character `id`
    // in the same table, so that a script's `new` of it makes that button.
    virtual void bind_button_class(UpdateContext& ctx, const DisplayObject& clip, std::string_view class_name,
                                   std::uint16_t id);
    // Binds the class to the movie's sound or video character `id` in the
    // same table: its Sounds hold that sound from construction, a script's
    // `new` of its Video makes an instance of that video.
    virtual void bind_library_class(UpdateContext& ctx, const DisplayObject& clip, std::string_view class_name,
                                    std::uint16_t id);
    virtual std::expected<void, std::string> run_eager_script(UpdateContext& ctx, const DisplayObject& clip,
                                                              std::uint32_t script);
};

As3Hooks& as3_hooks();
// Installs hooks for the process (null restores the default); the previous ones.
As3Hooks* set_as3_hooks(As3Hooks* hooks);

}  // namespace pennon_timeline
