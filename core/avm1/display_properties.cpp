// The display-property table and the lookup order of display-object script
// objects: path names, children, then the 22 properties.
#include "core/avm1/display_properties.hpp"

#include <cmath>
#include <limits>

#include "base/log.hpp"
#include "core/avm1/actions.hpp"
#include "core/avm1/display_access.hpp"
#include "core/avm1/globals/text_classes.hpp"
#include "core/avm1/object_data.hpp"
#include "core/display/child_container.hpp"
#include "core/display/interactive_base.hpp"
#include "core/display/ops.hpp"
#include "core/input/input_intake.hpp"
#include "core/player/gc_root.hpp"
#include "core/player/player.hpp"
#include "core/player/update_context.hpp"
#include "core/rules/display_numbers.hpp"
#include "core/rules/units.hpp"
#include "core/timeline/movie_clip.hpp"
#include "core/timeline/pointer.hpp"
#include "wstr/ops.hpp"

namespace pennon_core::avm1 {

namespace {

namespace dops = pennon_display;
using pennon_display::Kind;
constexpr std::string_view kStageObjectTarget = "pennon_core::avm1::object::stage_object";

// Position in this list is the property's index, and the rest of the code depends on it: the
// constructor's entries_ follow the same order, and action_property_coerce tests bare numbers
// ("_x" is 0, "_rotation" 10, "_name" 13, "_ymouse" 21). Spell names in lower case, since
// same_folded folds just the script's side of the comparison.
constexpr const char* kNames[DisplayPropertyTable::kCount] = {
    "_x",          "_y",     "_xscale",      "_yscale",    "_currentframe", "_totalframes",  "_alpha",
    "_visible",    "_width", "_height",      "_rotation",  "_target",       "_framesloaded", "_name",
    "_droptarget", "_url",   "_highquality", "_focusrect", "_soundbuftime", "_quality",      "_xmouse",
    "_ymouse"};

// FNV-1a over 16-bit units, with A to Z folded first, so "_X" and "_x" begin their search at the
// same slot. Letters outside ASCII are hashed as they are. The multiplication wraps, which is
// defined for uint32_t.
uint32_t fold_hash(WStr s) noexcept {
    uint32_t h = 2166136261u;
    for (uint32_t i = 0; i < s.len(); ++i) {
        uint16_t c = s.at(i);
        if (c >= 'A' && c <= 'Z') c = static_cast<uint16_t>(c + 32);
        h = (h ^ c) * 16777619u;
    }
    return h;
}

// Folds `s` but not `name`, so `name` has to be lower case already. The loop stops at the end of
// `name`, and the final length test turns away a longer `s`: "_xscale" against "_x" agrees for two
// characters, then fails because 2 is not 7.
bool same_folded(WStr s, const char* name) noexcept {
    uint32_t i = 0;
    for (; name[i]; ++i) {
        if (i >= s.len()) return false;
        uint16_t c = s.at(i);
        if (c >= 'A' && c <= 'Z') c = static_cast<uint16_t>(c + 32);
        if (c != static_cast<uint8_t>(name[i])) return false;
    }
    return i == s.len();
}

// Turns -0 into +0: -0.0 == 0 holds, so the literal 0.0 is taken. Otherwise a script could tell
// the two apart, as 1 / -0 is -Infinity. NaN equals nothing and passes through unchanged.
Value pos_num(double n) { return Value::number(n == 0 ? 0.0 : n); }

// The numeric rule: undefined, null and NaN change nothing.
Result<std::optional<double>> numeric(Activation& a, Value v) {
    // What the loops that move clips store: a number, converted as is.
    if (v.is_number()) [[likely]] {
        const double n = v.get_number();
        return std::isnan(n) ? std::optional<double>() : std::optional<double>(n);
    }
    // Tested before the conversion, so undefined and null are ignored whatever number
    // coerce_to_f64 would give them.
    if (v.is_nullish()) return std::optional<double>();
    // The conversion can fail; PENNON_TRY then returns the error to the setter, which passes it on
    // before it has touched the display object.
    const double n = PENNON_TRY(v.coerce_to_f64(a));
    if (std::isnan(n)) return std::optional<double>();
    return std::optional<double>(n);
}

Value get_x(Activation&, const DisplayObject& d) { return pos_num(dops::x(d).to_pixels()); }
Value get_y(Activation&, const DisplayObject& d) { return pos_num(dops::y(d).to_pixels()); }
Result<void> set_x(Activation& a, const DisplayObject& d, Value v) {
    // The condition tests whether the optional holds a number, not the number itself, so `_x = 0`
    // is stored. Scripts work in pixels and the object in twips, twenty to the pixel: 12.5 pixels
    // are 250 twips.
    if (auto n = PENNON_TRY(numeric(a, v))) dops::set_x(d, swf::Twips{pennon_rules::avm1_position_twips(*n)});
    return {};
}
Result<void> set_y(Activation& a, const DisplayObject& d, Value v) {
    if (auto n = PENNON_TRY(numeric(a, v))) dops::set_y(d, swf::Twips{pennon_rules::avm1_position_twips(*n)});
    return {};
}
Value get_xscale(Activation&, const DisplayObject& d) { return pos_num(dops::scale_x(d)); }
Value get_yscale(Activation&, const DisplayObject& d) { return pos_num(dops::scale_y(d)); }
Result<void> set_xscale(Activation& a, const DisplayObject& d, Value v) {
    if (auto n = PENNON_TRY(numeric(a, v))) dops::set_scale_x(d, *n);
    return {};
}
Result<void> set_yscale(Activation& a, const DisplayObject& d, Value v) {
    if (auto n = PENNON_TRY(numeric(a, v))) dops::set_scale_y(d, *n);
    return {};
}
Value get_currentframe(Activation&, const DisplayObject& d) {
    // Frames belong to movie clips; any other kind of object reads as undefined rather than 0.
    if (d.kind() != Kind::MovieClip) return Value();
    return Value::number(pennon_timeline::current_frame(d));
}
Value get_totalframes(Activation&, const DisplayObject& d) {
    if (d.kind() != Kind::MovieClip) return Value();
    return Value::number(pennon_timeline::total_frames(d));
}
Value get_alpha(Activation&, const DisplayObject& d) {
    // The stored multiplier is fixed point with 256 steps to 1.0, so a percentage can read back
    // slightly different from the one assigned.
    return pos_num(pennon_rules::avm1_multiplier_percent(d.base().color_transform.a_multiply.get()));
}
Result<void> set_alpha(Activation& a, const DisplayObject& d, Value v) {
    auto n = PENNON_TRY(numeric(a, v));
    if (!n) return {};
    const int16_t stored = pennon_rules::avm1_alpha_to_multiplier(*n);
    auto& b = d.base_mut();
    // Set before the comparison below, so even an assignment that leaves the alpha as it was marks
    // the object as moved by script.
    b.set(dops::flag::TRANSFORMED_BY_SCRIPT, true);
    // Compared in stored form: two percentages that convert to the same multiplier cause no
    // redraw.
    if (b.color_transform.a_multiply.get() != stored) {
        b.color_transform.a_multiply = swf::Fixed8::from_bits(stored);
        dops::invalidate_from_parent(d);
    }
    return {};
}
Value get_visible(Activation&, const DisplayObject& d) { return Value::boolean(d.base().has(dops::flag::VISIBLE)); }
Result<void> set_visible(Activation& a, const DisplayObject& d, Value v) {
    // Visibility goes through the numeric rule, so a value that converts to NaN leaves the flag
    // alone instead of counting as true or false.
    auto n = PENNON_TRY(numeric(a, v));
    if (!n) return {};
    // set_visible_by_script needs the update context; without one, the bare flag is all that is
    // written.
    if (auto* ctx = update_of(a)) dops::set_visible_by_script(*ctx, d, *n != 0);
    else d.base_mut().set(dops::flag::VISIBLE, *n != 0);
    return {};
}
Value get_width(Activation&, const DisplayObject& d) { return pos_num(dops::width(d)); }
Value get_height(Activation&, const DisplayObject& d) { return pos_num(dops::height(d)); }
// A text field's _width and _height are its bounds: setting one lays the
// field out again rather than scaling it (components make their labels 0 x 0
// and size them later).
bool set_field_size(Activation& a, const DisplayObject& d, double px, bool width) {
    auto* field = globals::text_field_data(d);
    auto* ctx = update_of(a);
    // False tells set_width and set_height that nothing was done here, and they then scale the
    // object instead. That covers objects that are not text fields as well as calls without an
    // update context.
    if (!field || !ctx) return false;
    globals::TextFieldFonts fonts(*ctx, d);
    if (width) field->set_width(fonts.get(), px);
    else field->set_height(fonts.get(), px);
    // Comes after the new size is in the field, so that whatever reacts to the change finds the
    // new bounds.
    globals::text_field_changed(*ctx, d);
    return true;
}
Result<void> set_width(Activation& a, const DisplayObject& d, Value v) {
    // `n &&` keeps size_accepted from reading an empty optional. A refused size changes nothing
    // and raises no error.
    if (auto n = PENNON_TRY(numeric(a, v)); n && pennon_rules::size_accepted(*n))
        if (!set_field_size(a, d, *n, true)) dops::set_width(d, *n);
    return {};
}
Result<void> set_height(Activation& a, const DisplayObject& d, Value v) {
    if (auto n = PENNON_TRY(numeric(a, v)); n && pennon_rules::size_accepted(*n))
        if (!set_field_size(a, d, *n, false)) dops::set_height(d, *n);
    return {};
}
Value get_rotation(Activation&, const DisplayObject& d) { return pos_num(dops::rotation(d)); }
Result<void> set_rotation(Activation& a, const DisplayObject& d, Value v) {
    auto n = PENNON_TRY(numeric(a, v));
    if (!n) return {};
    dops::set_rotation(d, pennon_rules::rotation_into_range(*n));
    return {};
}

// "/" for levels and objects under an AS3 parent, else the slash path.
Value target_text(Activation& a, const DisplayObject& d) {
    if (!dops::avm1_parent(d)) return Value::string(AvmString::new_ascii_static(a.gc(), "/"));
    return Value::string(AvmString::make(a.gc(), dops::slash_path(d).as_wstr()));
}
Value get_target(Activation& a, const DisplayObject& d) { return target_text(a, d); }
Value get_framesloaded(Activation&, const DisplayObject& d) {
    if (d.kind() != Kind::MovieClip) return Value();
    const int32_t total = pennon_timeline::total_frames(d);
    const int32_t loaded = pennon_timeline::frames_loaded(d);
    // Capped at the same total that _totalframes returns, so a script comparing the two never sees
    // more frames loaded than there are.
    return Value::number(std::min(total, loaded));
}
Value get_name(Activation& a, const DisplayObject& d) {
    if (const auto& n = d.base().name) return Value::string(*n);
    // An object without a name reads as the empty string, not undefined.
    return Value::string(a.common().empty().as_string());
}
Result<void> set_name(Activation& a, const DisplayObject& d, Value v) {
    // From SWF 7 on, assigning the number NaN names the object "0". Older movies pass NaN on to
    // the string conversion, and a string such as "NaN" is untouched in either case.
    if (v.is_number() && std::isnan(v.get_number()) && a.swf_version() >= 7) v = Value::number(0);
    // Converted before anything is written, so a failing conversion leaves the old name in place.
    const AvmString s = PENNON_TRY(v.coerce_to_string(a));
    d.base_write(a.gc()).name = s;
    // Children are looked up by name (see display_get_property), so a rename has to be reported,
    // and only once the new name is stored.
    dops::note_child_renamed();
    return {};
}
Value get_droptarget(Activation& a, const DisplayObject& d) {
    if (d.kind() == Kind::MovieClip)
        if (auto t = pennon_timeline::drop_target(d)) return target_text(a, *t);
    // Reached by clips without a drop target and by objects that are not clips: the empty string
    // from SWF 6 on, undefined before.
    if (a.swf_version() >= 6) return Value::string(a.common().empty().as_string());
    return Value();
}
Value get_url(Activation& a, const DisplayObject& d) {
    if (d.kind() != Kind::MovieClip) return Value::string(a.common().empty().as_string());
    return Value::string(AvmString::new_utf8(a.gc(), d.base().movie->url));
}

uint8_t stage_quality(Activation& a) {
    // Without an update context there is no stage to ask, and High is assumed.
    if (auto* ctx = update_of(a)) return static_cast<uint8_t>(ctx->root.stage_settings.quality);
    return static_cast<uint8_t>(StageQuality::High);
}
Value get_highquality(Activation& a, const DisplayObject&) {
    const auto q = static_cast<StageQuality>(stage_quality(a));
    // High gives 1 and Best 2; all other qualities give 0, including Medium and the 8x8 and 16x16
    // ones.
    return Value::number(q == StageQuality::High ? 1 : q == StageQuality::Best ? 2 : 0);
}
Result<void> set_highquality(Activation& a, const DisplayObject&, Value v) {
    auto n = PENNON_TRY(numeric(a, v));
    if (!n) return {};
    // 2 gives Best, 0 gives Low and everything else High: 1, 1.5 and -3 alike. NaN cannot arrive
    // here, as numeric has already dropped it.
    const StageQuality q = *n > 1.5 ? StageQuality::Best : *n == 0 ? StageQuality::Low : StageQuality::High;
    apply_stage_quality(a, static_cast<uint8_t>(q));
    return {};
}
Value get_focusrect(Activation& a, const DisplayObject& d) {
    const bool global = a.avm1 ? a.avm1->display_state.stage_focus_rect : true;
    // Up to SWF 5 every object answers with the stage-wide setting as 1 or 0. Later movies get it
    // as a boolean, and just from objects directly under the stage; the others answer with their
    // own setting.
    if (a.swf_version() <= 5) return Value::number(global ? 1 : 0);
    const auto parent = d.base().parent;
    if (parent && parent->kind() == Kind::Stage) return Value::boolean(global);
    if (!d.is_interactive()) return Value();
    const auto& ib = *d.as<dops::InteractiveObjectBase>();
    // The object's own setting has three states: null means none was made, which differs from
    // false.
    if (!ib.focus_rect) return Value::null();
    return Value::boolean(*ib.focus_rect);
}
Result<void> set_focusrect(Activation& a, const DisplayObject& d, Value v) {
    const auto parent = d.base().parent;
    // The same split as in get_focusrect: an assignment that would be read back from the
    // stage-wide setting must be stored there.
    if (a.swf_version() <= 5 || (parent && parent->kind() == Kind::Stage)) {
        if (v.is_nullish()) return {};
        bool flag = false;
        // An object is not converted, so none of its script runs, and it stores false.
        if (!v.is_object()) {
            const double n = PENNON_TRY(v.coerce_to_f64(a));
            if (std::isnan(n)) return {};
            flag = n != 0;
        }
        if (a.avm1) a.avm1->display_state.stage_focus_rect = flag;
        return {};
    }
    if (!d.is_interactive()) return {};
    // Left empty for undefined and null, which clears the object's own setting; get_focusrect then
    // reads null.
    std::optional<bool> setting;
    switch (v.kind()) {
        case Value::Kind::Undefined:
        case Value::Kind::Null: break;
        case Value::Kind::Bool: setting = v.get_bool(); break;
        case Value::Kind::Number: setting = !std::isnan(v.get_number()) && v.get_number() != 0; break;
        case Value::Kind::String:
            // Versions up to 5 have returned above. SWF 6 reads the string as a number, so "0" and
            // "true" (NaN) both give false; later versions ask whether it is empty, so "0" gives
            // true.
            if (a.swf_version() == 6) {
                const double n = string_to_f64(v.get_string(), 6);
                setting = !std::isnan(n) && n != 0;
            } else {
                setting = WStr(v.get_string()).len() != 0;
            }
            break;
        default: setting = true; break;
    }
    const_cast<dops::InteractiveObjectBase&>(*d.as<dops::InteractiveObjectBase>()).focus_rect = setting;
    return {};
}
Value get_soundbuftime(Activation& a, const DisplayObject&) {
    return Value::number(a.avm1 ? a.avm1->display_state.sound_buffer_time : 5);
}
Result<void> set_soundbuftime(Activation& a, const DisplayObject&, Value v) {
    // Returns before the warning, so undefined and null leave no log line.
    if (v.is_nullish()) return {};
    PENNON_WARN(kStageObjectTarget, "_soundbuftime is currently ignored by Pennon");
    const double n = PENNON_TRY(v.coerce_to_f64(a));
    if (std::isnan(n)) return {};
    // Casting a double that int32_t cannot hold is undefined in C++, so the range is tested first:
    // 3e9 and the infinities store INT32_MIN, while 2.9 is cut to 2.
    const int32_t stored =
        n >= 2147483648.0 || n < -2147483648.0 || std::isinf(n) ? INT32_MIN : static_cast<int32_t>(n);
    if (a.avm1) a.avm1->display_state.sound_buffer_time = stored;
    return {};
}
Value get_quality(Activation& a, const DisplayObject&) {
    const char* name = "HIGH";
    // The linear variants share a name with the plain ones, so a quality set as "8x8linear" reads
    // back as "8X8". The default takes both 16x16 qualities.
    switch (static_cast<StageQuality>(stage_quality(a))) {
        case StageQuality::Low: name = "LOW"; break;
        case StageQuality::Medium: name = "MEDIUM"; break;
        case StageQuality::High: name = "HIGH"; break;
        case StageQuality::Best: name = "BEST"; break;
        case StageQuality::High8x8:
        case StageQuality::High8x8Linear: name = "8X8"; break;
        default: name = "16X16"; break;
    }
    return Value::string(AvmString::new_ascii_static(a.gc(), name));
}
Result<void> set_quality(Activation& a, const DisplayObject&, Value v) {
    const AvmString s = PENNON_TRY(v.coerce_to_string(a));
    struct Named {
        const char* name;
        StageQuality q;
    };
    static constexpr Named kQualities[] = {
        {"low", StageQuality::Low},         {"medium", StageQuality::Medium},
        {"high", StageQuality::High},       {"best", StageQuality::Best},
        {"8x8", StageQuality::High8x8},     {"8x8linear", StageQuality::High8x8Linear},
        {"16x16", StageQuality::High16x16}, {"16x16linear", StageQuality::High16x16Linear}};
    for (const auto& [name, q] : kQualities)
        if (same_folded(s, name)) {
            apply_stage_quality(a, static_cast<uint8_t>(q));
            return {};
        }
    // An unknown name is no error and leaves the quality as it was.
    return {};
}
Value mouse_axis(Activation& a, const DisplayObject& d, bool want_x) {
    auto* ctx = update_of(a);
    if (!ctx) return Value::number(0);
    const auto handle = ctx->player_handle();
    pennon_core::TwipsPoint m{};
    // With no player the position stays at the stage's origin, which is still converted below, so
    // the result need not be 0.
    if (handle && handle->player) m = handle->player->input_intake().mouse_position;
    // Both axes are converted though one is returned: on a rotated clip, each local coordinate
    // depends on both stage coordinates.
    const auto local =
        dops::local_mouse_position(d, pennon_render::Matrix::identity(), {swf::Twips{m.x}, swf::Twips{m.y}});
    return pos_num((want_x ? local.x : local.y).to_pixels());
}
Value get_xmouse(Activation& a, const DisplayObject& d) { return mouse_axis(a, d, true); }
Value get_ymouse(Activation& a, const DisplayObject& d) { return mouse_axis(a, d, false); }

}  // namespace

DisplayPropertyTable::DisplayPropertyTable() {
    // Must stay in the order of kNames, since a name's index there picks the entry here. Swapping
    // two rows would make one property answer for another.
    entries_ = {{{get_x, set_x},
                 {get_y, set_y},
                 {get_xscale, set_xscale},
                 {get_yscale, set_yscale},
                 {get_currentframe, nullptr},
                 {get_totalframes, nullptr},
                 {get_alpha, set_alpha},
                 {get_visible, set_visible},
                 {get_width, set_width},
                 {get_height, set_height},
                 {get_rotation, set_rotation},
                 {get_target, nullptr},
                 {get_framesloaded, nullptr},
                 {get_name, set_name},
                 {get_droptarget, nullptr},
                 {get_url, nullptr},
                 {get_highquality, set_highquality},
                 {get_focusrect, set_focusrect},
                 {get_soundbuftime, set_soundbuftime},
                 {get_quality, set_quality},
                 {get_xmouse, nullptr},
                 {get_ymouse, nullptr}}};
    // Must precede the loop: slots_ starts as zeros, and 0 is the index of "_x". 0xFF can mark an
    // empty slot because indexes end at 21.
    slots_.fill(0xFF);
    for (uint8_t i = 0; i < kCount; ++i) {
        const auto name = pennon_wstr::WString::from_utf8(kNames[i]);
        // `& 63` wraps around the 64 slots. A taken slot moves the name on to the next one; 22
        // names leave 42 slots free, so the search for a place ends.
        uint32_t s = fold_hash(name.as_wstr()) & 63;
        while (slots_[s] != 0xFF) s = (s + 1) & 63;
        slots_[s] = i;
    }
}

std::optional<size_t> DisplayPropertyTable::index_of(WStr name) const noexcept {
    // The shortest name, "_x", has 2 characters and the longest, such as "_currentframe", 13. Most
    // ordinary member names are turned away here without hashing, and the length test keeps at(0)
    // within the string.
    if (name.len() < 2 || name.len() > 13 || name.at(0) != u'_') return std::nullopt;
    // Walks the slots in the order the constructor filled them. The hash only chooses the start
    // and same_folded decides; an empty slot proves the name absent, and free slots guarantee that
    // the loop ends.
    for (uint32_t s = fold_hash(name) & 63;; s = (s + 1) & 63) {
        const uint8_t i = slots_[s];
        if (i == 0xFF) return std::nullopt;
        if (same_folded(name, kNames[i])) return i;
    }
}

std::optional<Value> display_get_property(Activation& a, const DisplayObject& d, WStr name) {
    const bool underscore = name.len() > 0 && name.at(0) == u'_';
    if (underscore)
        if (auto v = resolve_path_property(a, d, name)) return v;
    if (d.kind() == Kind::MovieClip || d.kind() == Kind::Avm1Button) {
        // Children come before the table, so a child named "_alpha" hides the property of that
        // name when it is read.
        if (auto child = dops::child_by_name(d, name, a.swf_version() >= 7)) {
            if (auto o = script_object_of(*child)) return Value::object(*o);
            // A child without a script object answers with its container's object, so the name
            // still counts as found.
            return object_or_undef(d);
        }
    }
    if (underscore && a.avm1)
        if (const DisplayProperty* p = a.avm1->display_properties.by_name(name)) return p->get(a, d);
    // Nothing found, which callers must keep apart from a found property whose value is undefined,
    // such as _currentframe on a text field.
    return std::nullopt;
}

Result<Value> action_property_coerce(Activation& a, size_t index, Value v) {
    // "_x" to "_rotation" and "_framesloaded". What does not become a number comes back
    // unconverted: "12" gives 12, but "abc" stays "abc" if its conversion is NaN.
    if (index <= 10 || index == 12) {
        if (v.is_nullish()) return v;
        const double n = PENNON_TRY(v.coerce_to_f64(a));
        if (std::isnan(n)) return v;
        return pos_num(n);
    }
    if (index == 13 || index == 19) return Value::string(PENNON_TRY(v.coerce_to_string(a)));
    // "_highquality", "_soundbuftime" and the two mouse positions. Unlike the first group,
    // undefined and null are converted too, and NaN is returned as a number.
    if (index == 16 || index == 18 || index == 20 || index == 21) {
        const double n = PENNON_TRY(v.coerce_to_f64(a));
        return Value::number(n == 0 ? 0.0 : n);
    }
    // "_target", "_droptarget", "_url" and "_focusrect" pass through as given, as does an index
    // past the table.
    return v;
}

}  // namespace pennon_core::avm1
