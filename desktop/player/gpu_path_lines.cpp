/*
 * Turns the choices made for a graphics device into sentences that can be shown. The device is
 * asked once and its answers are copied into a plain struct; the wording is then built from that
 * struct alone, so it needs no live device. The result has two or three lines, in a fixed order.
 */
#include "desktop/player/gpu_path_lines.hpp"

#include <fmt/format.h>

#include "render/gpu/device/descriptors.hpp"
#include "render/gpu/device/unverified.hpp"

namespace pennon_player {

DeviceDecisions decisions_of(pennon_render_gpu::Descriptors& device) {
    DeviceDecisions d;
    d.unverified = device.unverified().describe();
    d.index_per_draw = device.index_per_draw();
    d.base_vertex = device.base_vertex();
    d.axis_snap = device.axis_snap();
    d.adapter_name = device.info.name;
    d.backend = device.info.backend;
    return d;
}

std::vector<std::string> device_decision_lines(const DeviceDecisions& d) {
    std::vector<std::string> lines;
    // Optional, so the binding line is first in the list when nothing is left unverified.
    if (d.unverified) lines.push_back(*d.unverified);
    // index_per_draw is tested first and hides base_vertex: with both true, the per-draw line is
    // the one given.
    if (d.index_per_draw) lines.emplace_back("Vertex buffers bound per draw (GL on Mali, Intel or PowerVR)");
    else if (!d.base_vertex) lines.emplace_back("Vertex buffers bound per draw (no base vertex support)");
    else lines.emplace_back("Vertex buffers bound whole with base_vertex");
    const std::string_view backend = pennon_webgpu::api_name(d.backend);
    std::string snap;
    if (d.axis_snap) {
        // The name must match in full: an adapter called "Apple M5 Pro" with the snap on gets the
        // "not verified" wording.
        const bool verified = d.adapter_name == "Apple M5" && d.backend == pennon_webgpu::Api::Metal;
        snap = fmt::format(
            ", horizontal and vertical lines snapped to whole pixels ({} on {} with {} despite Metal's fast math)",
            verified ? "verified" : "not verified, turned on by PENNON_UNVERIFIED=off", d.adapter_name, backend);
    } else {
        snap = fmt::format(
            " (whole-pixel snap of horizontal and vertical lines off on {} with {}: Metal's fast math, not verified "
            "on this GPU)",
            d.adapter_name, backend);
    }
    lines.push_back(
        "Solid, gradient and bitmap strokes drawn at their width per draw in the vertex shader (colour vertices 20 "
        "bytes: Unorm8x4 colour, Float16x2 normal; gradient and bitmap stroke vertices 24 bytes, their own "
        "pipelines), by Flash 32's thin-line rules at LOW, MEDIUM and HIGH (pixel hinting, per-end caps)" +
        snap);
    return lines;
}

}  // namespace pennon_player
