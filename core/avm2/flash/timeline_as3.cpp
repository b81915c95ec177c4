// The timelines' questions to ActionScript 3 answered by the player's machine:
// ABC blocks load into the movie's domain, symbol classes are checked there,
// a timeline's object is allocated linked to its display object and
// constructed later in the timelines' order, frame scripts are called.
#include <cstdint>
#include <memory>
#include <optional>

#include "base/log.hpp"
#include "core/avm2/flash/avm2_side.hpp"
#include "core/avm2/flash/class_lookup.hpp"
#include "core/avm2/flash/display_link.hpp"
#include "core/avm2/flash/player_machine.hpp"
#include "core/avm2/run/do_abc.hpp"
#include "core/avm2/run/object_calls.hpp"
#include "core/library/library.hpp"
#include "core/player/update_context.hpp"
#include "core/timeline/as3_defaults.hpp"
#include "wstr/utf8.hpp"

namespace pennon_avm2_flash {
namespace {

using pennon_core::As3Error;
using pennon_core::ClassRequirement;

// The class a timeline's object is made of: its bound class, else MovieClip.
avm2::Result<avm2::ClassObject> timeline_class(PlayerMachine& pm, const DisplayObject& clip,
                                               const std::optional<std::string>& class_name) {
    // A bound name that finds nothing falls back like no name at all: a clip bound to "Hero", with
    // no such class in the movie's domain, becomes a plain MovieClip. The class object is then
    // asked for in that same domain.
    avm2::Context& cx = pm.cx();
    const avm2::Domain domain = pm.domain_of_movie(clip.base().movie.gc());
    avm2::Class cls;
    if (class_name) cls = find_class(cx, domain, *class_name);
    if (!cls) cls = builtin_class(cx, "flash.display.MovieClip");
    return class_object_in(pm.machine(), domain, cls);
}

// Holds no state of its own: each answer looks the machine up through machine_of(ctx), so an
// instance may exist before the machine does. Without a machine most answers fall back to
// As3Defaults, while the class bindings do nothing. Entered is made before the machine's context
// is used and must stand until the method returns, as it ties the machine to this call's update
// context.
class MachineAnswers final : public pennon_timeline::As3Defaults {
public:
    // Makes the object without running its constructor; construct does that later. A failure is
    // logged and gives nullopt, so the caller gets no error text.
    std::optional<pennon_gc::GcErased> allocate(UpdateContext& ctx, const DisplayObject& clip,
                                                const std::optional<std::string>& class_name) override {
        // The globals are set up on first need. The machine is looked up again afterwards, because
        // a set-up that reports success may still leave none.
        if (!machine_of(ctx) && ctx.avm2.set_up_globals(ctx) && !machine_of(ctx))
            return As3Defaults::allocate(ctx, clip, class_name);
        PlayerMachine* pm = machine_of(ctx);
        if (!pm) return As3Defaults::allocate(ctx, clip, class_name);
        PlayerMachine::Entered entered(*pm, ctx);
        auto cls = timeline_class(*pm, clip, class_name);
        if (!cls) {
            PENNON_ERROR(kTimelineAs3Target, "Could not find the class of a timeline object: {}",
                         avm2::describe_error(pm->machine(), cls.error()));
            return std::nullopt;
        }
        avm2::InstanceAllocator alloc = nullptr;
        // Takes the nearest allocator up the superclass chain. A class without one that extends
        // Sprite gets Sprite's, so its instances have the layout and the link that Sprite's
        // allocator gives.
        for (avm2::Class k = (*cls)->i_class; k && !alloc; k = k->super_class) alloc = k->allocator;
        // Display classes' own allocators (Sprite, Shape, ...) link to the
        // pending display object as DisplayObject's does.
        if (!alloc || !extends((*cls)->i_class, builtin_class(pm->cx(), "flash.display.DisplayObject"))) {
            PENNON_ERROR(kTimelineAs3Target, "The class of a timeline object is no display object");
            return std::nullopt;
        }
        // An allocator is passed only the context and the class, so the display object reaches it
        // through this field. It is reset right after the call, before the result is looked at, so
        // that a failed allocation cannot leave it for the next object to pick up.
        pm->pending_display_object = clip;
        auto o = alloc(pm->cx(), *cls);
        pm->pending_display_object.reset();
        if (!o) {
            PENNON_ERROR(kTimelineAs3Target, "Could not allocate a timeline object: {}",
                         avm2::describe_error(pm->machine(), o.error()));
            return std::nullopt;
        }
        return o->ptr.erase();
    }

