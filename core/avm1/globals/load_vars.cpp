// LoadVars: variables as ordinary properties, loaded and sent as form text
// through the form-loading future; and the loading properties and load start
// that XML shares.
#include <string>
#include <utility>
#include <vector>

#include "core/avm1/display_access.hpp"
#include "core/avm1/globals/class_bindings.hpp"
#include "core/avm1/globals/common.hpp"
#include "core/avm1/globals/data_loads.hpp"
#include "core/avm1/globals/global.hpp"
#include "core/avm1/globals/load_vars.hpp"
#include "core/avm1/object_data.hpp"
#include "core/loading/data_load.hpp"
#include "core/loading/loaded_text.hpp"
#include "core/player/update_context.hpp"
#include "wstr/ops.hpp"

namespace pennon_core::avm1::globals {

namespace data_loads {

// Puts a loader back to "nothing loaded yet": 0 bytes, an unknown total and loaded false. Used by
// load and sendAndLoad right after the request is started.
Result<void> reset_load_state(Activation& a, Object loader) {
    auto& mc = a.gc();
    const std::pair<const char*, Value> props[] = {
        {"_bytesLoaded", Value::number(0)}, {"_bytesTotal", Value()}, {"loaded", Value::boolean(false)}};
    for (const auto& [n, v] : props) {
        const AvmString key = AvmString::new_ascii_static(mc, n);
        if (loader.has_property(a, key.as_wstr())) {
            // An existing property goes through the ordinary set, which can fail; the error ends
            // the reset with the earlier properties already changed.
            PENNON_TRY_VOID(loader.set(key, v, a));
        } else {
            // A property made here is hidden from for..in and cannot be deleted, so it does not
            // show up among the loaded variables when scripts list them.
            loader.define_value(mc, key, v, attr::DONT_ENUM | attr::DONT_DELETE);
        }
    }
    return {};
}

// Only queues the load; the result arrives later through the future. False means that there was no
// update context and nothing was started.
bool start_form_load(Activation& a, Object target, pennon_core::Request request) {
    auto* ctx = update_of(a);
    if (!ctx) return false;
    ctx->navigator.spawn_future(
        pennon_loading::load_form_into_load_vars(*ctx, target.ptr().erase(), std::move(request)));
    return true;
}

}  // namespace data_loads

namespace load_vars {

namespace {

bool lv_unreserved(uint8_t c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '*' || c == '-' ||
           c == '.' || c == '_';
}

// Form encoding, which differs from escape_internal: a space becomes '+' and the characters * - .
// _ stay, so "a b&c" gives "a+b%26c". The text is taken as bytes, so a character of several UTF-8
// bytes gives several escapes.
void lv_serialize_part(std::string& out, std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    for (char ch : text) {
        // Made unsigned so that c >> 4 stays within kHex for bytes from 0x80 up.
        const auto c = static_cast<uint8_t>(ch);
        if (lv_unreserved(c)) out.push_back(ch);
        else if (c == ' ') out.push_back('+');
        else {
            out.push_back('%');
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 15]);
        }
    }
}

AvmString key(Activation& a, const char* n) { return AvmString::new_ascii_static(a.gc(), n); }

Result<Value> lv_load(Activation& a, Object this_obj, std::span<const Value> args) {
    if (args.empty()) return Value::boolean(false);
    const AvmString url = PENNON_TRY(args[0].coerce_to_string(a));
    // A plain GET of the address: the object's own variables are not sent, unlike with send and
    // sendAndLoad.
    data_loads::start_form_load(a, this_obj, pennon_core::Request::get(text_utf8(url.as_wstr())));
    PENNON_TRY_VOID(data_loads::reset_load_state(a, this_obj));
    return Value::boolean(true);
}

Result<Value> lv_send(Activation& a, Object this_obj, std::span<const Value> args) {
    if (args.empty()) return Value::boolean(false);
    const AvmString url = PENNON_TRY(args[0].coerce_to_string(a));
    const AvmString window = args.size() > 1 ? PENNON_TRY(args[1].coerce_to_string(a)) : key(a, "");
    // A missing method is converted from undefined, whose text is not "get", so method_from_text
    // makes it a POST.
    const AvmString method = PENNON_TRY(arg(args, 2).coerce_to_string(a));
    pennon_core::NavigationForm form{method_from_text(method.as_wstr()), form_of(a, this_obj)};
    if (auto* ctx = update_of(a))
        ctx->navigator.navigate_to_url(text_utf8(url.as_wstr()), text_utf8(window.as_wstr()), form);
    return Value::boolean(true);
}

// The variables come from this object and the answer goes to the object in the second argument.
// The address is converted before that argument is checked, so its conversion runs even when the
// call returns false.
Result<Value> lv_send_and_load(Activation& a, Object this_obj, std::span<const Value> args) {
    const AvmString url = PENNON_TRY(arg(args, 0).coerce_to_string(a));
    if (args.size() < 2 || !args[1].is_object()) return Value::boolean(false);
    const AvmString method = PENNON_TRY(arg(args, 2).coerce_to_string(a));
    const Object target = args[1].get_object();
    // The form is gathered before the reset below, so when the target is this object the request
    // carries the values from before the reset.
    pennon_core::Request request =
        object_into_request(text_utf8(url.as_wstr()), form_of(a, this_obj), method_from_text(method.as_wstr()));
    data_loads::start_form_load(a, target, std::move(request));
    PENNON_TRY_VOID(data_loads::reset_load_state(a, target));
    return Value::boolean(true);
}

// Sets ordinary properties, with strings as values, and leaves others on the object in place. A
// set that fails ends the call with the earlier variables already stored.
Result<Value> lv_decode(Activation& a, Object this_obj, std::span<const Value> args) {
    auto& mc = a.gc();
    if (args.empty()) return Value::boolean(false);
    const AvmString text = PENNON_TRY(args[0].coerce_to_string(a));
    for (auto& [n, v] : pennon_loading::parse_form(text_utf8(text.as_wstr()), a.context().use_codepage))
        PENNON_TRY_VOID(this_obj.set(AvmString::new_utf8(mc, n), Value::string(AvmString::new_utf8(mc, v)), a));
    return Value();
}

// getBytesLoaded and getBytesTotal: the own property of that figure.
template <const char* Property>
Result<Value> lv_figure(Activation& a, Object this_obj, std::span<const Value>) {
    const auto v = PENNON_TRY(this_obj.get_opt(key(a, Property), a, false));
    return v.value_or(Value());
}

// Named arrays, because a string literal cannot be a template argument for lv_figure.
constexpr char kBytesLoaded[] = "_bytesLoaded";
constexpr char kBytesTotal[] = "_bytesTotal";

Result<Value> lv_to_string(Activation& a, Object this_obj, std::span<const Value>) {
    const std::string q = PENNON_TRY(query_string(a, this_obj));
    return Value::string(AvmString::new_utf8(a.gc(), q));
}

// The default handler does nothing; it gives lv_on_data something to call when a script has put no
// onLoad of its own.
Result<Value> lv_on_load(Activation&, Object, std::span<const Value>) { return Value(); }

// Takes the loaded text, with undefined or null meaning that the load failed. decode and onLoad
// are called by name, so a script's replacements for them are used.
Result<Value> lv_on_data(Activation& a, Object this_obj, std::span<const Value> args) {
    const Value source = arg(args, 0);
    const bool ok = !source.is_nullish();
    if (ok) {
        PENNON_TRY(this_obj.call_method(key(a, "decode"), std::span<const Value>(&source, 1), a, CallReason::Special));
        // Set before onLoad runs so that the handler already sees loaded as true. After a failed
        // load it is not touched, but onLoad is still called, with false.
        PENNON_TRY_VOID(this_obj.set(key(a, "loaded"), Value::boolean(true), a));
    }
    const Value flag = Value::boolean(ok);
    PENNON_TRY(this_obj.call_method(key(a, "onLoad"), std::span<const Value>(&flag, 1), a, CallReason::Special));
    return Value();
}

Result<Value> lv_add_request_header(Activation& a, Object, std::span<const Value>) {
    stub_method(a, "LoadVars", "addRequestHeader");
    return Value();
}

}  // namespace

