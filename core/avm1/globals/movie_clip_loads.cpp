// MovieClip's URL and load methods: getURL (with fscommands), loadVariables
// and loadMovie, whose requests carry form values of the caller's scope or
// of the clip.
#include "core/avm1/fscommand.hpp"
#include "core/avm1/globals/movie_clip_members.hpp"
#include "core/avm1/movie_loads.hpp"
#include "core/avm1/requests.hpp"
#include "core/player/update_context.hpp"
#include "wstr/utf8.hpp"

namespace pennon_core::avm1::globals::movie_clip {

namespace {

// The conversion is lossy, so script text with no valid UTF-8 form is replaced in part and doesn't
// fail the call.
std::string loads_utf8(WStr s) { return pennon_wstr::WStrToUtf8(s).to_utf8_lossy().into_string(); }

// The URL and the method text of loadVariables and loadMovie.
Result<std::pair<AvmString, std::optional<pennon_core::NavigationMethod>>> url_and_method(Activation& a,
                                                                                          std::span<const Value> args) {
    // Coercion may run script, so the URL is converted before the method, in argument order. The
    // method stays empty when its text names none.
    const AvmString url = PENNON_TRY(arg(args, 0).coerce_to_string(a));
    const AvmString method = PENNON_TRY(arg(args, 1).coerce_to_string(a));
    return std::make_pair(url, from_method_str(method));
}

}  // namespace

Result<Value> get_url(Activation& a, Object this_obj, std::span<const Value> args) {
    if (!clip_of(this_obj) || args.empty()) return Value();
    auto* ctx = update_of(a);
    const AvmString url = PENNON_TRY(args[0].coerce_to_string(a));
    // An fscommand URL never navigates: the second argument then holds the command's parameters,
    // not a window name.
    if (auto command = fscommand::parse(url)) {
        const AvmString params = PENNON_TRY(arg(args, 1).coerce_to_string(a));
        if (ctx) fscommand::handle(*command, params, *ctx);
        return Value();
    }
    AvmString target = AvmString::new_ascii_static(a.gc(), "");
    if (args.size() > 1) target = PENNON_TRY(args[1].coerce_to_string(a));
    std::optional<pennon_core::NavigationForm> form;
    // The method must already be a string and is not coerced. Only a recognised one attaches a
    // form, filled from the scope of the running code, while loadVariables and loadMovie send the
    // clip's own variables.
    if (args.size() > 2 && args[2].is_string())
        if (auto m = from_method_str(args[2].get_string()))
            form = pennon_core::NavigationForm{*m, object_into_form_values(a, current_scope_object(a))};
    if (ctx) ctx->navigator.navigate_to_url_normalized(loads_utf8(url), loads_utf8(target), form);
    return Value();
}

Result<Value> load_variables(Activation& a, Object this_obj, std::span<const Value> args) {
    const auto clip = clip_of(this_obj);
    if (!clip) return Value();
    const auto [url, method] = PENNON_TRY(url_and_method(a, args));
    // The clip supplies the variables to send and is also the target of the load.
    const Object object = object_or_bare(a, *clip);
    // The namespace is needed: the bare name would find the method being defined here. The request
    // is built before the load begins, so it carries the values of this moment.
    avm1::load_variables(a, *clip, object_into_request(a, object, url, method));
    return Value();
}

Result<Value> load_movie(Activation& a, Object this_obj, std::span<const Value> args) {
    const auto clip = clip_of(this_obj);
    if (!clip) return Value();
    const auto [url, method] = PENNON_TRY(url_and_method(a, args));
    const Object object = object_or_bare(a, *clip);
    // As above, avm1:: picks the loading function and not this method.
    avm1::load_movie(a, *clip, object_into_request(a, object, url, method));
    return Value();
}

}  // namespace pennon_core::avm1::globals::movie_clip
