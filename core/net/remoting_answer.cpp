/*
 * Turns an answer body into replies paired with the call number and callback they are addressed
 * to. A first pass walks the raw bytes and only measures nesting, so a body that nests past the
 * budget is refused before read_packet builds values from it. Whether the packet is otherwise well
 * formed is left to read_packet, and messages whose target URI is no reply address are dropped.
 */
#include "core/net/remoting_answer.hpp"

#include <charconv>

#include "core/scripting/amf_guard.hpp"
#include "lso/packet/packet.hpp"

namespace pennon_core {
namespace {

// Big-endian: bytes 0x01 0x02 give 258. The caller makes sure that at + 1 is inside the body.
std::uint32_t remoting_be16(std::span<const std::uint8_t> b, std::size_t at) {
    return (std::uint32_t{b[at]} << 8) | b[at + 1];
}

// Skips a 2-byte-length string; false when the body is too short.
bool remoting_skip_text(amf_guard::Scan& scan, std::span<const std::uint8_t> body) {
    if (scan.remaining() < 2) return false;
    const std::size_t at = scan.position();
    return scan.skip(2) && scan.skip(remoting_be16(body, at));
}

// False only when a value nests past the budget; a short body is left to the reader.
bool remoting_pre_scan(std::span<const std::uint8_t> body, std::uint32_t budget) {
    // The header count sits in bytes 2 and 3, so four bytes must be there before it is read.
    if (body.size() < 4) return true;
    amf_guard::Scan scan(body, budget);
    const std::uint32_t headers = remoting_be16(body, 2);
    if (!scan.skip(4)) return true;
    for (std::uint32_t i = 0; i < headers; ++i) {
        // After a header's name come its must-understand byte and a 4-byte length. The length is
        // stepped over, not used: the scan walks the value itself.
        if (!remoting_skip_text(scan, body) || !scan.skip(5)) return true;
        if (!scan.value(amf_guard::Mode::Amf0)) return false;
        if (scan.ended()) return true;
    }
    if (scan.remaining() < 2) return true;
    const std::uint32_t messages = remoting_be16(body, scan.position());
    scan.skip(2);
    for (std::uint32_t i = 0; i < messages; ++i) {
        if (!remoting_skip_text(scan, body) || !remoting_skip_text(scan, body) || !scan.skip(4)) return true;
        if (!scan.value(amf_guard::Mode::Amf0)) return false;
        if (scan.ended()) return true;
    }
    return true;
}

}  // namespace

std::optional<ReplyAddress> parse_reply_address(std::string_view uri) {
    // Both suffixes have 9 characters, so 10 leaves room for the leading slash and keeps the
    // lengths below from wrapping. "/12/onResult" gives call 12; "//onResult" passes here but has
    // no number.
    if (uri.size() < 10 || uri.front() != '/') return std::nullopt;
    ReplyAddress a;
    std::string_view number;
    constexpr std::string_view kStatus = "/onStatus", kResult = "/onResult";
    if (uri.ends_with(kStatus)) {
        a.callback = ResponderCallback::Status;
        number = uri.substr(1, uri.size() - 1 - kStatus.size());
    } else if (uri.ends_with(kResult)) {
        a.callback = ResponderCallback::Result;
        number = uri.substr(1, uri.size() - 1 - kResult.size());
    } else {
        return std::nullopt;
    }
    // from_chars takes no plus sign, so one is removed: "+5" is 5, while "++5" fails the digit
    // check.
    if (!number.empty() && number.front() == '+') number.remove_prefix(1);
    if (number.empty()) return std::nullopt;
    for (const char c : number)
        if (c < '0' || c > '9') return std::nullopt;
    const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), a.call);
    // A number past 64 bits is no address. Zero does parse; run_flush_job skips it.
    if (ec != std::errc() || end != number.data() + number.size()) return std::nullopt;
    return a;
}

std::expected<std::vector<RemotingReply>, AnswerRefusal> decode_remoting_answer(std::span<const std::uint8_t> body,
                                                                                std::uint32_t budget) {
    if (!remoting_pre_scan(body, budget)) return std::unexpected(AnswerRefusal::TooDeep);
    auto packet = lso_codec::packet::read_packet(body);
    if (!packet) return std::unexpected(AnswerRefusal::Invalid);
    std::vector<RemotingReply> replies;
    for (auto& m : packet->messages)
        if (auto address = parse_reply_address(m.target_uri.view()))
            replies.push_back(RemotingReply{*address, std::move(m.contents)});
    return replies;
}

std::expected<std::vector<RemotingReply>, AnswerRefusal> decode_remoting_answer(std::span<const std::uint8_t> body) {
    return decode_remoting_answer(body, amf_guard::Scan(body).budget());
}

}  // namespace pennon_core
