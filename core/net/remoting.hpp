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
#include "core/fetch/policy_files.hpp"
#include "core/net/net_connections.hpp"
#include "core/net/remoting_answer.hpp"

namespace pennon_core {

struct SharedPlayer;

struct FlushJob {
    lso_codec::packet::Packet packet;
    std::string url;
    std::vector<std::optional<ResponderHandle>> responders;
    ConnectionKey connection;
    // The movie the calls are for: a remote one reaches another origin's
    // gateway only where that origin's policy file lets it in.
    Requester who;
};

// Takes the whole queue (the connection's is empty afterwards).
FlushJob flush_queue(FlashRemoting& remoting, ConnectionKey key);
// The job as the executor runs it; it always ends with success.
pennon::Future<LoadResult> run_flush_job(std::shared_ptr<SharedPlayer> player, FlushJob job);

}  // namespace pennon_core
