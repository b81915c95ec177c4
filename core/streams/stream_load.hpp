#pragma once
// The download of a playing stream's file: chunk by chunk into the buffer of
// the stream's current source, each followed by "NetStream.Buffer.Full".
#include <cstdint>
#include <memory>

#include "base/future.hpp"
#include "core/backend/navigator.hpp"
#include "core/streams/net_stream.hpp"
#include "gc/dynamic_roots.hpp"

namespace pennon_core {
struct SharedPlayer;
}

namespace pennon_streams {

// The most reserved up front for an announced length; the buffer grows past
// it through the memory admission as bytes come.
inline constexpr std::uint64_t kMaxStreamReservation = std::uint64_t{64} << 20;

// The load of `source`, the stream's source when it starts. A newer play
// replaces the source: the load then ends, and its chunks never reach the
// new playback.
pennon::Future<pennon_core::LoadResult> load_netstream(std::shared_ptr<pennon_core::SharedPlayer> player,
                                                       pennon_gc::DynamicRoot<NetStreamData> stream,
                                                       std::weak_ptr<NetStreamSource> source,
                                                       pennon_core::Request request);

// Room for `more` bytes past the buffer's end, doubling, through the memory
// admission; false when memory refuses it.
bool grow_stream_buffer(pennon_common::Buffer& buffer, std::uint64_t more);

}  // namespace pennon_streams
