/*
 * Declares the functions that add native methods to a binder, so that a single caller can run them
 * without including each class's own header. They share one shape: the binder comes in by
 * reference and nothing is returned, so whatever a function adds has to go through that binder.
 */
#pragma once
// One registration function per class file; native_registry.cpp calls each.
namespace pennon_avm2_flash {

// A forward declaration is enough because the functions take only a reference. A source file that
// calls a member of the binder needs its full definition.
class NativeBinder;

// A definition must repeat the namespace and the parameter type exactly. With another parameter
// type it becomes a separate overload, and a call to the one declared here fails at link time.
void register_display_object(NativeBinder& b);
void register_display_object_container(NativeBinder& b);
void register_interactive_object(NativeBinder& b);
void register_sprite(NativeBinder& b);
void register_simple_button(NativeBinder& b);
void register_shape(NativeBinder& b);
void register_bitmap(NativeBinder& b);
void register_movie_clip(NativeBinder& b);
void register_stage(NativeBinder& b);
void register_loader_info(NativeBinder& b);
void register_loader(NativeBinder& b);
void register_url_loader(NativeBinder& b);
void register_navigate_to_url(NativeBinder& b);
void register_object_encoding(NativeBinder& b);
void register_xml_node(NativeBinder& b);
void register_multitouch(NativeBinder& b);
void register_game_input(NativeBinder& b);
void register_mouse_event(NativeBinder& b);
void register_graphics(NativeBinder& b);
void register_graphics_data(NativeBinder& b);
void register_bitmap_data(NativeBinder& b);
void register_shader_data(NativeBinder& b);
void register_shader_job(NativeBinder& b);
void register_timeouts(NativeBinder& b);
void register_builtin_support(NativeBinder& b);
void register_uninstantiable_classes(NativeBinder& b);
void register_timer(NativeBinder& b);
void register_system(NativeBinder& b);
void register_external_interface(NativeBinder& b);
void register_mouse(NativeBinder& b);
void register_collator(NativeBinder& b);
void register_text_format(NativeBinder& b);
void register_text_field(NativeBinder& b);
void register_text_field_methods(NativeBinder& b);
void register_style_sheet(NativeBinder& b);
void register_font(NativeBinder& b);
void register_bitmap_filter(NativeBinder& b);
void register_matrix3d(NativeBinder& b);
void register_transform(NativeBinder& b);
void register_generate_random_bytes(NativeBinder& b);
void register_net_connection(NativeBinder& b);
void register_responder(NativeBinder& b);
void register_shared_object(NativeBinder& b);
void register_local_connection(NativeBinder& b);
void register_file_reference(NativeBinder& b);
void register_net_stream(NativeBinder& b);
void register_socket(NativeBinder& b);
void register_xml_socket(NativeBinder& b);
void register_video(NativeBinder& b);
void register_sound(NativeBinder& b);
void register_byte_array(NativeBinder& b);
void register_sound_channel(NativeBinder& b);
void register_sound_mixer(NativeBinder& b);
void register_stage3d(NativeBinder& b);
void register_context3d(NativeBinder& b);
void register_index_buffer3d(NativeBinder& b);
void register_vertex_buffer3d(NativeBinder& b);
void register_program3d(NativeBinder& b);
void register_texture(NativeBinder& b);
void register_cube_texture(NativeBinder& b);
void register_rectangle_texture(NativeBinder& b);
namespace engine {
// These live in the nested namespace, so callers outside it write engine::register_text_line(b).
// Defining one directly in pennon_avm2_flash would create a different function and leave this one
// undefined.
void register_engine_formats(NativeBinder& b);
void register_content_elements(NativeBinder& b);
void register_text_block(NativeBinder& b);
void register_text_line(NativeBinder& b);
}  // namespace engine

}  // namespace pennon_avm2_flash
