// flash.net.URLLoader's load: the request through the navigator as one of
// the player's loads; the rest of the class is library code.
#include "core/loading/url_loader.hpp"
#include "core/avm2/builtin_bindings.hpp"
#include "core/avm2/flash/display/glue.hpp"
#include "core/avm2/flash/net/url_request.hpp"
#include "core/avm2/flash/player_machine.hpp"
#include "core/player/player_settings.hpp"
#include "core/player/update_context.hpp"

namespace pennon_avm2_flash {
namespace {

Result<Value> url_loader_load(Context& cx, Value self, Args args) {
    const ParametersExt p(args);
    auto request = PENNON_TRY(p.get_object(0, "request"));
    auto& ctx = update_context(cx);
    if (ctx.settings.networking_access == 2) {
        const std::string caller = ctx.root.root_movie.gc() ? ctx.root.root_movie->url : std::string();
        return avm2::fail(avm2::Error::make(
            avm2::ErrorClass::SecurityError, 2146,
            {pennon_wstr::WString::from_utf8(caller).as_wstr(), pennon_wstr::WStr::from_latin1("URLStream.load"),
             pennon_wstr::WStr::from_latin1("none")}));
    }
    auto converted = PENNON_TRY(request_from_url_request(cx, request));
    if (!self.is_object()) return Value::undefined();
    // The load keeps the loader alive until its answer comes.
    ctx.navigator.spawn_future(
        pennon_loading::load_data_into_url_loader(ctx, self.as_object().ptr.erase(), std::move(converted)));
    return Value::undefined();
}

}  // namespace

}  // namespace pennon_avm2_flash

// The natives this file implements, declared in builtin_bindings.hpp.
namespace pennon_core::avm2::natives {
using namespace pennon_avm2_flash;
const NativeMethod flash_net_URLLoader::load = &url_loader_load;
}  // namespace pennon_core::avm2::natives
