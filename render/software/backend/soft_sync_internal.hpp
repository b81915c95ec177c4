#pragma once
// The sync handle the CPU renderer's offscreen operations return: the bitmap
// written and the region the player reads back.
#include "render/backend.hpp"
#include "render/software/bitmaps/soft_bitmap.hpp"

namespace pennon_render_software {

class SoftSyncHandle final : public pennon_render::SyncHandle {
public:
    explicit SoftSyncHandle(SoftSync sync) : sync(std::move(sync)) {}
    SoftSync sync;
};

}  // namespace pennon_render_software
