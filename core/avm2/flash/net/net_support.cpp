/*
 * Turns player state and script values into what the flash.net natives need: a ready error, UTF-8
 * text or AMF0 nodes. The functions keep no state; networking_refused takes its URL from
 * root_movie_url, and the others do not depend on each other. Errors are returned, not raised, so
 * the caller must pass them on.
 */
#include "core/avm2/flash/net/net_support.hpp"

#include "core/avm2/context.hpp"
#include "core/avm2/flash/native_call.hpp"
#include "core/avm2/flash/player_machine.hpp"
#include "core/avm2/run/amf_values.hpp"
#include "core/common/swf_movie.hpp"
#include "core/player/update_context.hpp"
#include "wstr/common.hpp"

namespace pennon_avm2_flash {

std::optional<avm2::Error> networking_refused(avm2::Context& cx, std::string_view api) {
    pennon_core::UpdateContext& ctx = update_context(cx);
    // Mode 2 alone is refused here; mode 1 gets none, as an open player does.
    if (ctx.settings.networking_access != 2) return std::nullopt;
    const pennon_wstr::WString url = pennon_wstr::WString::from_utf8(root_movie_url(cx));
    const pennon_wstr::WString name = pennon_wstr::WString::from_utf8(api);
    return avm2::Error::make(avm2::ErrorClass::SecurityError, 2146,
                             {url.as_wstr(), name.as_wstr(), pennon_wstr::WStr::from_latin1("none")});
}

std::string root_movie_url(avm2::Context& cx) {
    const auto& movie = update_context(cx).root.root_movie;
    return movie.gc() ? movie->url : std::string();
}

std::string utf8_or_null(avm2::Value v) {
    // Not just null: a number or an object gives "null" too, so a caller that wants its text must
    // convert it first.
    if (!v.is_string()) return "null";
    return utf8(v.as_string());
}

avm2::Result<std::vector<lso_codec::Shared>> amf0_arguments(avm2::Context& cx, std::span<const avm2::Value> values,
                                                            bool one_table, std::string_view label) {
    return avm2::amf_write_value_nodes(*cx.machine, values, avm2::ObjectEncoding::Amf0, one_table, label);
}

avm2::Error named_error(avm2::ErrorClass cls, std::uint32_t code, std::string_view name) {
    const pennon_wstr::WString n = pennon_wstr::WString::from_utf8(name);
    return avm2::Error::make(cls, code, {n.as_wstr()});
}

}  // namespace pennon_avm2_flash
