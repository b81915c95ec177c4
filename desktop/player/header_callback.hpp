#pragma once
// The root movie's header callback: tells the main window the size of the
// main movie (MovieSized) or of the side pane's companion (CompanionSized)
// as soon as the header is read. A companion in a tab tells nothing. Called
// at most once; the event-loop proxy goes with the call.
#include <functional>

#include "desktop/event_loop.hpp"
#include "desktop/player/active_player.hpp"
#include "swf/container.hpp"

namespace pennon_player {

std::function<void(const swf::HeaderExt&)> header_callback(pennon_desktop::EventLoopProxy proxy, Role role);

// The movie's size in pixels and its frame rate, from its header.
struct MovieSize {
    double width = 0, height = 0;
    double frame_rate = 0;
};
MovieSize movie_size_of(const swf::HeaderExt& header);

}  // namespace pennon_player