// Setting bit 0x20 folds upper to lower case, so "GET" and "Get" both match. Any other text, the
// empty one included, means POST.
pennon_core::NavigationMethod method_from_text(pennon_wstr::WStr method) {
    const std::string m = text_utf8(method);
    if (m.size() == 3 && (m[0] | 0x20) == 'g' && (m[1] | 0x20) == 'e' && (m[2] | 0x20) == 't')
        return pennon_core::NavigationMethod::Get;
    return pennon_core::NavigationMethod::Post;
}

// Cannot fail: a property whose read or conversion throws is sent as the text "undefined" and the
// error is dropped. query_string, by contrast, passes the error on.
std::vector<std::pair<std::string, std::string>> form_of(Activation& a, Object object) {
    std::vector<std::pair<std::string, std::string>> out;
    for (const AvmString& k : object.get_keys(a, false)) {
        std::string value = "undefined";
        if (auto v = object.get(k, a)) {
            if (auto s = v->coerce_to_string(a)) value = text_utf8(s->as_wstr());
        }
        out.emplace_back(text_utf8(k.as_wstr()), std::move(value));
    }
    return out;
}

// The pairs (a, 1) and (b c, 2) give "a=1&b+c=2"; no pairs give an empty text.
std::string urlencode_pairs(const std::vector<std::pair<std::string, std::string>>& pairs) {
    std::string out;
    for (size_t i = 0; i < pairs.size(); ++i) {
        if (i) out.push_back('&');
        lv_serialize_part(out, pairs[i].first);
        out.push_back('=');
        lv_serialize_part(out, pairs[i].second);
    }
    return out;
}

