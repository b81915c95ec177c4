#pragma once
// A flash.net.URLRequest as the navigator's request: Loader.load and
// URLLoader.load send what this makes.
#include "core/avm2/run/machine.hpp"
#include "core/backend/navigator.hpp"

namespace pennon_avm2_flash {

namespace avm2 = pennon_core::avm2;

avm2::Result<pennon_core::Request> request_from_url_request(avm2::Context& cx, avm2::Object request);

}  // namespace pennon_avm2_flash
