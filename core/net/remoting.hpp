#pragma once
// AMF remoting: a connection's calls queued in a tick go to its gateway as
// one AMF0 packet in one POST; the replies in the answer reach the calls'
// responders by their "/n/onResult" and "/n/onStatus" addresses.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/future.hpp"
#include "core/backend/navigator.hpp"
#include "core/net/net_connections.hpp"

namespace pennon_core {

struct SharedPlayer;

struct FlushJob {
    lso_codec::packet::Packet packet;
    std::string url;
    std::vector<std::optional<ResponderHandle>> responders;
    ConnectionKey connection;
};

// Takes the whole queue (the connection's is empty afterwards).
FlushJob flush_queue(FlashRemoting& remoting, ConnectionKey key);
// The job as the executor runs it; it always ends with success.
pennon::Future<LoadResult> run_flush_job(std::shared_ptr<SharedPlayer> player, FlushJob job);

// Which call a reply's target URI answers: its 1-based number and callback.
struct ReplyAddress {
    std::uint64_t call = 0;
    ResponderCallback callback = ResponderCallback::Result;
};
std::optional<ReplyAddress> parse_reply_address(std::string_view target_uri);

struct RemotingReply {
    ReplyAddress address;
    lso_codec::Shared value;
};
enum class AnswerRefusal : std::uint8_t { TooDeep, Invalid };
// The replies of an answer body, in packet order (those with no address left
// out), after the nesting pre-scan within `budget` levels.
std::expected<std::vector<RemotingReply>, AnswerRefusal> decode_remoting_answer(std::span<const std::uint8_t> body,
                                                                                std::uint32_t budget);
// With the budget the stack left on this thread allows.
std::expected<std::vector<RemotingReply>, AnswerRefusal> decode_remoting_answer(std::span<const std::uint8_t> body);

}  // namespace pennon_core
