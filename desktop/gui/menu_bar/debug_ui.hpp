#pragma once
// The debug inspector's side that the menus write: its queue of requests,
// handled in order when the inspector next shows. The inspector's windows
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
