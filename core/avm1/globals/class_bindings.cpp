// The list of every class table, in the order the environment fills them.
#include "core/avm1/globals/class_bindings.hpp"

#include <cstddef>

namespace pennon_core::avm1::globals {

namespace {
// The bootstrap's tables lead the list.
constexpr size_t kBootstrapTables = 2;
}  // namespace

// The one list that both functions below slice, so a table missing here is in neither part. The
// array is static, which keeps the returned span valid after the call.
std::span<const ClassBinding* const> class_bindings() {
    // Position carries meaning: the first kBootstrapTables entries, object and function, form the
    // bootstrap part. A new table belongs after them; putting one ahead would push function into
    // the library part unless the count changes too. Only addresses are stored, so the tables may
    // be defined in other files.
    static constexpr const ClassBinding* kAll[] = {
        &object::binding,
        &function::binding,
        &string::binding,
        &bitmap_data::binding,
        &boolean::binding,
        &number::binding,
        &timers::binding,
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
        &movie_clip_drawing::binding,
        &movie_clip::binding,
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
        &array::binding,
        &global_functions,
        &sound_codec::binding,
        &asnative::construction_test,
        &asnative::set_native,
    };
    return kAll;
}

// With a count of 2 this yields object and function. The list must hold at least that many
// entries, since first does not check at run time.
std::span<const ClassBinding* const> bootstrap_bindings() { return class_bindings().first(kBootstrapTables); }
// Takes everything after the bootstrap entries, starting with string, so the two parts never
// overlap and together cover the whole list.
std::span<const ClassBinding* const> library_bindings() { return class_bindings().subspan(kBootstrapTables); }

}  // namespace pennon_core::avm1::globals
