/*
 * Reads a running game's AVM1 objects and turns them into text and events for the recorder in
 * ctx.qe. find() walks from the stage to the game and its script, peek() and the helpers built on
 * it look up properties, show() and show_clip() make text of the values, and state() joins these
 * into one line. The handlers and the Game adapter decide when something is recorded, and leave at
 * once when ctx.qe is null. resolve_active_clip() stores the clip that action_block() compares
 * with, so it has to run before action blocks can be noted.
 */
#include "core/timeline/qe_stick_game.hpp"

#include <cmath>
#include <memory>
#include <vector>

#include <fmt/core.h>

#include "core/display/kinds.hpp"
#include "core/display/ops.hpp"
#include "core/player/update_context.hpp"
#include "core/seams/script_seams.hpp"
#include "core/services/qe_stick.hpp"
#include "core/timeline/labels.hpp"
#include "core/timeline/movie_clip.hpp"
#include "wstr/utf8.hpp"

namespace pennon_timeline::qe {

namespace flag = pennon_display::flag;
using pennon_display::Kind;
namespace qs = pennon_core::qe_stick;

namespace {

std::string name_text(const DisplayObject& o) {
    const auto& n = o.base().name;
    if (!n) return {};
    std::string out = pennon_wstr::WStrToUtf8(n->as_wstr()).to_utf8_lossy().into_string();
    // Characters above 127 as "?": one for each UTF-8 sequence.
    std::string ascii;
    // A lead byte gives the "?" and continuation bytes (10xxxxxx) are skipped: the two bytes C3 A9
    // become a single "?". The result is pure ASCII, which lets put_path() cut it at any byte.
    for (std::size_t i = 0; i < out.size(); ++i) {
        const auto c = static_cast<unsigned char>(out[i]);
        if (c < 128) ascii += static_cast<char>(c);
        else if ((c & 0xC0) != 0x80) ascii += '?';
    }
    return ascii;
}

std::optional<double> number(const std::optional<ScriptValue>& v) {
    if (v) {
        if (const auto* d = std::get_if<double>(&*v)) return *d;
    }
    return std::nullopt;
}

std::optional<pennon_gc::GcErased> object(const std::optional<ScriptValue>& v) {
    if (v) {
        if (const auto* o = std::get_if<pennon_gc::GcErased>(&*v); o && *o) return *o;
    }
    return std::nullopt;
}

}  // namespace

// An absent or empty object gives none, so lookups can be chained without testing each step: a
// missing "arrAnimation" just ends up as an empty list in the text.
std::optional<ScriptValue> peek(UpdateContext& ctx, std::optional<pennon_gc::GcErased> obj, std::string_view name) {
    if (!obj || !*obj) return std::nullopt;
    return ctx.avm1.get_stored_property(ctx, *obj, name);
}

std::optional<pennon_gc::GcErased> peek_object(UpdateContext& ctx, std::optional<pennon_gc::GcErased> obj,
                                               std::string_view name) {
    return object(peek(ctx, obj, name));
}

std::optional<ScriptValue> element(UpdateContext& ctx, std::optional<pennon_gc::GcErased> array, std::int64_t index) {
    return peek(ctx, array, std::to_string(index));
}

std::optional<Found> find(UpdateContext& ctx) {
    auto stage = pennon_display::stage_of(ctx);
    if (!stage) return std::nullopt;
    auto level0 = pennon_display::container_of(*stage)->child_at_depth(0);
    if (!level0) return std::nullopt;
    const auto obj = pennon_display::avm1_object(*level0);
    if (!obj) return std::nullopt;
    const auto game = peek_object(ctx, obj, "game");
    if (!game) return std::nullopt;
    // A missing script does not fail the lookup: script stays empty and reads through it give
    // none. The level, its object and the game must all exist.
    return Found{*level0, obj, *game, peek_object(ctx, game, "script")};
}

std::optional<DisplayObject> display_object(UpdateContext& ctx, const std::optional<ScriptValue>& v) {
    if (!v) return std::nullopt;
    const auto d = ctx.avm1.display_object_of(ctx, *v);
    if (!d) return std::nullopt;
    const auto o = DisplayObject::from_erased(*d);
    if (o.base().has(flag::AVM1_REMOVED)) return std::nullopt;
    return o;
}

std::string path_of(const DisplayObject& o) {
    std::vector<DisplayObject> chain{o};
    while (chain.size() < 16) {
        auto parent = chain.back().base().parent;
        if (!parent || parent->kind() == Kind::Stage || parent->base().is_action_script_3()) break;
        chain.push_back(*parent);
    }
    // The outermost object reached supplies the level number, held to 0 to 9, so a depth of -3
    // prints as 0 and 12 as 9.
    const std::int32_t depth = chain.back().base().depth;
    std::string out = "_level" + std::to_string(depth < 0 ? 0 : depth > 9 ? 9 : depth);
    // Starts one short of the outermost object, whose place the level prefix takes, and ends at
    // the object itself: a chain of c, b and a root at depth 0 gives "_level0.b.c", and a chain of
    // one gives just the prefix.
    for (std::size_t i = chain.size() - 1; i-- > 0;) out += "." + name_text(chain[i]);
    return out;
}

void put_path(qs::Event& e, const DisplayObject& o) {
    std::string p = path_of(o);
    // Drops the outer end and keeps the part nearest the object: a path of 50 characters loses its
    // first 10.
    if (p.size() > 40) p.erase(0, p.size() - 40);
    e.put(p);
}

std::string show(UpdateContext& ctx, const std::optional<ScriptValue>& v) {
    if (!v) return "undefined";
    // The branch is picked by the type held. Strings get quotes so that the text "null" differs
    // from a null value.
    return std::visit(
        [&](const auto& x) -> std::string {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, pennon_core::Undefined>) return "undefined";
            else if constexpr (std::is_same_v<T, pennon_core::Null>) return "null";
            else if constexpr (std::is_same_v<T, bool>) return x ? "true" : "false";
            else if constexpr (std::is_same_v<T, double>) return qs::show_number(x);
            else if constexpr (std::is_same_v<T, std::string>) return "\"" + qs::cut(x) + "\"";
            else {
                if (!x) return "undefined";
                if (auto d = ctx.avm1.display_object_of(ctx, *v)) {
                    const auto o = DisplayObject::from_erased(*d);
                    // Unlike display_object(), this still shows a removed clip, marked as gone, so
                    // a stale reference can be told from a value that is no clip at all.
                    return o.base().has(flag::AVM1_REMOVED) ? path_of(o) + " (gone)" : path_of(o);
                }
                return ctx.avm1.is_function(ctx, x) ? "[function]" : "[object]";
            }
        },
        *v);
}