    // Runs the constructor on the object that allocate made; no second object comes into being. A
    // clip without a script object counts as success, since there is nothing to construct.
    std::expected<void, As3Error> construct(UpdateContext& ctx, const DisplayObject& clip) override {
        PlayerMachine* pm = machine_of(ctx);
        if (!pm) return As3Defaults::construct(ctx, clip);
        PlayerMachine::Entered entered(*pm, ctx);
        const auto o = script_object_of(clip);
        if (!o) return {};
        // The class comes from the object itself and not from a name lookup, so the constructor
        // that runs is that of the class it was allocated with, including the MovieClip fallback.
        auto cls = avm2::class_object_of(pm->machine(), o->ptr->instance_class);
        if (!cls) return std::unexpected(As3Error{avm2::describe_error(pm->machine(), cls.error())});
        if (auto r = avm2::call_init(pm->machine(), *cls, avm2::Value::object(*o), {}); !r)
            return std::unexpected(As3Error{avm2::describe_error(pm->machine(), r.error())});
        return {};
    }

    std::expected<void, As3Error> call_frame_script(UpdateContext& ctx, const DisplayObject& clip,
                                                    pennon_gc::GcErased script) override {
        PlayerMachine* pm = machine_of(ctx);
        if (!pm) return As3Defaults::call_frame_script(ctx, clip, script);
        PlayerMachine::Entered entered(*pm, ctx);
        const avm2::Value f = avm2::Value::object(object_from_erased(script));
        const auto self = script_object_of(clip);
        // A clip that has no script object still gets its script called, with null as the
        // receiver.
        const avm2::Value receiver = self ? avm2::Value::object(*self) : avm2::Value::null();
        if (auto r = avm2::call_value(pm->machine(), f, receiver, {}); !r)
            return std::unexpected(As3Error{avm2::describe_error(pm->machine(), r.error())});
        return {};
    }

    // Loads a block into the movie's domain. A returned number is an index into eager_scripts, to
    // be passed to run_eager_script; an empty optional is also a success and means that no script
    // is left to run.
    std::expected<std::optional<std::uint32_t>, As3Error> do_abc(UpdateContext& ctx, const DisplayObject& clip,
                                                                 std::span<const std::uint8_t> abc,
                                                                 std::optional<std::string> name,
                                                                 std::uint32_t flags) override {
        // Loading a block can be the first thing to need the machine, so the globals are set up
        // here as in allocate.
        if (!machine_of(ctx)) ctx.avm2.set_up_globals(ctx);
        PlayerMachine* pm = machine_of(ctx);
        if (!pm) return As3Defaults::do_abc(ctx, clip, abc, std::move(name), flags);
        PlayerMachine::Entered entered(*pm, ctx);
        avm2::Context& cx = pm->cx();
        // A block without a name is passed on as nullopt, which keeps it distinct from one whose
        // name is an empty string.
        std::optional<avm2::AvmString> block_name;
        if (name) block_name = cx.strings.intern_wstr(pennon_wstr::WString::from_utf8(*name)).as_string();
        const auto& movie = clip.base().movie;
        std::optional<std::uint8_t> version;
        // The version is read only when there is a movie behind the handle; otherwise it stays
        // unset.
        if (movie.gc()) version = movie->version();
        auto r = avm2::do_abc(pm->machine(), abc, block_name, flags, pm->domain_of_movie(movie.gc()), version);
        if (!r) return std::unexpected(As3Error{avm2::describe_error(pm->machine(), r.error())});
        if (!*r) return std::optional<std::uint32_t>();
        // With an empty list the first such block gets 0 and the next gets 1. The numbers hold
        // only until run_eager_script clears the list.
        pm->eager_scripts.push_back(**r);
        return std::optional<std::uint32_t>(static_cast<std::uint32_t>(pm->eager_scripts.size() - 1));
    }

