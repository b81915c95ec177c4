#pragma once
// A flash.net.URLRequest as the navigator's request: Loader.load and
// URLLoader.load send what this makes.
#include "core/avm2/run/machine.hpp"
#include "core/backend/navigator.hpp"

namespace pennon_avm2_flash {

namespace avm2 = pennon_core::avm2;

// URLRequest's slots, in declaration order.
enum UrlRequestSlot : std::size_t { kUrl, kContentType, kRequestHeaders, kDigest, kMethod, kData };

// A slot's value; undefined past the object's slots.
avm2::Value url_request_slot(avm2::Object request, std::size_t index);
// ECMAScript ToString as UTF-8; the error a script's toString threw.
avm2::Result<std::string> url_request_text(avm2::Context& cx, avm2::Value v);

avm2::Result<pennon_core::Request> request_from_url_request(avm2::Context& cx, avm2::Object request);

}  // namespace pennon_avm2_flash
