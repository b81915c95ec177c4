/*
 * Checks how a channel delivers values and how it shuts down when either end goes. A test drops an
 * end by moving it into a local whose scope ends at once. After that, recv gives none once the
 * senders are gone, and send gives the value back once the receiver is gone.
 */
#include "base/channel.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace channel_test {

namespace {

using pennon::channel;

// Counts destructions so that values left in a channel are seen to be dropped.
struct Token {
    std::shared_ptr<std::atomic<int>> dropped;
    explicit Token(std::shared_ptr<std::atomic<int>> d) : dropped(std::move(d)) {}
    Token(Token&& o) noexcept : dropped(std::move(o.dropped)) {}
    Token& operator=(Token&&) = delete;
    // A moved-from Token holds a null pointer, so moves on the way through the queue count
    // nothing; the drop is counted by the instance that still holds the counter.
    ~Token() {
        if (dropped) ++*dropped;
    }
};

TEST(Channel, DeliversInOrderAcrossThreads) {
    auto [tx, rx] = channel<int>();
    std::thread producer([tx = std::move(tx)]() mutable {
        for (int i = 0; i < 1000; ++i) ASSERT_FALSE(tx.send(i).has_value());
    });
    for (int i = 0; i < 1000; ++i) {
        auto v = rx.recv();
        ASSERT_TRUE(v.has_value());
        EXPECT_EQ(*v, i);
    }
    producer.join();
    // The only sender is gone: the channel reads as closed.
    EXPECT_FALSE(rx.recv().has_value());
}

TEST(Channel, ClosesOnlyWhenTheLastSenderGoes) {
    auto [tx, rx] = channel<int>();
    auto second = tx;
    { auto gone = std::move(tx); }
    ASSERT_FALSE(second.send(7).has_value());
    EXPECT_EQ(rx.recv(), 7);
    // Empty but still open, as second is alive: try_recv gives none without waiting.
    EXPECT_FALSE(rx.try_recv().has_value());
    std::thread closer([s = std::move(second)]() mutable { auto drop = std::move(s); });
    EXPECT_FALSE(rx.recv().has_value());  // woken by the last sender's drop
    closer.join();
}

TEST(Channel, SendToAGoneReceiverGivesTheValueBack) {
    auto [tx, rx] = channel<std::vector<int>>();
    { auto gone = std::move(rx); }
    EXPECT_FALSE(tx.receiver_alive());
    // A returned value means that the send failed; the caller gets its vector back instead of
    // losing it.
    auto back = tx.send({1, 2, 3});
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->size(), 3u);
}

TEST(Channel, ValuesLeftQueuedAreDroppedWithTheReceiver) {
    auto dropped = std::make_shared<std::atomic<int>>(0);
    auto [tx, rx] = channel<Token>();
    tx.send(Token(dropped));
    tx.send(Token(dropped));
    EXPECT_EQ(*dropped, 0);
    { auto gone = std::move(rx); }
    EXPECT_EQ(*dropped, 2);
}

}  // namespace

}  // namespace channel_test
