#pragma once
// What the timelines ask of the ActionScript 3 machine: making and
// constructing a clip's object, calling a frame script, loading ABC, checking
// and binding a symbol class, running an eager script and reporting an
// uncaught error. A player's AVM2 side gives its own
// (Avm2Side::make_timeline_as3), or a test gives one with
// PlayerBuilder::with_timeline_as3; without either the timelines answer
// through the AVM2 side's plain calls (`pennon_timeline::As3Defaults`).
#include <fmt/format.h>

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "gc/gc.hpp"

namespace pennon_display {
class DisplayObject;
}

namespace pennon_core {

struct UpdateContext;

// The machine's refusal or a script's uncaught error, as the text the
// timelines report.
struct As3Error {
    std::string text;
};

// What a class must extend to be bound to a symbol.
enum class ClassRequirement : std::uint8_t { None, DisplayObject, Sprite };

class TimelineAs3 {
public:
    using DisplayObject = pennon_display::DisplayObject;

    virtual ~TimelineAs3() = default;
    // The clip's object of the class (its bound class name, or MovieClip),
    // without running a constructor.
    virtual std::optional<pennon_gc::GcErased> allocate(UpdateContext& ctx, const DisplayObject& clip,
                                                        const std::optional<std::string>& class_name) = 0;
    // Runs the class's instance initializer; the error when it throws.
    virtual std::expected<void, As3Error> construct(UpdateContext& ctx, const DisplayObject& clip) = 0;
    virtual std::expected<void, As3Error> call_frame_script(UpdateContext& ctx, const DisplayObject& clip,
                                                            pennon_gc::GcErased script) = 0;
    virtual void uncaught_error(UpdateContext& ctx, const DisplayObject& clip, std::string_view text,
                                std::string_view error) = 0;
    // Loads ABC; a script to run at once when the block is not lazy.
    virtual std::expected<std::optional<std::uint32_t>, As3Error> do_abc(UpdateContext& ctx, const DisplayObject& clip,
                                                                         std::span<const std::uint8_t> abc,
                                                                         std::optional<std::string> name,
                                                                         std::uint32_t flags) = 0;
    // The class exists and extends what is required; the error otherwise.
    virtual std::expected<void, As3Error> check_class(UpdateContext& ctx, const DisplayObject& clip,
                                                      std::string_view class_name, ClassRequirement required) = 0;
    // Binds the class to the movie's font character `id` (the class-to-symbol
    // table of the library), so that its objects hold that font.
    virtual void bind_font_class(UpdateContext& ctx, const DisplayObject& clip, std::string_view class_name,
                                 std::uint16_t id) = 0;
    // Binds the class (already checked) to the movie's button character `id`
    // in the same table, so that a script's `new` of it makes that button.
    virtual void bind_button_class(UpdateContext& ctx, const DisplayObject& clip, std::string_view class_name,
                                   std::uint16_t id) = 0;
    // Binds the class to the movie's sound or video character `id` in the
    // same table: its Sounds hold that sound from construction, a script's
    // `new` of its Video makes an instance of that video.
    virtual void bind_library_class(UpdateContext& ctx, const DisplayObject& clip, std::string_view class_name,
                                    std::uint16_t id) = 0;
    virtual std::expected<void, As3Error> run_eager_script(UpdateContext& ctx, const DisplayObject& clip,
                                                           std::uint32_t script) = 0;
};

}  // namespace pennon_core

template <>
struct fmt::formatter<pennon_core::As3Error> : fmt::formatter<fmt::string_view> {
    template <class FormatContext>
    typename FormatContext::iterator format(const pennon_core::As3Error& e, FormatContext& ctx) const {
        return fmt::formatter<fmt::string_view>::format(e.text, ctx);
    }
};
