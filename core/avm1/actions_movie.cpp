// The actions that reach outside the movie: URLs opened in windows, movies
// and variables loaded into clips and levels, fscommands, the waits for
// frames still loading, and Call, which runs another frame's scripts.
#include <fmt/format.h>

#include <cmath>
#include <expected>
#include <limits>

#include "base/log.hpp"
#include "core/avm1/actions.hpp"
#include "core/avm1/display_access.hpp"
#include "core/avm1/fscommand.hpp"
#include "core/avm1/movie_loads.hpp"
#include "core/avm1/requests.hpp"
#include "core/display/ops.hpp"
#include "core/player/update_context.hpp"
#include "core/scripting/stack_guard.hpp"
#include "core/timeline/clip_unload.hpp"
#include "core/timeline/frame_execution.hpp"
#include "core/timeline/labels.hpp"
#include "core/timeline/movie_clip.hpp"
#include "swf/avm1/read.hpp"
#include "wstr/utf8.hpp"

namespace pennon_core::avm1::detail {

namespace {

namespace types = swf::avm1::types;
namespace dops = pennon_display;
using pennon_display::Kind;

std::string movie_utf8(WStr s) { return pennon_wstr::WStrToUtf8(s).to_utf8_lossy().into_string(); }

// Compares the first six units exactly, case included. A bare "_level" passes too, so callers look
// at the length themselves.
bool starts_with_level(WStr s) {
    static constexpr char kLevel[] = "_level";
    if (s.len() < 6) return false;
    for (uint32_t i = 0; i < 6; ++i)
        if (s.at(i) != static_cast<uint16_t>(kLevel[i])) return false;
    return true;
}

// A decimal 32-bit integer with an optional sign, or why it is not one.
std::expected<int32_t, const char*> parse_level_id(WStr s) {
    if (s.len() == 0) return std::unexpected("cannot parse integer from empty string");
    uint32_t i = 0;
    const bool negative = s.at(0) == u'-';
    if (s.at(0) == u'+' || negative) ++i;
    // A sign with no digit behind it is not a number.
    if (i == s.len()) return std::unexpected("invalid digit found in string");
    int64_t n = 0;
    for (; i < s.len(); ++i) {
        const uint16_t c = s.at(i);
        if (c < u'0' || c > u'9') return std::unexpected("invalid digit found in string");
        n = n * 10 + (c - u'0');
        // Checked after each digit, so n stays small enough that the next step cannot overflow 64
        // bits. The value 2147483648 itself is let through, because its negative still fits.
        if (n > int64_t{1} << 31)
            return std::unexpected(negative ? "number too small to fit in target type"
                                            : "number too large to fit in target type");
    }
    if (negative) n = -n;
    // Catches the one value the loop let through without a minus sign: "2147483648" fails here,
    // while "-2147483648" is accepted.
    if (n > std::numeric_limits<int32_t>::max()) return std::unexpected("number too large to fit in target type");
    return static_cast<int32_t>(n);
}

// Scripts run by an action may remove the clip that the calling code belongs to. A Returned
// outcome then ends that code instead of letting it go on.
ActionOutcome continue_if_base_exists(const Activation& a) {
    const auto b = base_clip(a);
    if (b && b->base().has(dops::flag::AVM1_REMOVED)) return ActionOutcome::returned(Value());
    return ActionOutcome::cont();
}

bool detail_stack_low() {
    if (!stack_guard::below_soft_line(stack_guard::position())) return false;
    stack_guard::log_avm1_overflow();
    return true;
}

// Does nothing when there is no object or when it is not a movie clip.
void unload_if_clip(pennon_core::UpdateContext& ctx, const std::optional<DisplayObject>& d) {
    if (d && d->kind() == Kind::MovieClip) pennon_timeline::avm1_unload_movie(ctx, *d);
}

// Without a method there is no form, and the navigation sends no variables. Otherwise the form is
// filled from the object of the current scope.
std::optional<pennon_core::NavigationForm> scope_form(Activation& a, std::optional<pennon_core::NavigationMethod> m) {
    if (!m) return std::nullopt;
    return pennon_core::NavigationForm{*m, object_into_form_values(a, current_scope_object(a))};
}

Result<ActionOutcome> action_get_url(Activation& a, const types::GetUrl& g) {
    auto* ctx = update_of(a);
    const AvmString url = payload_text(a, g.url);
    const AvmString target = payload_text(a, g.target);
    const WStr t = target;
    if (!ctx) return ActionOutcome::cont();
    // At least one unit must follow "_level". The bare word goes on to the navigation as a window
    // name, unlike in level_of_target, where it means level 0.
    if (starts_with_level(t) && t.len() >= 7) {
        const auto id = parse_level_id(t.slice_from(6));
        if (!id) {
            // A target such as "_levelx" is reported and dropped; it does not fall back to opening
            // a window.
            PENNON_WARN(kActivationTarget, "Couldn't parse level id {} for action_get_url: {}", movie_utf8(t),
                        id.error());
            return ActionOutcome::cont();
        }
        // A URL creates the level when needed and loads into it. An empty URL unloads the level,
        // looked up without creating it.
        if (WStr(url).len() > 0) {
            if (auto level = get_or_create_level(a, *id))
                load_movie(a, *level, pennon_core::Request::get(movie_utf8(url)));
        } else {
            unload_if_clip(*ctx, get_level(a, *id));
        }
        return ActionOutcome::cont();
    }
    // Tested after the level targets, so a level target takes precedence over a command URL here.
    // GetUrl2 tests for commands first.
    if (auto command = fscommand::parse(url)) {
        fscommand::handle(*command, t, *ctx);
        return ActionOutcome::cont();
    }
    ctx->navigator.navigate_to_url_normalized(movie_utf8(url), movie_utf8(t));
    return ActionOutcome::cont();
}

// The level a GetUrl2 target names: "_level" and a number not below zero.
std::optional<int32_t> level_of_target(Activation& a, WStr t) {
    if (!starts_with_level(t)) return std::nullopt;
    const WStr rest = t.slice_from(6);
    const double n = rest.len() == 0 ? std::nan("") : string_to_f64(rest, a.swf_version());
    // Nothing behind "_level" means level 0, while text that is not a number, as in "_levelx",
    // names no level.
    if (std::isnan(n)) return t.len() == 6 ? std::optional<int32_t>(0) : std::nullopt;
    // Clamped before the cast, which is undefined in C++ for doubles out of range. A fraction is
    // cut off, so 2.7 becomes level 2.
    const int32_t level = n >= 2147483647.0 ? INT32_MAX : n <= -2147483648.0 ? INT32_MIN : static_cast<int32_t>(n);
    if (level < 0) return std::nullopt;
    return level;
}

Result<ActionOutcome> action_get_url2(Activation& a, const types::GetUrl2& g) {
    // The target lies above the URL. Its value is kept beside its text, because an object or clip
    // reference is resolved from the value further down.
    const Value target_value = pop(a);
    const AvmString target = PENNON_TRY(target_value.coerce_to_string(a));
    const AvmString url = PENNON_TRY(pop(a).coerce_to_string(a));
    auto* ctx = update_of(a);
    if (!ctx) return ActionOutcome::cont();
    const WStr t = target;
    const WStr u = url;
    if (auto command = fscommand::parse(u)) {
        fscommand::handle(*command, t, *ctx);
        return ActionOutcome::cont();
    }
    // Stays empty when the action asks for neither Get nor Post; no variables are then sent along.
    std::optional<pennon_core::NavigationMethod> method;
    switch (g.send_vars_method()) {
        case types::SendVarsMethod::Get: method = pennon_core::NavigationMethod::Get; break;
        case types::SendVarsMethod::Post: method = pennon_core::NavigationMethod::Post; break;
        default: break;
    }
    const bool load_vars = g.is_load_vars(), into_clip = g.is_target_sprite();
    const std::optional<int32_t> level = level_of_target(a, t);
    // Shared by the plain case and by the variable load that finds no clip to load into.
    auto navigate = [&] {
        ctx->navigator.navigate_to_url_normalized(movie_utf8(u), movie_utf8(t), scope_form(a, method));
    };
    // Only a target that is no level, with neither flag set, goes straight to the navigator.
    if (!level && !load_vars && !into_clip) {
        navigate();
        return ActionOutcome::cont();
    }
    // A level name wins, then the display object behind an object value, then a path resolved from
    // the current target. It may stay empty, and each branch below handles that in its own way.
    std::optional<DisplayObject> dest;
    if (level) {
        dest = get_level(a, *level);
    } else if (target_value.is_object()) {
        dest = display_of(target_value.get_object());
    } else if (const auto start = target_or_root(a)) {
        dest = PENNON_TRY(resolve_target_display_object(a, *start, target_value, false));
    }
    if (load_vars) {
        // With neither a level nor the clip flag, variables are loaded only if the target value
        // itself refers to the root of the base clip. A string leaves named empty, so it always
        // ends in navigation.
        if (!level && !into_clip) {
            const auto base = base_clip(a);
            std::optional<DisplayObject> named;
            if (target_value.is_object()) named = display_of(target_value.get_object());
            else if (target_value.is_movie_clip())
                if (auto r = resolve_reference(a, target_value.get_movie_clip())) named = r->display;
            if (!named || !base || !(*named == dops::avm1_root(*base))) {
                navigate();
                return ActionOutcome::cont();
            }
        }
        // A level no movie occupies is made for the variables, as for a movie.
        if (!dest && level && u.len() > 0) dest = get_or_create_level(a, *level);
        if (dest) load_variables(a, *dest, object_into_request(a, current_scope_object(a), u, method));
        return ActionOutcome::cont();
    }
    if (into_clip) {
        // The earlier lookup finds only a level that exists; with a URL to load, a missing one is
        // made now. An empty URL creates nothing and can only unload.
        if (u.len() > 0 && level) dest = get_or_create_level(a, *level);
        if (!dest) return ActionOutcome::cont();
        if (u.len() > 0) load_movie(a, *dest, object_into_request(a, current_scope_object(a), u, method));
        else unload_if_clip(*ctx, dest);
        return ActionOutcome::cont();
    }
    // Here level must hold a number: without one, and with both flags unset, the function has
    // already returned above.
    dest = get_or_create_level(a, *level);
    if (!dest) return ActionOutcome::cont();
    if (u.len() > 0) load_movie(a, *dest, pennon_core::Request::get(movie_utf8(u)));
    else unload_if_clip(*ctx, dest);
    return ActionOutcome::cont();
}

// Steps over count actions by decoding them, since actions differ in length. The new position
// comes from the bytes left: with 100 bytes of data and 40 remaining, next_pos becomes 60. At the
// end of the data nothing changes.
void skip_in_frame(Activation& a, Frame& frame, uint8_t count) {
    if (frame.next_pos >= frame.data->size()) return;
    swf::avm1::read::Reader reader(std::span<const uint8_t>(*frame.data).subspan(frame.next_pos), a.swf_version());
    runtime::skip_actions(reader, count);
    frame.next_pos = frame.data->size() - reader.remaining();
}

// Gives a clip only if it is a movie clip that has clip data, which preload_counter reads without
// a check.
std::optional<DisplayObject> wait_clip(const Activation& a) {
    const auto t = target_clip(a);
    if (!t || t->kind() != Kind::MovieClip || !pennon_timeline::clip_data(*t)) return std::nullopt;
    return t;
}

uint16_t preload_counter(const DisplayObject& clip) {
    return pennon_timeline::clip_data(clip)->shared->preloading_frame;
}

Result<ActionOutcome> action_wait_for_frame(Activation& a, const types::WaitForFrame& w, Frame& frame) {
    // Frame numbers from here up skip the actions at once, even when there is no clip to ask.
    if (w.frame >= 16001) {
        skip_in_frame(a, frame, w.num_actions_to_skip);
        return ActionOutcome::cont();
    }
    const auto clip = wait_clip(a);
    // Without a movie clip nothing is skipped, so the guarded actions run.
    if (!clip) return ActionOutcome::cont();
    const uint16_t f = std::min(w.frame, pennon_timeline::total_frames(*clip));
    // The guarded actions run once the counter has passed the frame: with the counter at 5, frame
    // 4 runs them and frame 5 skips them. A frame beyond the last one is first lowered to
    // total_frames.
    if (!(f < preload_counter(*clip))) skip_in_frame(a, frame, w.num_actions_to_skip);
    return ActionOutcome::cont();
}

Result<ActionOutcome> action_wait_for_frame2(Activation& a, const types::WaitForFrame2& w, Frame& frame) {
    const Value v = pop(a);
    int32_t n = 0;
    // Only whole finite numbers are taken directly. A fraction such as 2.5 goes through its text
    // below, fails the same test there and leaves 0, as does text that is no number.
    if (v.is_number() && std::isfinite(v.get_number()) && std::trunc(v.get_number()) == v.get_number()) {
        n = f64_to_i32(v.get_number());
    } else if (v.is_number() && !std::isfinite(v.get_number())) {
        n = 0;
    } else {
        const AvmString s = PENNON_TRY(v.coerce_to_string(a));
        const double d = string_to_f64(s, a.swf_version());
        n = std::isfinite(d) && std::trunc(d) == d ? f64_to_i32(d) : 0;
    }
    const int32_t for_limit = n == INT32_MIN ? INT32_MAX : n;
    // Keeps the low 16 bits, so -1 becomes 65535 and the comparison below lowers it to the clip's
    // last frame.
    const uint16_t as_frame = n == INT32_MIN ? 65535 : static_cast<uint16_t>(static_cast<uint32_t>(n));
    // INT32_MIN was replaced by INT32_MAX above, so it lands here and skips rather than passing
    // for a small number.
    if (for_limit >= 16002) {
        skip_in_frame(a, frame, w.num_actions_to_skip);
        return ActionOutcome::cont();
    }
    const auto clip = wait_clip(a);
    // Frames count one higher than in WaitForFrame: 5 here and 4 there both skip while the counter
    // is below 5. A missing clip skips nothing.
    if (clip && preload_counter(*clip) < std::min(pennon_timeline::total_frames(*clip), as_frame))
        skip_in_frame(a, frame, w.num_actions_to_skip);
    return ActionOutcome::cont();
}

// A frame number of Call: none past 65535.
std::optional<uint16_t> call_frame(double n) {
    const double t = std::isnan(n) ? 0.0 : std::trunc(n);
    // Magnitudes from 4294967296 up give 0, which also keeps the cast in range. Smaller negatives
    // wrap: -1 becomes 4294967295 and is refused by the next line.
    const uint32_t f = t >= 4294967296.0 || t <= -4294967296.0 ? 0u : static_cast<uint32_t>(static_cast<int64_t>(t));
    if (f >= 65536) return std::nullopt;
    return static_cast<uint16_t>(f);
}

// Runs one DoAction body with the clip as base and target.
Result<ActionOutcome> run_frame_call(Activation& a, const DisplayObject& clip,
                                     const pennon_common::tag_utils::SwfSlice& body) {
    // A called frame may itself use Call, so each body nests on the native stack and needs its own
    // check.
    if (detail_stack_low()) return std::unexpected(Error::native_stack_low());
    const Object object = object_or_bare(a, clip);
    // The child runs under the version of the called clip, not that of the caller, and picks its
    // global scope by the same version.
    const uint8_t version = clip.base().swf_version();
    Activation child(a.context(), version);
    child.avm1 = a.avm1;
    child.id = a.id.child("[Frame Call]");
    // The scope chain starts from the global scope with the clip on top, so the caller's own
    // scopes are not on it.
    child.scope = Scope::make(a.gc(), a.avm1->env_for(version).global_scope, ScopeKind::Target, object);
    child.constant_pool = a.avm1->constant_pool;
    child.this_value = Value::object(object);
    child.base_object = object;
    return run_actions(child, body.entire_data, body.start, body.end);
}

Result<ActionOutcome> action_call(Activation& a) {
    const Value v = pop(a);
    const auto target = target_or_root(a);
    std::optional<DisplayObject> clip;
    std::optional<uint16_t> frame;
    // A number is a frame of the current target; anything else is read as text that may also name
    // another clip.
    if (target && v.is_number()) {
        if (target->kind() == Kind::MovieClip) {
            frame = call_frame(v.get_number());
            // A frame number out of range ends the call quietly, without the warning used for
            // other failures.
            if (!frame) return continue_if_base_exists(a);
            clip = target;
        }
    } else if (target) {
        const AvmString s = PENNON_TRY(v.coerce_to_string(a));
        const WStr text = s;
        std::optional<uint32_t> colon;
        // Searches from the back, so the last colon divides clip and frame: "/a:b:3" gives the
        // clip path "/a:b" and the frame text "3".
        for (uint32_t i = text.len(); i-- > 0;)
            if (text.at(i) == u':') {
                colon = i;
                break;
            }
        std::optional<DisplayObject> named = target;
        WStr frame_text = text;
        if (colon) {
            named = PENNON_TRY(resolve_target_display_object(
                a, *target, Value::string(AvmString::make(a.gc(), text.slice(0, *colon))), true));
            frame_text = text.slice_from(*colon + 1);
        }
        if (named && named->kind() == Kind::MovieClip) {
            // The number reading comes before the label lookup, so a label that reads as a number
            // cannot be reached by its name.
            const double n = string_to_f64(frame_text, a.swf_version());
            if (!std::isnan(n)) {
                frame = call_frame(n);
                if (!frame) return continue_if_base_exists(a);
                clip = named;
            } else if (auto f = pennon_timeline::frame_label_to_number(*named, frame_text)) {
                frame = *f;
                clip = named;
            }
        }
    }
    // Both are needed. They are missing when there is no target, when it is not a movie clip, or
    // when no label matches; the script still goes on after the warning.
    if (!clip || !frame) {
        PENNON_WARN(kActivationTarget, "Call: Invalid call");
        return continue_if_base_exists(a);
    }
    for (const auto& body : pennon_timeline::actions_on_frame(*clip, *frame)) {
        // An error stops the remaining bodies and reaches the caller. The outcome itself is
        // dropped, so a Return inside a body ends that body alone.
        PENNON_TRY_VOID(run_frame_call(a, *clip, body));
    }
    return continue_if_base_exists(a);
}

}  // namespace

// Only the two wait actions receive the frame, because they move its position to skip what
// follows.
Result<ActionOutcome> movie_action(Activation& a, const types::Action& action, Frame& frame) {
    using K = types::ActionKind;
    switch (action.kind) {
        case K::Call: return action_call(a);
        case K::GetUrl: return action_get_url(a, *action.get<types::GetUrl>());
        case K::GetUrl2: return action_get_url2(a, *action.get<types::GetUrl2>());
        case K::WaitForFrame: return action_wait_for_frame(a, *action.get<types::WaitForFrame>(), frame);
        case K::WaitForFrame2: return action_wait_for_frame2(a, *action.get<types::WaitForFrame2>(), frame);
        default: return ActionOutcome::cont();
    }
}

}  // namespace pennon_core::avm1::detail
