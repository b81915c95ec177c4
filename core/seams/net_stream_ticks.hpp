#pragma once
// What the frame asks of the NetStreams (core/streams): a playback step of
// every playing stream. The streams give theirs
// (`pennon_streams::make_net_stream_ticks`, installed by the builder or with
// the first stream made); a player without streams has none.
namespace pennon_core {

struct UpdateContext;

class NetStreamTicks {
public:
    virtual ~NetStreamTicks() = default;
    // The root's playing streams in order, dt_ms after the last tick.
    virtual void tick_playing(UpdateContext& ctx, double dt_ms) = 0;
};

}  // namespace pennon_core
