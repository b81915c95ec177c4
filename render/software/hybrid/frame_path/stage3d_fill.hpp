#pragma once
// A Stage3D picture's CPU copy filled on the thread that draws the CPU frame
// showing it: the copy out of the GPU was started when the frame was sent, so
// the sending thread goes on with the next frame's scripts while the GPU
// finishes the picture, and the drawing thread waits for it instead.
#include <atomic>
#include <functional>
#include <memory>

#include "render/backend.hpp"

namespace pennon_render_software::hybrid {

// The read's pixels are in a readback buffer already: only then may another
// thread wait for them.
bool copied_out(const pennon_render::SyncHandle& read);

// What fills a blank bitmap of the picture's size from a read copied out:
// run once on the drawing thread before the frame is drawn. A read that fails
// leaves the bitmap blank (the frame shows no picture there) and is said once
// through `said`. `hook`, when set, runs first (tests).
std::function<void()> stage3d_fill(std::unique_ptr<pennon_render::SyncHandle> read, pennon_render::BitmapHandle bitmap,
                                   std::shared_ptr<std::atomic<bool>> said,
                                   std::shared_ptr<const std::function<void()>> hook);

}  // namespace pennon_render_software::hybrid