std::string show_clip(UpdateContext&, std::optional<DisplayObject> o) {
    if (!o) return "none";
    std::string out = path_of(*o);
    if (o->kind() != Kind::MovieClip || !clip_data(*o)) return out;
    const std::uint16_t frame = current_frame(*o);
    std::string label = "-";
    // The last label returned is taken as the one in force; without one the text keeps "-". A
    // finished line reads like _level0.a f5/20 "idle"@3 playing.
    const auto labels = labels_in_range(*o, 0, static_cast<std::uint16_t>(frame + 1));
    if (!labels.empty()) {
        const auto& [text, at] = labels.back();
        label = fmt::format("\"{}\"@{}", pennon_wstr::WStrToUtf8(text.as_wstr()).to_utf8_lossy().into_string(), at);
    }
    return fmt::format("{} f{}/{} {} {}", out, frame, total_frames(*o), label, playing(*o) ? "playing" : "stopped");
}

std::string state(UpdateContext& ctx, const Found& f, std::string_view label, double frame_rate) {
    std::string out = fmt::format("QE stick (KX-223) {}: ", label);
    const auto script = f.script;
    const auto code = peek(ctx, script, "intCodeNo");
    const auto arr = peek_object(ctx, script, "arrScript");
    // A stored length is tried first, and the ordinary property read only when that gives no
    // number.
    auto length = number(peek(ctx, arr, "length"));
    if (!length && arr) {
        if (auto v = ctx.avm1.get_property(ctx, *arr, "length")) length = number(*v);
    }
    // A missing, NaN or infinite length counts as 0, because the integer cast for the script list
    // below needs a finite value.
    const double len = length && std::isfinite(*length) ? *length : 0;
    if (auto n = number(code); n && std::isfinite(*n)) {
        // The counter is taken as one past the step shown: intCodeNo 5 in a script of 20 prints
        // step 4/19 and element 4. NaN and infinite counters go to the other branch as plain text,
        // since they cannot be cast to an index.
        out += fmt::format("step {}/{} {} (intCodeNo {})", qs::show_number(*n - 1), qs::show_number(len - 1),
                           show(ctx, element(ctx, arr, static_cast<std::int64_t>(std::trunc(*n)) - 1)),
                           qs::show_number(*n));
    } else {
        out += "intCodeNo " + show(ctx, code);
    }
    out += fmt::format("; waits pause={} all={} obj={} frame={}", show(ctx, peek(ctx, script, "bolPause")),
                       show(ctx, peek(ctx, script, "bolWaitAll")), show(ctx, peek(ctx, script, "bolWaitObj")),
                       show(ctx, peek(ctx, script, "bolWaitFrame")));
    const auto active = peek(ctx, script, "objActive");
    const auto active_clip = display_object(ctx, active);
    out += "; active " + show_clip(ctx, active_clip);
    // Without a live clip the raw value follows, which tells undefined, null, a plain object and a
    // removed clip apart.
    if (!active_clip) out += " (" + show(ctx, active) + ")";
    out += "; antiStuck " + show_clip(ctx, display_object(ctx, peek(ctx, f.game, "antiStuck")));
    const auto anim = peek_object(ctx, peek_object(ctx, script, "arrAnimation"), "_array");
    auto anim_len = number(peek(ctx, anim, "length"));
    if (!anim_len && anim) {
        if (auto v = ctx.avm1.get_property(ctx, *anim, "length")) anim_len = number(*v);
    }
    // The full count is printed but the loop stops at 8, so 12 entries read anim[12] followed by
    // the first eight.
    const std::int64_t n =
        anim_len && std::isfinite(*anim_len) && *anim_len > 0 ? static_cast<std::int64_t>(*anim_len) : 0;
    out += fmt::format("; anim[{}]", n);
    for (std::int64_t i = 0; i < std::min<std::int64_t>(n, 8); ++i) {
        const auto el = element(ctx, anim, i);
        const auto el_obj = object(el);
        const auto clip = display_object(ctx, el);
        out += fmt::format(" {} (onMove={} oef={} f{})", show(ctx, el), show(ctx, peek(ctx, el_obj, "onMove")),
                           object(peek(ctx, el_obj, "onEnterFrame")) ? "true" : "false",
                           clip && clip->kind() == Kind::MovieClip ? current_frame(*clip) : 0);
    }
    const auto battle = peek_object(ctx, f.level0_object, "battle");
    const auto attacker = peek_object(ctx, battle, "attacker");
    out += fmt::format("; attacker {} ({}) inTurn={}",
                       show(ctx, peek(ctx, peek_object(ctx, attacker, "ptrObj"), "strCharacterName")),
                       show(ctx, peek(ctx, attacker, "type")), show(ctx, peek(ctx, battle, "inTurn")));
    out += fmt::format("; fps {} objBatFPS {}", qs::show_number(frame_rate), show(ctx, peek(ctx, f.game, "objBatFPS")));
    std::string joined;
    bool cut = false;
    for (std::int64_t i = 0; i < std::min<std::int64_t>(static_cast<std::int64_t>(len > 0 ? len : 0), 40); ++i) {
        const auto el = element(ctx, arr, i);
        if (i) joined += ";";
        if (el && std::holds_alternative<std::string>(*el)) joined += qs::cut(std::get<std::string>(*el));
        else joined += show(ctx, el);
        // Tested after the append, so the text can pass 1500 by part of the last element. Only
        // this stop adds "..."; reaching the limit of 40 elements leaves no mark.
        if (joined.size() > 1500) {
            cut = true;
            break;
        }
    }
    out += "; script [" + joined + (cut ? "..." : "") + "]";
    return out;
}

