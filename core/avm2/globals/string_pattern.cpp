// String's pattern methods: match, replace, search and split, with a RegExp
// or a plain string. Positions are UTF-16 units; pieces share the text's
// buffer. Global loops count towards the script time limit.

#include <string>
#include <vector>

#include "core/avm2/array_object.hpp"
#include "core/avm2/builtin_bindings.hpp"
#include "core/avm2/class_registry.hpp"
#include "core/avm2/coerce.hpp"
#include "core/avm2/globals/reg_exp.hpp"
#include "core/avm2/globals/string.hpp"
#include "core/avm2/native_tables.hpp"
#include "core/avm2/run/machine.hpp"
#include "core/avm2/run/native_args.hpp"
#include "core/avm2/run/object_calls.hpp"

namespace pennon_core::avm2::globals {

namespace {

// The conversion can run script and fail, so the natives here do it before they look at the
// pattern.
Result<AvmString> receiver_text(Context& cx, Value self) {
    if (self.is_string()) return self.as_string();
    return to_string_full(machine(cx), self);
}

// match and search take an instance of RegExp as it is, and make one from
// the text of anything else.
Result<Value> as_reg_exp(Context& cx, Value pattern) {
    // The type test looks at the class, so instances of subclasses pass as well. Anything else is
    // converted to text and passed as the only argument, so the new expression gets no flags.
    const ClassObject re_class = cx.system_classes.get(SystemClass::RegExp);
    if (re_class && value_is_of_type(pattern, re_class->i_class)) return pattern;
    auto s = PENNON_TRY(to_string_full(machine(cx), pattern));
    const Value one[] = {Value::string(s)};
    return construct_value(machine(cx), Value::object(as_object(re_class)), one);
}

// Builds a string from pieces, failing past the longest string.
struct Builder {
    // Holds the text so far; callers move it out once they have seen that too_long is false.
    WString out;
    // Once set it stays set and later pieces are ignored, so callers can add several pieces and
    // test once.
    bool too_long = false;

