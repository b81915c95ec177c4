/*
 * Joins one player to its ActionScript 3 machine: builds the machine, lends it the player's update
 * context for the length of each call, and answers what the machine asks about display objects,
 * input, output and stack depth. An Entered sets the shared context pointer and restores the
 * former one when it goes, so natives find the player through it only during a call. A list of
 * movie and domain pairs decides where a movie's scripts load. The collector learns of the handles
 * held here through the tracing method, which has to match the fields.
 */
#include "core/avm2/flash/player_machine.hpp"

#include <chrono>

#include "base/panic.hpp"
#include "core/avm2/domain.hpp"
#include "core/avm2/error_messages.hpp"
#include "core/avm2/flash/display_link.hpp"
#include "core/avm2/flash/native_registry.hpp"
#include "core/display/ops.hpp"
#include "core/input/input_intake.hpp"
#include "core/input/input_manager.hpp"
#include "core/player/player.hpp"
#include "core/player/player_settings.hpp"
#include "core/player/update_context.hpp"
#include "core/scripting/stack_guard.hpp"
#include "gc/arena.hpp"

namespace pennon_avm2_flash {

using pennon_common::avm_string::AvmStringInterner;
using pennon_common::avm_string::StringContext;

// Order matters: the string context refers to the mutation and the interner, the Context to the
// string context, and the Avm2 to the Context. Each must exist before the next is built.
PlayerMachine::PlayerMachine(UpdateContext& ctx)
    : mc_(std::make_unique<pennon_gc::Mutation>(ctx.mc.core())), interner_(AvmStringInterner::make(ctx.mc)) {
    avm2::set_error_message_table(&avm2::error_message_text);
    // The machine keeps its strings' context across the player's arena
    // entries: a mutation is only the arena's address, and the machine runs
    // only inside an entry.
    strings_ = std::make_unique<StringContext>(*mc_, interner_);
    cx_ = std::make_unique<avm2::Context>(avm2::Context{*strings_});
    cx_->natives = &flash_native_tables();
    cx_->player_version = ctx.player_version;
    cx_->debugger_player = ctx.settings.debugger_player;
    cx_->runtime = ctx.settings.player_runtime == pennon_core::PlayerRuntime::Air ? avm2::PlayerRuntime::Air
                                                                                  : avm2::PlayerRuntime::FlashPlayer;
    // m_ is still null here, so Entered leaves the time limit alone and max_duration is set by
    // hand below. ctx_ goes back to null when the constructor returns.
    Entered entered(*this, ctx);
    m_ = std::make_unique<avm2::Avm2>(*cx_);
    m_->trace_sink = this;
    m_->stack_check = this;
    m_->events.host = this;
    m_->optimize = ctx.settings.avm2_optimizer_enabled;
    m_->max_duration = ctx.script_time_limit();
    m_->work_done = ctx.settings.script_work;
}

PlayerMachine::~PlayerMachine() = default;

// Entries nest like a stack: with A entered and then B, the end of B puts A back, and the end of A
// puts back null. An Entered must therefore be destroyed in reverse order of creation.
PlayerMachine::Entered::Entered(PlayerMachine& pm, UpdateContext& ctx) noexcept : pm_(pm), saved_(pm.ctx_) {
    pm.ctx_ = &ctx;
    if (pm.m_) pm.m_->max_duration = ctx.script_time_limit();
}

// The reference is good only for the current entry, so fetch it again in each call instead of
// storing it.
UpdateContext& PlayerMachine::update_context() const {
    if (!ctx_) pennon::panic("a native ran outside a call from the player");
    return *ctx_;
}

// Movies match by handle. The new domain is recorded at once, so a second call for the same movie
// returns the same domain instead of another child.
avm2::Domain PlayerMachine::domain_of_movie(pennon_gc::Gc<pennon_common::tag_utils::SwfMovieData> movie) {
    for (const auto& [m, d] : domains_)
        if (m == movie) return d;
    const avm2::Domain d = avm2::movie_domain(*mc_, cx_->builtin_domain);
    domains_.emplace_back(movie, d);
    return d;
}

// Overwrites an existing entry rather than adding one, which keeps at most one domain per movie.
// Scripts already loaded into the former domain are not moved by this.
void PlayerMachine::set_domain_of_movie(pennon_gc::Gc<pennon_common::tag_utils::SwfMovieData> movie,
                                        avm2::Domain domain) {
    for (auto& [m, d] : domains_)
        if (m == movie) {
            d = domain;
            return;
        }
    domains_.emplace_back(movie, domain);
}

// With the pairs (A, D) and (B, D), asking about D and A gives true because of B; with (A, D)
// alone it gives false.
bool PlayerMachine::domain_shared(avm2::Domain domain,
                                  pennon_gc::Gc<pennon_common::tag_utils::SwfMovieData> movie) const {
    for (const auto& [m, d] : domains_)
        if (d == domain && m != movie) return true;
    return false;
}

// When several movies share the domain, the one recorded first is the answer.
std::optional<pennon_gc::Gc<pennon_common::tag_utils::SwfMovieData>> PlayerMachine::movie_of_domain(
    avm2::Domain domain) const {
    for (const auto& [m, d] : domains_)
        if (d == domain) return m;
    return std::nullopt;
}

// The nearest parent comes first and the object itself is left out. A parent without a script
// object is skipped, but the walk goes on above it. An object that is not on the display side
// gives an empty list.
std::vector<avm2::Object> PlayerMachine::display_ancestors(avm2::Object stage_object) {
    std::vector<avm2::Object> out;
    auto d = display_object_of(stage_object);
    if (!d) return out;
    // Iterative: a script can nest objects far deeper than the native stack.
    for (auto p = d->base().parent; p; p = p->base().parent)
        if (auto o = script_object_of(*p)) out.push_back(*o);
    return out;
}

// An added listener on a display object is noted for that object. A removal, or a dispatcher that
// is no display object, takes the general note instead.
void PlayerMachine::stage_event_listeners_changed(avm2::Object dispatcher, bool added) {
    const auto d = added ? display_object_of(dispatcher) : std::nullopt;
    if (d) pennon_display::note_stage_event_listener(*d);
    else pennon_display::note_stage_event_listeners_changed();
}

// The result is in twips, 20 to a pixel, so a point 10 pixels from the object's origin reads 200.
// Outside an entry, or once the player is gone, the answer is 0, 0.
std::pair<double, double> PlayerMachine::local_mouse_position(avm2::Object stage_object) {
    const auto d = display_object_of(stage_object);
    if (!d || !ctx_) return {0, 0};
    const auto shared = ctx_->player.lock();
    if (!shared) return {0, 0};
    const auto mouse = shared->player->input_intake().mouse_position;
    const auto p = pennon_display::local_mouse_position(*d, ctx_->root.stage_settings.view_matrix,
                                                        {swf::Twips{mouse.x}, swf::Twips{mouse.y}});
    return {static_cast<double>(p.x.value), static_cast<double>(p.y.value)};
}

// Outside an entry no key counts as held.
bool PlayerMachine::key_held(std::uint8_t key_code) { return ctx_ && ctx_->input.is_key_down(key_code); }

bool PlayerMachine::echo_uncaught_errors() { return ctx_ && ctx_->settings.trace_uncaught_errors; }

void PlayerMachine::trace(std::string_view text) { line(text); }

void PlayerMachine::log(pennon::log::Level level, std::string_view text) {
    PENNON_LOG_AT(level, "pennon_avm2_flash", "{}", text);
}

// Without an entry there is no context to take the text, so it goes to the log and is not lost.
void PlayerMachine::line(std::string_view text) {
    if (ctx_) ctx_->avm_trace(text);
    else PENNON_INFO("avm_trace", "{}", text);
}

// The stack position is taken anew on each call here and in the two methods below, so an earlier
// answer says nothing about a deeper frame.
bool PlayerMachine::below_soft_line() noexcept {
    return pennon_core::stack_guard::below_soft_line(pennon_core::stack_guard::position());
}

bool PlayerMachine::below_hard_line() noexcept {
    return pennon_core::stack_guard::player_is_low_slow(pennon_core::stack_guard::position());
}

uint32_t PlayerMachine::amf_depth_limit() noexcept {
    return pennon_core::stack_guard::amf_depth_limit(pennon_core::stack_guard::position());
}

// Every arena handle the machine keeps has to be visited here. A new field that holds one needs
// its own visit, or the collector may free an object that is still in use.
void PlayerMachine::trace(pennon_gc::Tracer& t) const {
    interner_.trace(t);
    const avm2::Context& c = *cx_;
    t.visit(c.builtin_domain);
    t.visit(c.object_class);
    t.visit(c.class_class);
    t.visit(c.object_class_object);
    t.visit(c.class_class_object);
    t.visit(c.function_class_object);
    c.class_defs.trace(t);
    c.system_classes.trace(t);
    game_input.trace(t);
    for (const auto& entry : shared_objects) t.visit(entry.second);
    for (const auto& [id, domain] : timer_domains) t.visit(domain);
    // The Context exists before the Avm2 does, so the handles above can be traced while m_ is
    // still null.
    if (!m_) return;
    const avm2::Avm2& m = *m_;
    m.stack.trace(t);
    m.calls.trace(t);
    for (const auto& [alias, cls] : m.class_aliases) {
        alias.trace(t);
        t.visit(cls);
    }
    t.visit(m.scopes);
    const auto& v = m.verify_classes;
    for (const avm2::Class& k :
         {v.object, v.int_, v.uint_, v.number, v.boolean, v.string, v.array, v.function, v.void_, v.namespace_})
        t.visit(k);
    t.visit(m.builtin_unit);
    m.builtin_outer.trace(t);
    for (const auto& list : m.events.broadcast) {
        list.type.trace(t);
        for (const auto& entry : list.objects) t.visit(entry.second);
    }
    // No method takes a pair out of the list, so both the movie and its domain stay reachable for
    // as long as the machine is traced.
    for (const auto& [movie, domain] : domains_) {
        t.visit(movie);
        t.visit(domain);
    }
    t.visit(pending_display_object);
    t.visit(eager_scripts);
}

// The cast is unchecked. It holds because the PlayerMachine constructor sets events.host to
// itself; a machine with a host of another class must not reach this.
PlayerMachine& player_machine(avm2::Context& cx) {
    if (!cx.machine || !cx.machine->events.host) pennon::panic("a player native ran in a machine without a player");
    return static_cast<PlayerMachine&>(*cx.machine->events.host);
}

UpdateContext& update_context(avm2::Context& cx) { return player_machine(cx).update_context(); }

}  // namespace pennon_avm2_flash
