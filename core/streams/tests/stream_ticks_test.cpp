/*
 * Checks how the tick seam for playing net streams gets into a player and when it is called. One
 * test hands a recorder to the player builder and ticks a frame; the other gives none and watches
 * the first stream fill the empty slot. Both change the player inside a mutation, with the shared
 * mutex held.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "core/player/gc_root.hpp"
#include "core/player/player.hpp"
#include "core/player/player_builder.hpp"
#include "core/player/update_context.hpp"
#include "core/seams/player_seams.hpp"
#include "core/streams/net_stream.hpp"
#include "core/streams/net_stream_ticks.hpp"

namespace pennon_streams::ticks_test {
namespace {

using pennon_core::UpdateContext;
// A tick's time and the number of streams playing then.
using Tick = std::pair<double, std::size_t>;

class CountingTicks final : public pennon_core::NetStreamTicks {
public:
    explicit CountingTicks(std::vector<Tick>* heard) : heard_(heard) {}
    void tick_playing(UpdateContext& ctx, double dt_ms) override {
        heard_->push_back({dt_ms, ctx.root.playing_streams.size()});
    }

private:
    // Not owned: the vector belongs to the test and must outlive the player that holds this
    // recorder.
    std::vector<Tick>* heard_;
};

template <class F>
void update(pennon_core::SharedPlayer& shared, F&& f) {
    std::lock_guard lock(shared.mutex);
    shared.player->mutate_with_update_context([&](UpdateContext& ctx) { f(ctx); });
}

void make_playing_stream(UpdateContext& ctx) { add_playing_stream(ctx, new_net_stream(ctx, std::nullopt)); }

TEST(NetStreamTicks, TheFrameTicksThePlayingStreamsThroughTheBuildersSeam) {
    // Declared before the player, so it is destroyed after the recorder that points to it.
    std::vector<Tick> heard;
    auto shared = pennon_core::PlayerBuilder().with_net_stream_ticks(std::make_unique<CountingTicks>(&heard)).build();
    // Making a stream keeps the builder's seam.
    update(*shared, [](UpdateContext& ctx) { make_playing_stream(ctx); });
    {
        std::lock_guard lock(shared->mutex);
        shared->player->tick(25.0);
    }
    // One entry means that making the stream did not tick, and that the single frame ticked once
    // with its own 25 ms.
    EXPECT_EQ(heard, (std::vector<Tick>{{25.0, 1}}));
}

TEST(NetStreamTicks, TheFirstStreamInstallsTheStreamsOwnWhenTheBuilderGaveNone) {
    auto shared = pennon_core::PlayerBuilder().build();
    update(*shared, [](UpdateContext& ctx) {
        EXPECT_FALSE(ctx.seams->net_stream_ticks);
        make_playing_stream(ctx);
        EXPECT_TRUE(ctx.seams->net_stream_ticks);
    });
}

}  // namespace
}  // namespace pennon_streams::ticks_test
