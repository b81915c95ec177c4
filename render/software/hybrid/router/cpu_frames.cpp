// CPU frames as frame submission hands them in: the first frames back are
// left out, the next put aside, and frames in a shed window left out.
#include "render/software/hybrid/router/router.hpp"

namespace pennon_render_software::hybrid {

void Router::note_cpu_frame(CpuFrameNote note, Instant now) {
    note.shed = shed_.end.has_value();
    const bool shed_open = note.shed && now < *shed_.end;
    if (cpu_.skip_back > 0) {
        --cpu_.skip_back;
        note.left_out = true;
    } else if (cpu_.aside_back > 0) {
        --cpu_.aside_back;
        note.first_back = true;
    }
    if (shed_open) note.left_out = true;
    cpu_frame_ = note;
}

}  // namespace pennon_render_software::hybrid
