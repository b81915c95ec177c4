#pragma once
// The render walk follows the display tree by native recursion; past the stack
// guard's soft line it leaves the rest of the subtree out of the frame.

namespace pennon_render_display {

// True past the soft line (logged once per process).
bool render_too_deep();

}  // namespace pennon_render_display
