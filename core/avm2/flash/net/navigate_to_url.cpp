// flash.net's navigateToURL (the request's URL, method and data to the
// navigator, which opens it outside the player) and sendToURL (a stub).
#include <algorithm>

#include "core/avm2/builtin_bindings.hpp"
#include "core/avm2/flash/class_lookup.hpp"
#include "core/avm2/flash/display/glue.hpp"
#include "core/avm2/flash/net/url_request.hpp"
#include "core/avm2/flash/player_machine.hpp"
#include "core/avm2/run/object_calls.hpp"
#include "core/avm2/script_object.hpp"
#include "core/player/player_settings.hpp"
#include "core/player/update_context.hpp"
#include "core/scripting/stub.hpp"

namespace pennon_avm2_flash {
namespace {

// Builds SecurityError #2146 with three parameters in a fixed order: the root movie's URL, the API
// name and the mode text. Before there is a root movie the URL is empty text, so the gc() test
// must come before the movie is read.
avm2::Error no_network(pennon_core::UpdateContext& ctx, std::string_view api, std::string_view mode) {
    const std::string caller = ctx.root.root_movie.gc() ? ctx.root.root_movie->url : std::string();
    return avm2::Error::make(avm2::ErrorClass::SecurityError, 2146,
                             {pennon_wstr::WString::from_utf8(caller).as_wstr(), pennon_wstr::WStr::from_latin1(api),
                              pennon_wstr::WStr::from_latin1(mode)});
}

// A URLVariables' enumerable properties as text pairs in enumeration order;
// a name met again takes its first place.
Result<std::vector<std::pair<std::string, std::string>>> navigation_variables(Context& cx, avm2::Object o) {
    std::vector<std::pair<std::string, std::string>> out;
    // Index 0 both starts the walk and ends it: the next index comes from the last one, and 0
    // means no property is left.
    for (std::uint32_t i = avm2::get_next_enumerant(o, 0); i != 0; i = avm2::get_next_enumerant(o, i)) {
        auto name = PENNON_TRY(url_request_text(cx, avm2::get_enumerant_name(o, i)));
        // A failed read or conversion leaves through PENNON_TRY, and navigate_to_url passes the
        // error on before the navigator is called.
        auto read = PENNON_TRY(avm2::get_enumerant_value(cx, o, i));
        auto value = PENNON_TRY(url_request_text(cx, read));
        // A linear search rather than a map, to keep the order of first meeting: a=1, b=2, then
        // a=3 gives a=3, b=2.
        auto same = std::find_if(out.begin(), out.end(), [&](const auto& v) { return v.first == name; });
        if (same != out.end()) same->second = std::move(value);
        else out.emplace_back(std::move(name), std::move(value));
    }
    return out;
}

Result<Value> navigate_to_url(Context& cx, Value, Args args) {
    auto& ctx = update_context(cx);
    // The refusal comes before the arguments are read, so a refused call runs no conversion and
    // reports no argument error.
    if (const auto access = ctx.settings.networking_access; access == 1 || access == 2)
        return avm2::fail(no_network(ctx, "navigateToURL", access == 1 ? "internal" : "none"));
    const ParametersExt p(args);
    auto request = PENNON_TRY(p.get_object(0, "request"));
    const Value window_value = p.get_value(1);
    // A null, undefined or missing window goes to the navigator as the text "null".
    std::string window = "null";
    if (!window_value.is_null() && !window_value.is_undefined()) {
        auto w = PENNON_TRY(url_request_text(cx, window_value));
        window = std::move(w);
    }
    const Value url_value = url_request_slot(request, kUrl);
    // Null and undefined fail here with #2007; an empty string is a value and goes on.
    if (url_value.is_null() || url_value.is_undefined())
        return avm2::fail(
            avm2::Error::make(avm2::ErrorClass::TypeError, 2007, {pennon_wstr::WStr::from_latin1("url")}));
    auto url = PENNON_TRY(url_request_text(cx, url_value));
    auto method = PENNON_TRY(url_request_text(cx, url_request_slot(request, kMethod)));
    pennon_core::NavigationForm form;
    // The two spellings are compared exactly, so "Post" navigates with Get.
    form.method = (method == "POST" || method == "post") ? pennon_core::NavigationMethod::Post
                                                         : pennon_core::NavigationMethod::Get;
    const Value data = url_request_slot(request, kData);
    // URLVariables travel as pairs in the form and leave the URL as it is. Other data becomes text
    // at the end of the URL, whatever the method.
    if (data.is_object() && avm2::is_of_type(data.as_object(), builtin_class(cx, "flash.net.URLVariables"))) {
        auto variables = PENNON_TRY(navigation_variables(cx, data.as_object()));
        form.variables = std::move(variables);
    } else if (!data.is_null() && !data.is_undefined()) {
        auto text = PENNON_TRY(url_request_text(cx, data));
        // With data "a=1", "page.html" becomes "page.html?a=1"; a URL that already holds a '?'
        // gets no second one.
        if (url.find('?') == std::string::npos) url += '?';
        url += text;
    }
    ctx.navigator.navigate_to_url_normalized(url, window, form);
    return Value::undefined();
}

Result<Value> send_to_url(Context& cx, Value, Args) {
    auto& ctx = update_context(cx);
    // Mode 1, which navigate_to_url refuses as "internal", passes here and reaches the stub.
    if (ctx.settings.networking_access == 2) return avm2::fail(no_network(ctx, "sendToURL", "none"));
    ctx.stubs.encounter(pennon_core::Stub::avm2_method("flash.net", "sendToURL"));
    return Value::undefined();
}

}  // namespace

}  // namespace pennon_avm2_flash

// The natives this file implements, declared in builtin_bindings.hpp.
namespace pennon_core::avm2::natives {
using namespace pennon_avm2_flash;
const NativeMethod flash_net_navigateToURL::call = &navigate_to_url;
const NativeMethod flash_net_sendToURL::call = &send_to_url;
}  // namespace pennon_core::avm2::natives
