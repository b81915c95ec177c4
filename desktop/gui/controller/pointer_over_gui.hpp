#pragma once
// Whether a pointer move over the window redraws it: only over the top band
// or a GUI layer, or when it has just left one (to clear the GUI's hover look).
struct ImGuiContext;

namespace pennon_gui {

struct PointerMove {
    double x = 0, y = 0;            // physical pixels
    double height_offset = 0;       // the band above the movie
    bool gui_uses_pointer = false;  // a drag in progress
    bool layer_under = false;       // a GUI layer other than the background lies under it
    bool glue_repaint = false;      // the glue asked for a repaint
};

struct PointerAnswer {
    bool over_gui = false;
    bool redraw = false;
};

PointerAnswer pointer_moved(const PointerMove& move, bool was_over_gui);

// Whether a GUI window of the context's last frame lies under the point (GUI points).
bool gui_layer_at(ImGuiContext* context, float x, float y);
// Whether the GUI is using the pointer (a drag of one of its widgets).
bool gui_uses_pointer(ImGuiContext* context);
// Whether one of the GUI's menus or popups is open (it takes every click).
bool gui_popup_open(ImGuiContext* context);
// Whether the GUI takes a button or wheel event: the toolkit's answer is its
// last frame's, so a pointer moved since onto the movie (which draws no new
// frame) is judged by where it is now, unless a popup of the GUI takes it.
// Over the band above the movie the GUI takes it whatever the toolkit said:
// a pointer that jumped there and pressed before the GUI's next frame would
// otherwise press the movie above its top edge.
bool gui_takes_button(bool toolkit_wants, bool pointer_over_gui, bool popup_open, bool over_band);

}  // namespace pennon_gui
