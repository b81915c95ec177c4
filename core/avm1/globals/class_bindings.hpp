/*
 * Declares the constant tables through which script classes and global functions are described, so
 * that one list can take their addresses without seeing their contents. Each table sits in a
 * namespace of its own, which lets most of them share the name binding. The extern matters: a
 * constexpr variable at namespace scope is private to its file unless an earlier declaration made
 * it external. A file that defines a table must therefore include this header first and use the
 * same namespace and name. Declaring a table here does not enlist it; class_bindings() does that.
 */
#pragma once
// The binding table of each class bound by one (defined in the class's file).
#include "core/avm1/globals/binding.hpp"

namespace pennon_core::avm1::globals {

namespace asnative {
// ASnative 2 and 4.
extern const ClassBinding construction_test;
extern const ClassBinding set_native;
}  // namespace asnative
// The global functions of ASnative 100.
extern const ClassBinding global_functions;
namespace string {
extern const ClassBinding binding;
}
namespace array {
extern const ClassBinding binding;
}
namespace object {
// This table and the one for function lead the list in class_bindings(); the order of declarations
// here has no effect on that.
extern const ClassBinding binding;
}
namespace function {
extern const ClassBinding binding;
}
namespace bitmap_data {
extern const ClassBinding binding;
}
namespace date {
extern const ClassBinding binding;
}
namespace math {
extern const ClassBinding binding;
}
namespace stage {
extern const ClassBinding binding;
}
namespace key {
extern const ClassBinding binding;
}
namespace mouse {
extern const ClassBinding binding;
}
namespace selection {
extern const ClassBinding binding;
}
namespace bitmap_filter {
extern const ClassBinding binding;
}
namespace drop_shadow_filter {
extern const ClassBinding binding;
}
namespace blur_filter {
extern const ClassBinding binding;
}
namespace glow_filter {
extern const ClassBinding binding;
}
namespace bevel_filter {
extern const ClassBinding binding;
}
namespace gradient_filter {
// Two tables in one namespace, because gradient glow and gradient bevel share one payload type and
// differ in kind.
extern const ClassBinding glow, bevel;
}
namespace convolution_filter {
extern const ClassBinding binding;
}
namespace color_matrix_filter {
extern const ClassBinding binding;
}
namespace displacement_map_filter {
extern const ClassBinding binding;
}
namespace xml_socket {
extern const ClassBinding binding;
}
namespace net_connection {
extern const ClassBinding binding;
}
namespace local_connection {
extern const ClassBinding binding;
}
namespace net_stream {
extern const ClassBinding binding;
}
namespace load_vars {
extern const ClassBinding binding;
}
namespace external_interface {
extern const ClassBinding binding;
}
namespace shared_object {
extern const ClassBinding binding;
}
namespace file_reference {
// The second table is listed right after the first in class_bindings().
extern const ClassBinding binding, list_binding;
}
namespace system {
// Five tables from one namespace, each entered separately in the list.
extern const ClassBinding binding, capabilities, security, ime, product;
}
namespace xml {
// Neither table is called plain binding, so code must name the one it means.
extern const ClassBinding node_binding, document_binding;
}
namespace text_field {
extern const ClassBinding binding;
}
namespace text_format {
extern const ClassBinding binding;
}
namespace color {
extern const ClassBinding binding;
}
namespace color_transform {
extern const ClassBinding binding;
}
namespace transform {
extern const ClassBinding binding;
}
namespace text_snapshot {
extern const ClassBinding binding;
}
namespace style_sheet {
extern const ClassBinding binding;
}
namespace movie_clip_loader {
extern const ClassBinding binding;
}
namespace sound {
extern const ClassBinding binding;
}
namespace button {
extern const ClassBinding binding;
}
namespace video {
extern const ClassBinding binding;
}
namespace boolean {
extern const ClassBinding binding;
}
namespace number {
extern const ClassBinding binding;
}
namespace timers {
extern const ClassBinding binding;
}
namespace movie_clip_drawing {
extern const ClassBinding binding;
}
namespace movie_clip {
extern const ClassBinding binding;
}
namespace sound_codec {
extern const ClassBinding binding;
}
namespace stubs {
// Each name needs its own entry in class_bindings(), as these tables are not grouped in any way.
extern const ClassBinding print_job, microphone, camera, accessibility, stage_capture, action_generator, configuration,
    asset_cache, remote_lso_usage;
}

}  // namespace pennon_core::avm1::globals