// For POST the form becomes the body and the address stays as it is; otherwise the form is
// appended to the address.
pennon_core::Request object_into_request(std::string url, const std::vector<std::pair<std::string, std::string>>& form,
                                         pennon_core::NavigationMethod method) {
    std::string query = urlencode_pairs(form);
    if (method == pennon_core::NavigationMethod::Post) {
        pennon_core::Request r = pennon_core::Request::get(std::move(url));
        r.method = method;
        r.body = std::make_pair(std::vector<uint8_t>(query.begin(), query.end()),
                                std::string("application/x-www-form-urlencoded"));
        return r;
    }
    // An address that already has a query is continued with '&': "p?x=1" and "a=2" give
    // "p?x=1&a=2".
    const char joint = url.find('?') == std::string::npos ? '?' : '&';
    return pennon_core::Request::get(url + joint + query);
}

// The text behind toString. It escapes with escape_internal, so a space is %20 here rather than
// '+', and the code page setting applies.
Result<std::string> query_string(Activation& a, Object object) {
    std::vector<std::pair<AvmString, AvmString>> pairs;
    for (const AvmString& k : object.get_keys(a, false)) {
        const Value v = PENNON_TRY(object.get(k, a));
        const AvmString s = PENNON_TRY(v.coerce_to_string(a));
        bool replaced = false;
        // A name that get_keys lists twice is put out once, at its first place and with the value
        // read last.
        for (auto& p : pairs) {
            if (p.first.as_wstr() == k.as_wstr()) {
                p.second = s;
                replaced = true;
            }
        }
        if (!replaced) pairs.emplace_back(k, s);
    }
    const bool cp = a.context().use_codepage;
    std::string out;
    for (size_t i = 0; i < pairs.size(); ++i) {
        if (i) out.push_back('&');
        out += escape_internal(pairs[i].first.as_wstr(), cp);
        out.push_back('=');
        out += escape_internal(pairs[i].second.as_wstr(), cp);
    }
    return out;
}

namespace {

// Not read-only, so scripts can assign onLoad and onData, which lv_on_data and its callers depend
// on finding by name.
constexpr uint16_t kHidden = attr::DONT_ENUM | attr::DONT_DELETE;

constexpr Member kMembers[] = {
    method("load", lv_load, kHidden),
    method("send", lv_send, kHidden),
    method("sendAndLoad", lv_send_and_load, kHidden),
    method("decode", lv_decode, kHidden),
    method("getBytesLoaded", lv_figure<kBytesLoaded>, kHidden),
    method("getBytesTotal", lv_figure<kBytesTotal>, kHidden),
    method("toString", lv_to_string, kHidden),
    constant_text("contentType", "application/x-www-form-urlencoded", kHidden),
    method("onLoad", lv_on_load, kHidden),
    method("onData", lv_on_data, kHidden),
    method("addRequestHeader", lv_add_request_header, kHidden),
};

}  // namespace

constexpr ClassBinding binding{.name = "LoadVars", .prototype = kMembers};

}  // namespace load_vars

}  // namespace pennon_core::avm1::globals
