#pragma once
// The streams' answer to the player's NetStreamTicks seam: each playing
// stream's playback step, in the root's order.
#include <memory>

#include "core/seams/net_stream_ticks.hpp"

namespace pennon_streams {

// For PlayerBuilder::with_net_stream_ticks; the first stream made installs
// one when the builder gave none.
std::unique_ptr<pennon_core::NetStreamTicks> make_net_stream_ticks();

}  // namespace pennon_streams
