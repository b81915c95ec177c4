#include "core/streams/net_stream_ticks.hpp"

#include <vector>

#include "core/player/gc_root.hpp"
#include "core/player/update_context.hpp"
#include "core/streams/net_stream.hpp"

namespace pennon_streams {

namespace {

class PlayingStreamTicks final : public pennon_core::NetStreamTicks {
public:
    void tick_playing(pennon_core::UpdateContext& ctx, double dt_ms) override {
        if (ctx.root.playing_streams.empty()) return;
        // Streams added or removed while the copy is ticked wait for the next tick.
        const std::vector<NetStream> streams = ctx.root.playing_streams;
        for (const auto& s : streams) tick(ctx, s, dt_ms);
    }
};

}  // namespace

std::unique_ptr<pennon_core::NetStreamTicks> make_net_stream_ticks() { return std::make_unique<PlayingStreamTicks>(); }

}  // namespace pennon_streams
