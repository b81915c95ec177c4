// flash.external.ExternalInterface: calls to the host's provider and
// callbacks it may call, and the text helpers of the library movie's XML
// encoding of values.
#include <span>
#include <string>
#include <utility>

#include "core/avm1/display_access.hpp"
#include "core/avm1/external_values.hpp"
#include "core/avm1/globals/class_bindings.hpp"
#include "core/avm1/globals/common.hpp"
#include "core/avm1/globals/text_argument.hpp"
#include "core/avm1/object_data.hpp"
#include "core/avm1/script_values.hpp"
#include "core/player/gc_root.hpp"
#include "core/player/update_context.hpp"

namespace pennon_core::avm1::globals::external_interface {

namespace {

using pennon_wstr::WStr;
using pennon_wstr::WString;

// Each (from, to) pair replaced over the whole text, one pair after another.
using Pair = std::pair<const char*, const char*>;

// Each pair gets a full pass over the result of the pair before it, so the order of the pairs can
// change the outcome. No from text may be empty: it would match everywhere without moving i, and
// the loop would not end.
WString ei_replace_all(WStr text, std::span<const Pair> pairs) {
    WString cur = WString::from_wstr(text);
    for (const auto& [from_c, to_c] : pairs) {
        const WString from = WString::from_utf8(from_c);
        const WString to = WString::from_utf8(to_c);
        WString next;
        const WStr s = cur.as_wstr();
        uint32_t i = 0;
        while (i < s.len()) {
            // The length test comes first, so the comparison never reads past the end of the text.
            bool match = i + from.len() <= s.len();
            for (uint32_t j = 0; match && j < from.len(); ++j) match = s.at(i + j) == from.at(j);
            if (match) {
                // The replacement goes to next and is not searched again in this pass, so a
                // replacement that contains its own from text does no harm.
                next.push_str(to.as_wstr());
                i += from.len();
            } else {
                next.push(s.at(i++));
            }
        }
        // s is a view of cur, so cur may be replaced only after the loop has finished with s.
        cur = std::move(next);
    }
    return cur;
}

bool available(UpdateContext* ctx) { return ctx && ctx->root.external_interface.available(); }

Result<Value> ei_available(Activation& a, Object, std::span<const Value>) {
    return Value::boolean(available(update_of(a)));
}

// Takes the name, the object to use as this, and the function. Too few arguments, no provider or a
// third argument that is not an object gives false. The name is converted before the function is
// checked, so a failing conversion is passed on in either case.
Result<Value> ei_add_callback(Activation& a, Object, std::span<const Value> args) {
    auto* ctx = update_of(a);
    if (args.size() < 3 || !available(ctx)) return Value::boolean(false);
    const AvmString name = PENNON_TRY(args[0].coerce_to_string(a));
    if (!args[2].is_object()) return Value::boolean(false);
    ctx->root.external_interface.add_callback(
        text_utf8(name.as_wstr()), pennon_core::Avm1Callback{to_script(args[1]), args[2].get_object().ptr().erase()});
    return Value::boolean(true);
}

Result<Value> ei_call(Activation& a, Object, std::span<const Value> args) {
    auto* ctx = update_of(a);
    // Without a provider the answer is null, and neither the name nor the arguments are converted.
    if (!available(ctx)) return Value::null();
    const AvmString name = PENNON_TRY(arg(args, 0).coerce_to_string(a));
    std::vector<pennon_core::external::Value> values;
    // The arguments after the name are converted in order, and the first failure leaves before the
    // host is called.
    for (size_t i = 1; i < args.size(); ++i) values.push_back(PENNON_TRY(pennon_core::external::from_avm1(a, args[i])));
    const auto provider = ctx->root.external_interface.provider;
    const auto answer = provider->call_method(*ctx, text_utf8(name.as_wstr()), values);
    return pennon_core::external::into_avm1(answer, a);
}

// The text helpers: the first argument with each pair replaced in turn; an
// empty result is null.
template <const auto& P>
Result<Value> ei_replace(Activation& a, Object, std::span<const Value> args) {
    if (args.empty()) return Value::null();
    const AvmString text = PENNON_TRY(args[0].coerce_to_string(a));
    WString out = ei_replace_all(text.as_wstr(), P);
    if (out.is_empty()) return Value::null();
    return Value::string(AvmString::make(a.gc(), std::move(out)));
}

// The ampersand must come first: it would otherwise escape the ampersands the other pairs put in,
// and "<" would end as "&amp;lt;".
constexpr Pair escape_xml[] = {{"&", "&amp;"}, {"\"", "&quot;"}, {"'", "&apos;"}, {"<", "&lt;"}, {">", "&gt;"}};
// The reverse order of escape_xml, with the ampersand last, so "&amp;lt;" becomes "&lt;" and is
// not decoded a second time to "<".
constexpr Pair unescape_xml[] = {{"&gt;", ">"}, {"&lt;", "<"}, {"&apos;", "'"}, {"&quot;", "\""}, {"&amp;", "&"}};
// The order is free here, since no replacement contains a character that a later pair looks for.
constexpr Pair js_quote[] = {{"\"", "\\\""}, {"\n", "\\n"}, {"\r", "\\r"}};

template <Text Name>
Result<Value> ei_stub(Activation& a, Object, std::span<const Value>) {
    // Reports the member by class and name through stub_method; the arguments are not looked at
    // and the result is undefined.
    stub_method(a, "flash.external.ExternalInterface", Name.s);
    return Value();
}

constexpr uint16_t kFixed = attr::DONT_ENUM | attr::DONT_DELETE | attr::READ_ONLY;
constexpr uint16_t kFixed8 = kFixed | attr::VERSION_8;

// Only call lacks the version 8 flag. available is a getter, so each read asks the provider's
// state again.
constexpr Member kStatics[] = {
    getter("available", ei_available, kFixed8),
    method_with_prototype("addCallback", ei_add_callback, kFixed8),
    method_with_prototype("call", ei_call, kFixed),
    method("_escapeXML", ei_replace<escape_xml>, kFixed8),
    method("_unescapeXML", ei_replace<unescape_xml>, kFixed8),
    method("_jsQuoteString", ei_replace<js_quote>, kFixed8),
    method("_initJS", ei_stub<"_initJS">, kFixed8),
    method("_objectID", ei_stub<"_objectID">, kFixed8),
    method("_addCallback", ei_stub<"_addCallback">, kFixed8),
    method("_evalJS", ei_stub<"_evalJS">, kFixed8),
    method("_callOut", ei_stub<"_callOut">, kFixed8),
    method("_useSetReturnValueHack", ei_stub<"_useSetReturnValueHack">, kFixed8),
};

}  // namespace

// Only statics are given: the class has no constructor, call or prototype table of its own.
constexpr ClassBinding binding{.name = "ExternalInterface", .statics = kStatics};

}  // namespace pennon_core::avm1::globals::external_interface
