#pragma once
// The debug windows' side that the menus write: its queue of requests,
// handled in order when the debug windows next show. Those windows
// read the queue; the menus only append.
#include <vector>

namespace pennon_gui {

enum class DebugMessage : unsigned char {
    OpenStage,
    OpenRootMovieClip,
    OpenMovie,
    OpenMovieList,
    OpenDomainList,
    SearchDisplayObjects,
};

struct DebugUi {
    std::vector<DebugMessage> queue;
};

}  // namespace pennon_gui
