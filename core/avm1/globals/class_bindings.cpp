// The list of every class table, in the order the environment fills them.
#include "core/avm1/globals/class_bindings.hpp"

namespace pennon_core::avm1::globals {

std::span<const ClassBinding* const> class_bindings() {
    static constexpr const ClassBinding* kAll[] = {
        &math::binding,
        &date::binding,
        &drop_shadow_filter::binding,
        &blur_filter::binding,
        &glow_filter::binding,
        &bevel_filter::binding,
        &gradient_filter::glow,
        &gradient_filter::bevel,
        &convolution_filter::binding,
        &color_matrix_filter::binding,
        &displacement_map_filter::binding,
        &bitmap_filter::binding,
        &stage::binding,
        &key::binding,
        &mouse::binding,
        &selection::binding,
        &xml::node_binding,
        &xml::document_binding,
        &load_vars::binding,
        &xml_socket::binding,
        &net_connection::binding,
        &local_connection::binding,
        &net_stream::binding,
        &external_interface::binding,
        &shared_object::binding,
        &file_reference::binding,
        &file_reference::list_binding,
        &system::binding,
        &system::capabilities,
        &system::security,
        &system::ime,
        &system::product,
        &text_field::binding,
        &text_format::binding,
        &color::binding,
        &color_transform::binding,
        &transform::binding,
        &sound::binding,
        &button::binding,
        &video::binding,
        &movie_clip_loader::binding,
        &style_sheet::binding,
        &text_snapshot::binding,
        &stubs::print_job,
        &stubs::microphone,
        &stubs::camera,
        &stubs::accessibility,
        &stubs::stage_capture,
        &stubs::action_generator,
        &stubs::configuration,
        &stubs::asset_cache,
        &stubs::remote_lso_usage,
    };
    return kAll;
}

}  // namespace pennon_core::avm1::globals
