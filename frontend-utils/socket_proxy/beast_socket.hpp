#pragma once
// The WebSocket client (Boost.Beast) over a ByteStream, built in
// beast_socket.cpp alone: Beast is slow to compile.
#include <expected>
#include <memory>
#include <string>

#include "frontend-utils/socket_proxy/byte_stream.hpp"
#include "frontend-utils/socket_proxy/web_socket.hpp"

namespace pennon_socket_proxy {

// The WebSocket handshake over `next` (connected, and through TLS for "wss"),
// with `authority` as the host and `target` as the path asked for.
Task<std::expected<std::unique_ptr<WebSocket>, OpenError>> handshake(std::shared_ptr<ByteStream::Kind> next,
                                                                     std::string authority, std::string target);

}  // namespace pennon_socket_proxy
