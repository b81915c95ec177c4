#pragma once
// The player's script sockets (AS3 Socket, AVM1 XMLSocket). The player never
// touches the network: the navigator's connection task gets each socket's
// outgoing byte channel and reports back on the one action channel, which
// the tick drains.
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/channel.hpp"
#include "core/backend/socket_action.hpp"
#include "core/net/slot_table.hpp"
#include "core/net/socket_buffer.hpp"
#include "gc/gc.hpp"

namespace pennon_core {

struct UpdateContext;

namespace socket {

// The script object a socket reports to: an AS3 Socket, or an AVM1
// XMLSocket (messages framed by a zero byte).
enum class SocketKind : std::uint8_t { Avm2, Xml };

struct Socket {
    pennon_gc::GcErased target;
    SocketKind kind = SocketKind::Avm2;
    std::optional<pennon::ChannelSender<std::vector<std::uint8_t>>> sender;
    std::shared_ptr<SocketFlow> flow;
    bool connected = false;
    // The script object's buffers: bytes received and not yet read, and (AS3)
    // bytes written and not yet flushed. They live and go with the entry.
    SocketReadBuffer read_buffer;
    std::vector<std::uint8_t> write_buffer;
    // Where it goes, for the refusal's text.
    std::string host;
    std::uint16_t port = 0;
    void trace(pennon_gc::Tracer& t) const { t.visit(target); }
};

}  // namespace socket

class Sockets {
public:
    Sockets();

    SocketKey open_socket(UpdateContext& ctx, pennon_gc::GcErased target, std::optional<SocketKey> earlier,
                          std::string host, std::uint16_t port, std::chrono::milliseconds timeout);
    SocketKey open_xml_socket(UpdateContext& ctx, pennon_gc::GcErased target, std::optional<SocketKey> earlier,
                              std::string host, std::uint16_t port, std::chrono::milliseconds timeout);
    // A connection the player won't make (a SecureSocket: the player has no
    // TLS): an entry that never reaches the network and fails, at the next
    // delivery, as a refused connection does.
    SocketKey open_refused(pennon_gc::GcErased target, std::optional<SocketKey> earlier);
    void send(SocketKey key, std::vector<std::uint8_t> bytes);
    // XMLSocket.send: the text's UTF-8 bytes and one zero byte.
    void send_xml(SocketKey key, std::string_view text);
    void close(SocketKey key);
    // Every socket closed without an event (the level-0 movie replaced).
    void close_all();
    bool connected(SocketKey key) const;
    // The tick step: every action waiting now, in order.
    static void deliver_actions(UpdateContext& ctx);

    // The entry's buffers for the script classes; none for a stale key.
    SocketReadBuffer* read_buffer(SocketKey key);
    std::vector<std::uint8_t>* write_buffer(SocketKey key);
    // AS3 flush: the whole write buffer in one send.
    void flush(SocketKey key);

    // Tests put their own memory rule in place.
    void set_admission(SocketBufferAdmission admits) { admits_ = admits; }
    std::size_t size() const { return sockets_.size(); }

    void trace(pennon_gc::Tracer& t) const;

private:
    using ActionChannel = std::pair<pennon::ChannelSender<SocketAction>, pennon::ChannelReceiver<SocketAction>>;
    explicit Sockets(ActionChannel channel);
    SocketKey open(UpdateContext& ctx, pennon_gc::GcErased target, socket::SocketKind kind,
                   std::optional<SocketKey> earlier, std::string host, std::uint16_t port,
                   std::chrono::milliseconds timeout);
    static void close_internal(socket::Socket& s);
    // Ends a socket whose buffer may not grow, as if the peer had closed it.
    static void refuse(UpdateContext& ctx, SocketKey key, std::string_view why);
    static void handle(UpdateContext& ctx, SocketAction& action);

    SlotTable<SocketKey, socket::Socket> sockets_;
    pennon::ChannelReceiver<SocketAction> receiver_;
    pennon::ChannelSender<SocketAction> sender_;
    SocketBufferAdmission admits_ = &admits_socket_buffer;
};

}  // namespace pennon_core
