// flash.net.XMLSocket's one native, `domain`: the host of the root movie's
// URL. The rest of the class is library code over a Socket.
#include "core/avm2/flash/net/xml_socket.hpp"

#include "base/log.hpp"
#include "core/avm2/flash/display/glue.hpp"
#include "core/avm2/flash/native_registry.hpp"
#include "core/avm2/flash/net/net_support.hpp"
#include "core/avm2/flash/registrations.hpp"
#include "url/url.hpp"

namespace pennon_avm2_flash {

namespace {
constexpr const char* kXmlSocketTarget = "pennon_core::avm2::globals::flash::net::xml_socket";
}  // namespace

// File URLs and URLs without a host answer the local machine's name.
std::optional<std::string> xml_socket_domain_of(std::string_view movie_url) {
    const auto url = pennon_url::Url::parse(movie_url);
    if (!url) {
        PENNON_ERROR(kXmlSocketTarget, "XMLSocket::connect: Unable to parse movie URL");
        return std::nullopt;
    }
    if (url->scheme() != "file" && url->host() && !url->host()->empty()) return *url->host();
    return "localhost";
}

namespace {

Result<Value> xml_socket_domain(Context& cx, Value, Args) {
    const auto domain = xml_socket_domain_of(root_movie_url(cx));
    return domain ? string_value(cx, *domain) : Value::null();
}

}  // namespace

void register_xml_socket(NativeBinder& b) { b.method("flash.net::XMLSocket/get domain", &xml_socket_domain); }

}  // namespace pennon_avm2_flash
