#pragma once
// Drawing the player reads back: offscreen drawing and filters for
// BitmapData, Pixel Bender runs, Stage3D contexts, and the pixels of their
// sync handles.
#include <cstdint>
#include <expected>
#include <memory>
#include <span>
#include <utility>

#include "render/bitmap.hpp"
#include "render/bitmap_handle.hpp"
#include "render/command_list.hpp"
#include "render/pixel_bender/shader.hpp"
#include "render/pixel_bender_args.hpp"
#include "render/render_error.hpp"
#include "render/stage3d_context.hpp"
#include "render/sync_handle.hpp"
#include "render/view_types.hpp"

namespace pennon_render {

// Filters come with the filter model; here they only pass through.
struct Filter;

class OffscreenBackend {
public:
    virtual ~OffscreenBackend() = default;

    // The renderer draws offscreen (render_offscreen does nothing otherwise).
    virtual bool is_offscreen_supported() const = 0;
    // The renderer can apply this filter (apply_filter drops the others).
    virtual bool is_filter_supported(const Filter&) const { return false; }
    // Draws `commands` into the `region` of `target` (a bitmap of this renderer);
    // the sync handle, when given, is resolved later to read the pixels; none means
    // the drawing is already in the bitmap or was dropped.
    virtual std::unique_ptr<SyncHandle> render_offscreen(BitmapHandle target, CommandList commands,
                                                         StageQuality quality, PixelRegion region) = 0;
    // Applies `filter` from a rectangle of `source` into `dest` at `dest_point`;
    // the sync handle as for render_offscreen. An unsupported filter is dropped.
    virtual std::unique_ptr<SyncHandle> apply_filter(BitmapHandle source, std::pair<std::uint32_t, std::uint32_t> point,
                                                     std::pair<std::uint32_t, std::uint32_t> size, BitmapHandle dest,
                                                     std::pair<std::uint32_t, std::uint32_t> dest_point,
                                                     const Filter& filter) = 0;
    // A Stage3D context owned by the caller; fails when the renderer has none.
    virtual std::expected<std::unique_ptr<Context3D>, Error> create_context3d(Stage3DProfile profile) = 0;
    // Compiles a parsed kernel (taken over) into a handle shared by its runs;
    // fails when the renderer can't run it.
    virtual std::expected<pennon_pixel_bender::PixelBenderShaderHandle, Error> compile_pixelbender_shader(
        pennon_pixel_bender::PixelBenderShader shader) = 0;
    // Runs a shader compiled by this renderer into `output`: a bitmap target
    // answers the sync handle of its whole area, a size the output's floats.
    virtual std::expected<PixelBenderRunResult, Error> run_pixelbender_shader(
        const pennon_pixel_bender::PixelBenderShaderHandle& shader, std::span<const PixelBenderShaderArgument> args,
        const PixelBenderOutput& output) = 0;
    // Waits for the work behind a sync handle of this renderer (taken over, at
    // most once) and hands the pixels to `readback`; on failure `readback` is
    // never called.
    virtual std::expected<void, Error> resolve_sync_handle(std::unique_ptr<SyncHandle> handle,
                                                           PixelReadback readback) = 0;
};

}  // namespace pennon_render
