#pragma once
// A device made for the window and not yet put in use: what `make_device`
// gives and `use_device` installs.
#include "desktop/gui/ladder/replacements.hpp"
#include "render/webgpu/webgpu.hpp"

#include <memory>
#include <optional>
#include <string>

namespace pennon_gui {

struct Made {
    pennon_webgpu::Instance instance;
    pennon_webgpu::Adapter adapter;
    pennon_webgpu::Device device;
    pennon_webgpu::Queue queue;
    // None when the controller's surface is kept.
    std::shared_ptr<pennon_webgpu::Surface> surface;
    std::string pipeline_cache_path;
    std::uint64_t pipeline_cache_read = 0;
};

// The device rules name the adapter "a software adapter".
bool is_software_adapter(const pennon_webgpu::AdapterInfo& info);

// "{name} ({API}{, software: frames drawn on the CPU})".
std::string describe_made(const pennon_webgpu::AdapterInfo& info);
inline std::string describe_made(const Made& made) { return describe_made(made.adapter.info()); }

// Why an adapter that answered can't be used for this kind of device; none
// when it can.
std::optional<std::string> refuse_made_adapter(RungKind kind, bool must_be_gpu, const pennon_webgpu::AdapterInfo& info);

}  // namespace pennon_gui
