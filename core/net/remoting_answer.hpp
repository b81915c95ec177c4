#pragma once
// Reading a remoting gateway's answer: the nesting pre-scan, the packet, and
// the call each reply is addressed to. Outside data: fuzzed.
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "lso/value.hpp"

namespace pennon_core {

enum class ResponderCallback : std::uint8_t { Result, Status };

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