    // Checks that the class exists in the movie's domain and extends the base its symbol needs. It
    // binds nothing and makes no object.
    std::expected<void, As3Error> check_class(UpdateContext& ctx, const DisplayObject& clip,
                                              std::string_view class_name, ClassRequirement required) override {
        PlayerMachine* pm = machine_of(ctx);
        if (!pm) return As3Defaults::check_class(ctx, clip, class_name, required);
        PlayerMachine::Entered entered(*pm, ctx);
        avm2::Context& cx = pm->cx();
        const avm2::Class cls = find_class(cx, pm->domain_of_movie(clip.base().movie.gc()), class_name);
        if (!cls)
            return std::unexpected(
                As3Error{"ReferenceError: Error #1065: Variable " + std::string(class_name) + " is not defined."});
        // Any other requirement leaves base null, and then it is enough that the class exists.
        const char* base = required == ClassRequirement::Sprite          ? "flash.display.Sprite"
                           : required == ClassRequirement::DisplayObject ? "flash.display.DisplayObject"
                                                                         : nullptr;
        if (base && !extends(cls, builtin_class(cx, base)))
            return std::unexpected(As3Error{"The class " + std::string(class_name) + " does not extend " + base});
        return {};
    }

    // A font's class is bound as any other library symbol's.
    void bind_font_class(UpdateContext& ctx, const DisplayObject& clip, std::string_view class_name,
                         std::uint16_t id) override {
        bind_library_class(ctx, clip, class_name, id);
    }

    // Unlike bind_library_class, this passes over a class that is not found without reporting it.
    void bind_button_class(UpdateContext& ctx, const DisplayObject& clip, std::string_view class_name,
                           std::uint16_t id) override {
        PlayerMachine* pm = machine_of(ctx);
        if (!pm) return;
        PlayerMachine::Entered entered(*pm, ctx);
        const avm2::Class cls = find_class(pm->cx(), pm->domain_of_movie(clip.base().movie.gc()), class_name);
        if (cls) pennon_library::Library(ctx).set_class_symbol(cls.erase(), class_name, clip.base().movie, id);
    }

    // The interface returns no result here, so a missing class is reported through uncaught_error
    // and the symbol stays unbound.
    void bind_library_class(UpdateContext& ctx, const DisplayObject& clip, std::string_view class_name,
                            std::uint16_t id) override {
        PlayerMachine* pm = machine_of(ctx);
        if (!pm) return;
        PlayerMachine::Entered entered(*pm, ctx);
        avm2::Context& cx = pm->cx();
        const avm2::Class cls = find_class(cx, pm->domain_of_movie(clip.base().movie.gc()), class_name);
        if (!cls) {
            uncaught_error(ctx, clip, "Error attempting to lookup AVM2 symbol class",
                           "ReferenceError: Error #1065: Variable " + std::string(class_name) + " is not defined.");
            return;
        }
        // The class is stored erased, together with the movie and the symbol's id, because ids are
        // counted per movie and one alone would not name a symbol.
        pennon_library::Library(ctx).set_class_symbol(cls.erase(), class_name, clip.base().movie, id);
    }

    // Initialises a script that do_abc put in the list. ensure_script_initialized is used so that
    // a script which something else has already set going is not run a second time.
    std::expected<void, As3Error> run_eager_script(UpdateContext& ctx, const DisplayObject& clip,
                                                   std::uint32_t script) override {
        PlayerMachine* pm = machine_of(ctx);
        if (!pm) return As3Defaults::run_eager_script(ctx, clip, script);
        PlayerMachine::Entered entered(*pm, ctx);
        // A number past the end is ignored and counts as success. That covers a number kept from
        // before the list was cleared.
        if (script >= pm->eager_scripts.size()) return {};
        // Copied out first, since the clear below would destroy the list's entry. Clearing before
        // the run also means that blocks loaded by the script itself are numbered from 0. With two
        // entries, number 0 leaves the list alone and number 1 (1 + 1 == 2) empties it.
        const avm2::Script s = pm->eager_scripts[script];
        // The numbers are handed out per frame's blocks: once the last of
        // them has run, the list starts over.
        if (script + 1 == pm->eager_scripts.size()) pm->eager_scripts.clear();
        if (auto r = avm2::ensure_script_initialized(pm->machine(), s); !r)
            return std::unexpected(As3Error{avm2::describe_error(pm->machine(), r.error())});
        return {};
    }

private:
    static constexpr const char* kTimelineAs3Target = "pennon_avm2_flash";
};

}  // namespace

std::unique_ptr<pennon_core::TimelineAs3> make_machine_timeline_as3() { return std::make_unique<MachineAnswers>(); }

}  // namespace pennon_avm2_flash
