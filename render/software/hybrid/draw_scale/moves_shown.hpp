#pragma once
// Publishes the router's moves on the change board: a frame that ends on
// another side than it began shows "frames moved to the ...", unless the frame
// published a change of its own (a self-check's step, a new scale), which
// says more.
#include "render/software/hybrid/draw_scale/renderer_change.hpp"
#include "render/software/hybrid/router/router.hpp"

namespace pennon_render_software::hybrid {

class MovesShown {
public:
    MovesShown(ChangeBoard& board, const Router& router)
        : board_(board), router_(router), before_(router.side()), published_(board.counter) {}
    ~MovesShown() {
        if (router_.side() != before_ && board_.counter == published_)
            board_.publish(RendererChange{RendererChange::Moved{router_.side()}});
    }
    MovesShown(const MovesShown&) = delete;
    MovesShown& operator=(const MovesShown&) = delete;

private:
    ChangeBoard& board_;
    const Router& router_;
    Side before_;
    std::uint64_t published_;
};

}  // namespace pennon_render_software::hybrid