namespace {

void resolve_active_clip(UpdateContext& ctx) {
    if (!ctx.qe) return;
    // Cleared before the lookup, so a failed one leaves no stale clip behind and action_block()
    // then records nothing.
    ctx.qe->active_clip = {};
    const auto f = find(ctx);
    if (!f) return;
    if (auto clip = display_object(ctx, peek(ctx, f->script, "objActive"))) ctx.qe->active_clip = clip->erase();
}

void action_block(UpdateContext& ctx, pennon_gc::GcErased clip) {
    if (!ctx.qe || !ctx.qe->armed() || !ctx.qe->active_clip || !(clip == ctx.qe->active_clip)) return;
    const auto o = DisplayObject::from_erased(clip);
    const std::int32_t frame = o.kind() == Kind::MovieClip ? current_frame(o) : 0;
    if (auto* e = ctx.qe->note(qs::Kind::ActiveClipScript, frame, 0)) put_path(*e, o);
}

void report_sent(UpdateContext& ctx) {
    if (!ctx.qe || !ctx.qe->armed()) return;
    const auto f = find(ctx);
    if (!f) return;
    const auto n = number(peek(ctx, f->script, "intCodeNo"));
    // Written as a negated >= so that NaN is refused too; *n < 0 would let it through.
    if (!n || !(*n >= 0)) return;
    ctx.qe->write(state(ctx, *f, "report sent during a battle script", ctx.frame_rate));
}

}  // namespace

