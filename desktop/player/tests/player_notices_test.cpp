// What a player tells the main window on its own: its notifications as Ime
// events in their order, and its movie's size by the header callback of its
// role.
#include <gtest/gtest.h>

#include "core/player/player.hpp"
#include "core/player/update_context.hpp"
#include "desktop/event_loop.hpp"
#include "desktop/player/active_player.hpp"
#include "desktop/player/header_callback.hpp"
#include "desktop/player/notification_forwarder.hpp"

namespace pennon_player::player_notices_test {
namespace {

namespace pn = pennon_core::player_notification;
using pennon_desktop::EventLoopProxy;
using pennon_desktop::EventQueue;
using pennon_desktop::PennonEvent;

TEST(NotificationForwarder, PostsEachNotificationUnchangedAndInOrderUntilThePlayerLetsGo) {
    auto queue = std::make_shared<EventQueue>();
    std::optional tx = start_notification_forwarder(EventLoopProxy(queue));
    const pennon_core::PlayerNotification sent[] = {
        pn::ImeReady{pn::ImePurpose::Password, {1, 2, 30, 12}},
        pn::ImeCursorAreaChanged{{5, 2, 1, 12}},
        pn::ImeNotReady{},
    };
    for (const auto& n : sent) ASSERT_FALSE(tx->send(n));
    for (const auto& n : sent) {
        const auto e = queue->wait_event();
        ASSERT_EQ(e.kind, PennonEvent::Ime);
        EXPECT_EQ(std::get<pennon_core::PlayerNotification>(e.carried), n);
    }
    // The player is gone: its forwarder posts nothing more.
    tx.reset();
    queue->post(PennonEvent::CloseMovie);
    EXPECT_EQ(queue->wait(), PennonEvent::CloseMovie);
    EXPECT_FALSE(queue->try_take_event());
}

swf::HeaderExt header_of(std::int32_t width, std::int32_t height, double fps) {
    swf::HeaderExt h;
    h.header.stage_size.x_max.value = width * 20;
    h.header.stage_size.y_max.value = height * 20;
    h.header.frame_rate.raw = static_cast<std::int16_t>(fps * 256);
    return h;
}

TEST(HeaderCallback, EachRoleTellsItsSizeOnceOrNotAtAll) {
    struct Case {
        Role role;
        std::optional<PennonEvent> posted;
    } cases[] = {
        {Role::Main, PennonEvent::MovieSized}, {Role::Side, PennonEvent::CompanionSized}, {Role::Tab, std::nullopt}};
    for (const auto& c : cases) {
        auto queue = std::make_shared<EventQueue>();
        auto callback = header_callback(EventLoopProxy(queue), c.role);
        const swf::HeaderExt header = header_of(550, 400, 24);
        callback(header);
        callback(header_of(10, 10, 1));  // called at most once: a second header says nothing
        auto e = queue->try_take_event();
        if (!c.posted) {
            EXPECT_FALSE(e) << static_cast<int>(c.role);
            continue;
        }
        ASSERT_TRUE(e);
        EXPECT_EQ(e->kind, *c.posted);
        const MovieSize size = movie_size_of(std::get<swf::HeaderExt>(e->carried));
        EXPECT_EQ(size.width, 550);
        EXPECT_EQ(size.height, 400);
        EXPECT_EQ(size.frame_rate, 24);
        EXPECT_FALSE(queue->try_take_event());
    }
    // A loop that has ended silences the callback.
    auto gone = std::make_shared<EventQueue>();
    auto callback = header_callback(EventLoopProxy(gone), Role::Main);
    gone.reset();
    callback(header_of(1, 1, 1));
}

}  // namespace
}  // namespace pennon_player::player_notices_test
