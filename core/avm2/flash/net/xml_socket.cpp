// flash.net.XMLSocket's natives: `domain`, the host of the root movie's URL,
// and the search for a message's zero byte. The rest of the class is library
// code over a Socket.
#include "core/avm2/flash/net/xml_socket.hpp"

#include <cstring>

#include "base/log.hpp"
#include "core/avm2/builtin_bindings.hpp"
#include "core/avm2/byte_array_object.hpp"
#include "core/avm2/flash/display/glue.hpp"
#include "core/avm2/flash/net/net_support.hpp"
#include "core/avm2/run/parameters_ext.hpp"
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

// A flood is searched at memchr's speed, not byte by byte in script.
Result<Value> xml_socket_zero_at(Context&, Value, Args args) {
    const ParametersExt p(args);
    const auto bytes = p.try_get_object(0);
    if (!bytes || bytes->kind != avm2::ObjectKind::ByteArrayObject) return Value::integer(-1);
    const auto data = avm2::byte_array_data(*bytes).storage.borrow()->bytes();
    const std::size_t from = p.get_u32(1);
    if (from >= data.size()) return Value::integer(-1);
    const void* zero = std::memchr(data.data() + from, 0, data.size() - from);
    if (!zero) return Value::integer(-1);
    return Value::integer(static_cast<std::int32_t>(static_cast<const std::uint8_t*>(zero) - data.data()));
}

}  // namespace

}  // namespace pennon_avm2_flash

// The natives this file implements, declared in builtin_bindings.hpp.
namespace pennon_core::avm2::natives {
using namespace pennon_avm2_flash;
const NativeMethod flash_net_XMLSocket::get_domain = &xml_socket_domain;
const NativeMethod flash_net_XMLSocket::zeroAt = &xml_socket_zero_at;
}  // namespace pennon_core::avm2::natives