    void add(WStr s) {
        if (too_long) return;
        // The sum is made in 64 bits so that it cannot wrap before the comparison.
        if (static_cast<uint64_t>(out.len()) + s.len() > WStr::MAX_LEN) {
            too_long = true;
            return;
        }
        out.push_str(s);
    }
    void add_unit(uint16_t u) {
        if (too_long) return;
        if (out.len() + 1ull > WStr::MAX_LEN) {
            too_long = true;
            return;
        }
        out.push(u);
    }
};

// Raised when a Builder has passed the longest string.
Error out_of_memory() { return Error::make(ErrorClass::Error, 1000, {}); }

// The two halves of a UTF-16 surrogate pair: a high unit followed by a low one makes one
// character.
bool is_high(uint16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool is_low(uint16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// The template's expansion for one match.
void expand(Builder& b, WStr tmpl, WStr text, const RegExpMatch& m) {
    const uint32_t n = static_cast<uint32_t>(m.groups.size());
    // k counts from 1, so callers must keep it within 1 to n. A group that took no part adds
    // nothing.
    const auto group = [&](uint32_t k) {
        if (const auto& g = m.groups[k - 1]) b.add(text.slice(g->first, g->second));
    };
    uint32_t i = 0;
    const uint32_t len = tmpl.len();
    // One character: a surrogate pair is read whole; an unpaired one is
    // reported as such.
    const auto lone = [&](uint32_t at) {
        const uint16_t u = tmpl.at(at);
        if (is_high(u)) return !(at + 1 < len && is_low(tmpl.at(at + 1)));
        return is_low(u);
    };
    const auto width = [&](uint32_t at) { return is_high(tmpl.at(at)) ? 2u : 1u; };
    while (i < len) {
        // An unpaired surrogate ends the expansion, and what was added before it stays.
        if (lone(i)) return;
        const uint16_t c = tmpl.at(i);
        if (c != '$') {
            const uint32_t w = width(i);
            b.add(tmpl.slice(i, i + w));
            i += w;
            continue;
        }
        // A dollar sign at the very end has nothing to select and is written as itself.
        if (i + 1 >= len) {
            b.add_unit('$');
            return;
        }
        // Writes the dollar sign and steps over the unpaired surrogate without adding it.
        if (lone(i + 1)) {
            b.add_unit('$');
            i += 2;
            continue;
        }
        const uint16_t d = tmpl.at(i + 1);
        if (d == '$') {
            b.add_unit('$');
            i += 2;
        } else if (d == '&') {
            // For text "abcd" and match "bc", this code gives "bc", the backquote gives "a" and
            // the apostrophe gives "d".
            b.add(text.slice(m.start(), m.end()));
            i += 2;
        } else if (d == '`') {
            b.add(text.slice(0, m.start()));
            i += 2;
        } else if (d == '\'') {
            b.add(text.slice(m.end(), text.len()));
            i += 2;
        } else if (d >= '0' && d <= '9' && static_cast<uint32_t>(d - '0') <= n) {
            const uint32_t dv = d - '0';
            i += 2;
            if (i < len && tmpl.at(i) >= '0' && tmpl.at(i) <= '9') {
                // Two digits are taken together only if such a group exists. "$12" means group 12
                // when there are twelve; with three groups it is group 1 followed by a plain "2".
                const uint32_t two = dv * 10 + (tmpl.at(i) - '0');
                if (two >= 1 && two <= n) {
                    const uint16_t e = tmpl.at(i);
                    ++i;
                    group(two);
                    if (dv == 0) b.add_unit(e);
                    continue;
                }
            }
            if (dv == 0) {
                b.add_unit('$');
                b.add_unit('0');
                continue;
            }
            group(dv);
        } else {
            // An unknown code keeps its dollar sign. The width keeps a surrogate pair after it in
            // one piece.
            const uint32_t w = width(i + 1);
            b.add_unit('$');
            b.add(tmpl.slice(i + 1, i + 1 + w));
            i += 1 + w;
        }
    }
}

// A global expression gives an array of all matched texts, empty if there are none. Any other
// gives the first match in the form exec uses, or null.
Result<Value> match(Context& cx, Value self, std::span<const Value> args) {
    auto text = PENNON_TRY(receiver_text(cx, self));
    auto pattern = PENNON_TRY(as_reg_exp(cx, arg(args, 0)));
    RegExp* re = reg_exp_of(cx, pattern);
    if (!re) return Value::null();
    Avm2& m = machine(cx);
    const uint64_t saved = re->last_index;
    // Matching starts from the beginning, whatever position the object held.
    re->last_index = 0;
    if (re->global()) {
        std::vector<Value> found;
        uint64_t previous = 0;
        for (;;) {
            // A long text with many matches can keep this loop busy, so each round checks the time
            // limit and may end with its error.
            PENNON_TRY_VOID(m.time_check());
            re = reg_exp_of(cx, pattern);
            const auto hit = re->find_utf16_match(text, re->last_index);
            if (!hit) break;
            re->last_index = hit->end();
            // A hit that ends where the last one ended makes no progress and would repeat forever.
            // On "aab", a* first takes "aa" up to 2, then matches nothing at 2, so the result is
            // just "aa".
            if (re->last_index == previous) break;
            found.push_back(Value::string(cx.strings.substring(text, hit->start(), hit->end())));
            previous = re->last_index;
        }
        re = reg_exp_of(cx, pattern);
        re->last_index = saved == 0 ? 1 : 0;
        return Value::object(new_array(m, std::move(found)));
    }
    const auto hit = re->find_utf16_match(text, 0);
    // The search itself began at 0, and the object's own position is put back whether or not there
    // was a hit.
    re->last_index = saved;
    if (!hit) return Value::null();
    return match_array(m, text, *hit);
}

// Finds the first match from the start of the text even for a global expression, and gives its
// index or -1. The object's last_index is the same afterwards as before.
Result<Value> search(Context& cx, Value self, std::span<const Value> args) {
    auto text = PENNON_TRY(receiver_text(cx, self));
    auto pattern = PENNON_TRY(as_reg_exp(cx, arg(args, 0)));
    RegExp* re = reg_exp_of(cx, pattern);
    if (!re) return Value::undefined();
    const uint64_t saved = re->last_index;
    re->last_index = 0;
    const auto hit = re->find_utf16_match(text, 0);
    re->last_index = saved;
    return Value::integer(hit ? static_cast<int32_t>(hit->start()) : -1);
}

// Decides in replace whether the replacement is called for each match or converted to text.
bool is_function(Value v) { return v.is_object() && v.as_object().kind == ObjectKind::FunctionObject; }

// Has two routes. A pattern that is not a RegExp is converted to text and only its first
// occurrence is replaced. A RegExp goes through the match loop, which replaces one match or, if
// global, all of them. Without a match the text comes back as it was.
Result<Value> replace(Context& cx, Value self, std::span<const Value> args) {
    auto text = PENNON_TRY(receiver_text(cx, self));
    Avm2& m = machine(cx);
    const Value pattern = arg(args, 0), repl = arg(args, 1);
    const WStr t = text.as_wstr();
    const bool call = is_function(repl);
    if (!reg_exp_of(cx, pattern)) {
        auto needle = PENNON_TRY(to_string_full(m, pattern));
        const auto at = find_from(t, needle.as_wstr(), 0);
        if (!at) return Value::string(text);
        AvmString with;
        if (call) {
            // The function gets the matched text, its index and the whole text, and its result is
            // converted to text.
            const Value fargs[] = {Value::string(needle), Value::integer(static_cast<int32_t>(*at)),
                                   Value::string(text)};
            auto r = PENNON_TRY(call_value(m, repl, Value::null(), fargs));
            auto s = PENNON_TRY(to_string_full(m, r));
            with = s;
        } else {
            auto s = PENNON_TRY(to_string_full(m, repl));
            with = s;
        }
        Builder b;
        b.add(t.slice(0, *at));
        // The replacement goes in literally on this route: "$&" is not expanded, since expand is
        // called only for RegExp patterns.
        b.add(with.as_wstr());
        b.add(t.slice(*at + needle.len(), t.len()));
        if (b.too_long) return fail(out_of_memory());
        return Value::string(AvmString::make(cx.mc(), std::move(b.out)));
    }
    std::optional<AvmString> tmpl;
    // The template is converted once, before any matching, so it is converted even if nothing
    // matches.
    if (!call) {
        auto s = PENNON_TRY(to_string_full(m, repl));
        tmpl = s;
    }
    // Taken only after the conversion above, which can run script.
    RegExp* re = reg_exp_of(cx, pattern);
    // Read once, so a replacement function cannot change the mode halfway through.
    const bool global = re->global();
    auto hit = re->find_utf16_match(text, 0);
    if (!hit) return Value::string(text);
    // At the top of each round the builder holds the finished result for the text before last, and
    // last is where the next unmatched stretch begins.
    Builder b;
    uint32_t last = 0;
    while (hit) {
        PENNON_TRY_VOID(m.time_check());
        b.add(t.slice(last, hit->start()));
        if (call) {
            std::vector<Value> fargs;
            fargs.push_back(Value::string(cx.strings.substring(text, hit->start(), hit->end())));
            // A group that took no part is passed as the empty string, not as undefined as in the
            // match array.
            for (const auto& g : hit->groups)
                fargs.push_back(
                    Value::string(g ? cx.strings.substring(text, g->first, g->second) : cx.strings.common().empty()));
            fargs.push_back(Value::integer(static_cast<int32_t>(hit->start())));
            fargs.push_back(Value::string(text));
            auto r = PENNON_TRY(call_value(m, repl, Value::null(), fargs));
            auto s = PENNON_TRY(to_string_full(m, r));
            b.add(s.as_wstr());
        } else {
            expand(b, tmpl->as_wstr(), t, *hit);
        }
        if (b.too_long) return fail(out_of_memory());
        last = hit->end();
        // After an empty match one unit is copied and skipped, or the same spot would match again
        // without end. Replacing x* globally in "ab" with "-" gives "-a-b-".
        if (hit->start() == hit->end()) {
            if (last == t.len()) break;
            b.add_unit(t.at(last));
            ++last;
        }
        if (!global) break;
        // The replacement function may have run script, so the matcher is fetched again rather
        // than kept across rounds.
        hit = reg_exp_of(cx, pattern)->find_utf16_match(text, last);
    }
    b.add(t.slice(last, t.len()));
    if (b.too_long) return fail(out_of_memory());
    return Value::string(AvmString::make(cx.mc(), std::move(b.out)));
}

// The kind of delimiter picks the way: a RegExp, undefined, an empty string or any other text. The
// limit caps the number of entries in the array, captured groups included.
Result<Value> split(Context& cx, Value self, std::span<const Value> args) {
    auto text = PENNON_TRY(receiver_text(cx, self));
    Avm2& m = machine(cx);
    const Value delim = arg(args, 0), limit_arg = arg(args, 1);
    uint64_t limit = 0xFFFF'FFFFu;
    if (!limit_arg.is_undefined()) {
        auto l = PENNON_TRY(to_number_full(m, limit_arg));
        limit = f64_to_u32(l);
    }
    std::vector<Value> parts;
    // A limit of 0 answers before the delimiter is looked at or converted.
    if (limit == 0) return Value::object(new_array(m, std::move(parts)));
    const WStr t = text.as_wstr();
    const auto piece = [&](uint32_t a, uint32_t b) { return Value::string(cx.strings.substring(text, a, b)); };
    if (RegExp* re = reg_exp_of(cx, delim)) {
        if (re->source().is_empty()) {
            // By code point; an unpaired surrogate ends the list.
            for (uint32_t i = 0; i < t.len() && parts.size() < limit;) {
                const uint16_t u = t.at(i);
                uint32_t w = 1;
                // A full surrogate pair stays together as one entry.
                if (is_high(u) && i + 1 < t.len() && is_low(t.at(i + 1))) {
                    w = 2;
                } else if (is_high(u) || is_low(u)) {
                    break;
                }
                parts.push_back(Value::string(AvmString::make(cx.mc(), t.slice(i, i + w))));
                i += w;
            }
            return Value::object(new_array(m, std::move(parts)));
        }
        uint32_t pos = 0;
        for (;;) {
            PENNON_TRY_VOID(m.time_check());
            const auto hit = reg_exp_of(cx, delim)->find_utf16_match(text, pos);
            // An empty match at pos would not move forward, so it ends the loop and the rest of
            // the text becomes the last piece.
            if (!hit || hit->end() == pos) break;
            parts.push_back(piece(pos, hit->start()));
            if (parts.size() >= limit) break;
            bool full = false;
            for (const auto& g : hit->groups) {
                // Groups that took no part are left out, so they leave no gap in the array.
                if (!g) continue;
                parts.push_back(piece(g->first, g->second));
                if (parts.size() >= limit) {
                    full = true;
                    break;
                }
            }
            // The limit was reached among the groups; this leaves the outer loop, which the inner
            // break could not.
            if (full) break;
            pos = hit->end();
        }
        // The tail is added only if there is room. Splitting "a1b2" by a captured digit gives "a",
        // "1", "b", "2" and an empty tail; with limit 3 it gives just "a", "1", "b".
        if (parts.size() < limit) parts.push_back(piece(pos, t.len()));
        return Value::object(new_array(m, std::move(parts)));
    }
    // Without a delimiter the whole text is the single entry; null does not come here but is
    // converted to text below.
    if (delim.is_undefined()) {
        parts.push_back(Value::string(text));
        return Value::object(new_array(m, std::move(parts)));
    }
    auto d = PENNON_TRY(to_string_full(m, delim));
    const WStr ds = d.as_wstr();
    // Splits by single units, so a surrogate pair becomes two entries, unlike with an empty
    // RegExp. An empty text still gives one empty entry.
    if (ds.is_empty()) {
        if (t.is_empty()) {
            parts.push_back(Value::string(cx.strings.common().empty()));
        } else {
            for (uint32_t i = 0; i < t.len() && parts.size() < limit; ++i)
                parts.push_back(Value::string(cx.strings.make_char(t.at(i))));
        }
        return Value::object(new_array(m, std::move(parts)));
    }
    // The delimiter is not empty here, so each round moves at forward. "a,b," split by "," gives
    // "a", "b" and an empty last entry; with limit 2 the loop stops after "b" and the rest is
    // dropped.
    uint32_t at = 0;
    while (parts.size() < limit) {
        const auto next = find_from(t, ds, at);
        if (!next) {
            parts.push_back(piece(at, t.len()));
            break;
        }
        parts.push_back(piece(at, *next));
        at = *next + ds.len();
    }
    return Value::object(new_array(m, std::move(parts)));
}

}  // namespace
}  // namespace pennon_core::avm2::globals

// The natives this file implements, declared in builtin_bindings.hpp.
namespace pennon_core::avm2::natives {
using namespace globals;
const NativeMethod String::AS3_match = &pennon_core::avm2::globals::match;
const NativeMethod String::AS3_replace = &pennon_core::avm2::globals::replace;
const NativeMethod String::AS3_search = &pennon_core::avm2::globals::search;
const NativeMethod String::AS3_split = &pennon_core::avm2::globals::split;
}  // namespace pennon_core::avm2::natives
