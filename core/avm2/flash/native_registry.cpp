#include "core/avm2/flash/native_registry.hpp"

#include <fmt/format.h>

#include "base/panic.hpp"
#include "core/avm2/builtin_natives.hpp"
#include "core/avm2/flash/registrations.hpp"
#include "core/avm2/run/natives.hpp"

namespace pennon_avm2_flash {

NativeBinder& NativeBinder::method(std::string_view name, avm2::NativeMethod host) {
    const auto index = avm2::builtin::native_method_index(name);
    if (!index) pennon::panic(fmt::format("{} is not a native method of the builtin library", name));
    tables_.methods.at(*index).host = host;
    return *this;
}

avm2::NativeClassEntry& NativeBinder::class_entry(std::uint32_t class_index) {
    if (class_index >= tables_.classes.size())
        pennon::panic(fmt::format("class index {} past the library", class_index));
    return tables_.classes[class_index];
}

NativeBinder& NativeBinder::allocator(std::uint32_t class_index, avm2::InstanceAllocator allocator) {
    class_entry(class_index).allocator = allocator;
    return *this;
}

NativeBinder& NativeBinder::call_handler(std::uint32_t class_index, avm2::NativeCallHandler handler) {
    class_entry(class_index).call_handler = handler;
    return *this;
}

NativeBinder& NativeBinder::custom_constructor(std::uint32_t class_index, avm2::NativeCallHandler handler) {
    class_entry(class_index).custom_constructor = handler;
    return *this;
}

const avm2::NativeTables& flash_native_tables() {
    static const avm2::NativeTables tables = [] {
        avm2::NativeTables t = avm2::run_native_tables();
        NativeBinder b(t);
        register_display_object(b);
        register_display_object_container(b);
        register_interactive_object(b);
        register_sprite(b);
        register_simple_button(b);
        register_shape(b);
        register_bitmap(b);
        register_movie_clip(b);
        register_stage(b);
        register_loader_info(b);
        register_loader(b);
        register_url_loader(b);
        register_navigate_to_url(b);
        register_object_encoding(b);
        register_xml_node(b);
        register_multitouch(b);
        register_game_input(b);
        register_mouse_event(b);
        register_graphics(b);
        register_graphics_data(b);
        register_bitmap_data(b);
        register_shader_data(b);
        register_shader_job(b);
        register_timeouts(b);
        register_builtin_support(b);
        register_uninstantiable_classes(b);
        register_timer(b);
        register_system(b);
        register_external_interface(b);
        register_mouse(b);
        register_collator(b);
        register_text_format(b);
        register_text_field(b);
        register_text_field_methods(b);
        register_style_sheet(b);
        register_font(b);
        register_bitmap_filter(b);
        register_matrix3d(b);
        register_transform(b);
        register_generate_random_bytes(b);
        register_net_connection(b);
        register_responder(b);
        register_shared_object(b);
        register_local_connection(b);
        register_file_reference(b);
        register_net_stream(b);
        register_socket(b);
        register_xml_socket(b);
        register_video(b);
        register_sound(b);
        register_byte_array(b);
        register_sound_channel(b);
        register_sound_mixer(b);
        register_stage3d(b);
        register_context3d(b);
        register_index_buffer3d(b);
        register_vertex_buffer3d(b);
        register_program3d(b);
        register_texture(b);
        register_cube_texture(b);
        register_rectangle_texture(b);
        engine::register_engine_formats(b);
        engine::register_content_elements(b);
        engine::register_text_block(b);
        engine::register_text_line(b);
        return t;
    }();
    return tables;
}

}  // namespace pennon_avm2_flash
