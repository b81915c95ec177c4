// The movie's cursor over the window, as the desktop's UI backend holds it.
#include "desktop/gui/composition/movie_cursor.hpp"
#include "core/backend/ui.hpp"
#include "desktop/host/host_events.hpp"
#include "desktop/host/ui_backend.hpp"

#include <gtest/gtest.h>

namespace pennon_gui::movie_cursor_test {
namespace {

TEST(MovieCursor, FollowsTheDesktopBackendAndIsNoneForAnother) {
    auto queue = std::make_shared<pennon_desktop::EventQueue>();
    pennon_desktop::host::DesktopUiBackend ui(pennon_desktop::host::HostPoster(pennon_desktop::EventLoopProxy(queue),
                                                                               pennon_desktop::host::process_mailbox()),
                                              {});
    // Before the movie sets any cursor, the backend already answers with the default one rather
    // than with none.
    EXPECT_EQ(movie_cursor(ui), GuiCursor::Default);
    ui.set_mouse_cursor(pennon_core::MouseCursor::Hand);
    EXPECT_EQ(movie_cursor(ui), GuiCursor::PointingHand);
    ui.set_mouse_cursor(pennon_core::MouseCursor::IBeam);
    EXPECT_EQ(movie_cursor(ui), GuiCursor::Text);
    // The text cursor set above is still the chosen shape, but invisibility wins over it.
    ui.set_mouse_visible(false);
    EXPECT_EQ(movie_cursor(ui), GuiCursor::Hidden);
    // A backend that is not the desktop's has no cursor to report, so the result is an empty
    // optional, which is distinct from both Default and Hidden.
    pennon_core::NullUiBackend other;
    EXPECT_FALSE(movie_cursor(other));
}

}  // namespace
}  // namespace pennon_gui::movie_cursor_test