void note_goto(UpdateContext& ctx, const DisplayObject& clip, std::uint16_t frame, bool play) {
    // Gotos outside a timer callback are not recorded. note() can give null, so the path is
    // written only when there is an event to hold it.
    if (!ctx.qe || !ctx.qe->in_timer) return;
    if (auto* e = ctx.qe->note(qs::Kind::GotoInTimer, frame, play ? 1 : 0)) put_path(*e, clip);
}

void note_pointer(UpdateContext& ctx, const std::optional<DisplayObject>& target, bool down) {
    if (!ctx.qe) return;
    auto* e = ctx.qe->note(down ? qs::Kind::Down : qs::Kind::Up, 0, 0);
    if (!e) return;
    if (target && target->kind() != Kind::Stage) put_path(*e, *target);
    else e->put("stage");
}

void on_button_press(UpdateContext& ctx, const DisplayObject& button) {
    if (!ctx.qe || !ctx.qe->armed()) return;
    const auto f = find(ctx);
    if (!f) return;
    const auto anti = display_object(ctx, peek(ctx, f->game, "antiStuck"));
    if (!anti) return;
    bool inside = false;
    // Walks from the button outward through its parents, so the press counts when the button is
    // antiStuck itself or lies anywhere inside it.
    for (std::optional<DisplayObject> o = button; o; o = o->base().parent) {
        if (*o == *anti) inside = true;
        if (inside || o->kind() == Kind::Stage || o->base().is_action_script_3()) break;
    }
    if (inside) ctx.qe->write(state(ctx, *f, "Un-Stick pressed", ctx.frame_rate));
}

namespace {

class Game final : public pennon_core::StickyPanelGame {
public:
    // The qe:: prefix is required: inside the class the bare name finds the member itself, and the
    // call would recurse without end.
    void resolve_active_clip(UpdateContext& ctx) override { qe::resolve_active_clip(ctx); }
    void report_sent(UpdateContext& ctx) override { qe::report_sent(ctx); }
    void action_block(UpdateContext& ctx, pennon_gc::GcErased clip) override { qe::action_block(ctx, clip); }
};

}  // namespace

std::unique_ptr<pennon_core::StickyPanelGame> make_sticky_panel_game() { return std::make_unique<Game>(); }

}  // namespace pennon_timeline::qe
