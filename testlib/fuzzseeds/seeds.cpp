// Writes seed inputs for the SWF fuzz targets, built with the SWF-building
// library: whole movies with stored bodies (so that mutations reach the tags
// rather than a compressed stream), the same movies compressed, bare tag
// streams, downloads, action blocks, ABC files and shape bodies.
//
//   pennon_fuzz_seeds KIND DIR
//
// KIND is movie, stream, tagstream, actions, abc or shape.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "swfbuild/swf_builder.hpp"

namespace {

using namespace swfbuild;
namespace fs = std::filesystem;

using Seeds = std::vector<std::pair<std::string, Bytes>>;

// ---- ABC -------------------------------------------------------------------

void u30(ByteWriter& w, std::uint32_t v) { w.encoded_u32(v); }

void abc_string(ByteWriter& w, std::string_view s) {
    u30(w, static_cast<std::uint32_t>(s.size()));
    w.bytes({reinterpret_cast<const std::uint8_t*>(s.data()), s.size()});
}

// A method body: max stack, locals, scope depths, code, no exceptions or traits.
void abc_body(ByteWriter& w, std::uint32_t method, const Bytes& code) {
    u30(w, method);
    u30(w, 4);
    u30(w, 2);
    u30(w, 0);
    u30(w, 2);
    u30(w, static_cast<std::uint32_t>(code.size()));
    w.bytes(code);
    u30(w, 0);
    u30(w, 0);
}

// A script with one class "Main" extending Object: a constant pool with every
// kind, a slot, a method trait and bodies using common instructions.
Bytes abc_file(bool with_class) {
    ByteWriter w;
    w.u16(16).u16(46);
    // Integers, unsigned integers, doubles.
    u30(w, 3);
    u30(w, static_cast<std::uint32_t>(-5));
    u30(w, 70000);
    u30(w, 2);
    u30(w, 4000000000u);
    u30(w, 2);
    w.f64(3.5);
    // Strings: 1 "", 2 "Main", 3 "Object", 4 "value", 5 "run", 6 "trace", 7 "flash.display".
    const char* strings[] = {"", "Main", "Object", "value", "run", "trace", "flash.display"};
    u30(w, 8);
    for (const char* s : strings) abc_string(w, s);
    // Namespaces: 1 package "", 2 package "flash.display", 3 private.
    u30(w, 4);
    w.u8(0x16);
    u30(w, 1);
    w.u8(0x16);
    u30(w, 7);
    w.u8(0x05);
    u30(w, 2);
    // Namespace sets: 1 {1, 2}.
    u30(w, 2);
    u30(w, 2);
    u30(w, 1);
    u30(w, 2);
    // Multinames: 1 Main, 2 Object, 3 value, 4 run, 5 trace (multiname), 6 runtime late.
    u30(w, 7);
    for (std::uint32_t name : {2u, 3u, 4u, 5u}) {
        w.u8(0x07);
        u30(w, 1);
        u30(w, name);
    }
    w.u8(0x09);
    u30(w, 6);
    u30(w, 1);
    w.u8(0x1B);
    u30(w, 1);
    // Methods: 0 script init, 1 class init, 2 instance init, 3 run(int, optional).
    u30(w, 4);
    for (int m = 0; m < 3; ++m) {
        u30(w, 0);
        u30(w, 0);
        u30(w, 0);
        w.u8(0);
    }
    u30(w, 2);
    u30(w, 0);
    u30(w, 0);
    u30(w, 0);
    u30(w, 4);          // ~Any param, ~Any param, name "run"
    w.u8(0x08 | 0x80);  // HAS_OPTIONAL | HAS_PARAM_NAMES
    u30(w, 1);
    u30(w, 1);
    w.u8(0x03);
    u30(w, 4);
    u30(w, 5);
    // No metadata.
    u30(w, 0);
    std::uint32_t classes = with_class ? 1 : 0;
    u30(w, classes);
    if (with_class) {
        // Instance: name, super, flags (sealed), no interfaces, init, traits.
        u30(w, 1);
        u30(w, 2);
        w.u8(0x01);
        u30(w, 0);
        u30(w, 2);
        u30(w, 2);
        u30(w, 3);  // slot "value" of type Object with a default
        w.u8(0x00);
        u30(w, 0);
        u30(w, 2);
        u30(w, 1);
        w.u8(0x03);
        u30(w, 4);  // method "run"
        w.u8(0x01);
        u30(w, 0);
        u30(w, 3);
        // Class: static init, no traits.
        u30(w, 1);
        u30(w, 0);
    }
    // Script: init method 0, a class trait.
    u30(w, 1);
    u30(w, 0);
    u30(w, classes);
    if (with_class) {
        u30(w, 1);
        w.u8(0x04);
        u30(w, 1);
        u30(w, 0);
    }
    // Bodies.
    u30(w, 4);
    abc_body(w, 0, {0xD0, 0x30, 0x65, 0x00, 0x60, 0x02, 0x30, 0x60, 0x02, 0x58, 0x00, 0x1D, 0x68, 0x01, 0x47});
    abc_body(w, 1, {0xD0, 0x30, 0x47});
    abc_body(w, 2, {0xD0, 0x49, 0x00, 0xD0, 0x24, 0x07, 0x68, 0x03, 0x47});
    abc_body(w, 3, {0xD0, 0x30, 0xD1, 0x12, 0x06, 0x00, 0x00, 0x2C, 0x06, 0x10, 0x03, 0x00,
                    0x00, 0x2D, 0x01, 0xA0, 0x5D, 0x05, 0x2C, 0x04, 0x4F, 0x05, 0x01, 0x1B,
                    0x05, 0x00, 0x00, 0x01, 0x01, 0x00, 0x00, 0xD0, 0x66, 0x03, 0x48});
    return w.take();
}

// ---- AVM1 --------------------------------------------------------------------

Bytes u16le(std::uint16_t v) { return {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8)}; }

Bytes cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

Bytes define_function(std::string_view name, const Bytes& body) {
    ByteWriter w;
    w.str(name).u16(1).str("x").u16(static_cast<std::uint16_t>(body.size()));
    ActionBuilder a;
    a.action(0x9B, w.data());
    return cat({a.bytes(), body});
}

Bytes define_function2(const Bytes& body) {
    ByteWriter w;
    w.str("f2").u16(2).u8(4).u16(0x0001 | 0x0004 | 0x0010);  // preload this, arguments, super
    w.u8(1).str("a").u8(0).str("b").u16(static_cast<std::uint16_t>(body.size()));
    ActionBuilder a;
    a.action(0x8E, w.data());
    return cat({a.bytes(), body});
}

Bytes try_block(const Bytes& tried, const Bytes& caught, const Bytes& finally) {
    ByteWriter w;
    w.u8(0x03).u16(static_cast<std::uint16_t>(tried.size())).u16(static_cast<std::uint16_t>(caught.size()));
    w.u16(static_cast<std::uint16_t>(finally.size())).str("e");
    ActionBuilder a;
    a.action(0x8F, w.data());
    return cat({a.bytes(), tried, caught, finally});
}

Bytes actions_basic() {
    ActionBuilder a;
    a.constant_pool({"x", "y", "hello"}).push_string("x").push_int(5).set_variable();
    a.push_string("x").get_variable().push_double(2.5).op(0x47).trace();  // add2
    a.goto_frame(3).goto_label("start").play().stop();
    Bytes push_kinds = cat({Bytes{0x96, 0x13, 0x00}, Bytes{0x02, 0x03, 0x05, 0x01, 0x08, 0x00, 0x09}, u16le(0x0100),
                            Bytes{0x04, 0x01, 0x06}, Bytes(8, 0), Bytes{0x00, 'a', 0x00}});
    ActionBuilder tail;
    tail.action(0x99, u16le(2)).op(0x17).op(0x17);                        // jump over two pops
    tail.push_int(1).action(0x9D, u16le(1)).op(0x06);                     // if
    tail.action(0x83, cat({Bytes{'u', 0}, Bytes{'_', 'b', 0}}));          // get url
    tail.action(0x8B, Bytes{'t', 'a', 'r', 'g', 0});                      // set target
    tail.action(0x9F, Bytes{0x01}).action(0x9A, Bytes{0x40});             // goto frame 2, get url 2
    tail.action(0x8A, cat({u16le(4), Bytes{2}})).action(0x8D, Bytes{3});  // wait for frame
    tail.action(0x87, Bytes{1});                                          // store register
    tail.end();
    return cat({a.bytes(), push_kinds, tail.bytes()});
}

Bytes actions_functions() {
    ActionBuilder body;
    body.push_string("x").get_variable().trace().op(0x3E);  // return
    ActionBuilder with_body;
    with_body.push_string("y").get_variable().op(0x17);
    ActionBuilder w;
    w.push_string("o").get_variable();
    w.action(0x94, u16le(static_cast<std::uint16_t>(with_body.bytes().size())));
    ActionBuilder caught;
    caught.push_string("e").get_variable().trace();
    ActionBuilder fin;
    fin.stop();
    return cat({define_function("f", body.bytes()), define_function2(body.bytes()), w.bytes(), with_body.bytes(),
                try_block(body.bytes(), caught.bytes(), fin.bytes()), Bytes{0x00}});
}

// ---- shapes and movies -------------------------------------------------------

std::vector<GradientStop> stops() { return {{0, {255, 0, 0, 255}}, {128, {0, 255, 0, 128}}, {255, {0, 0, 255, 255}}}; }

ShapeBuilder every_fill_shape(std::uint8_t version, std::uint16_t id) {
    ShapeBuilder s(version, id);
    s.bounds({0, 2000, 0, 2000});
    if (version == 4) s.edge_bounds({20, 1980, 20, 1980}).flags(0x01);
    auto solid = s.fill(Fill::solid({10, 20, 30, 200}));
    auto linear = s.fill(Fill::linear(stops(), Matrix::scale(0.05, 0.05, 1000, 1000)));
    auto radial = s.fill(Fill::radial(stops()));
    if (version == 4) s.fill(Fill::focal_gradient(stops(), 0.5));
    auto bitmap = s.fill(Fill::bitmap(7, Matrix::scale(20, 20)));
    Line thick;
    thick.width = 60;
    thick.color = {0, 0, 0, 255};
    if (version == 4) {
        thick.flags = 0x0008 | 0x2000;  // fill, miter joins
        thick.miter = 3;
        thick.fill = Fill::linear(stops());
    }
    auto line = s.line(thick);
    s.move_to(0, 0).fill0(solid).line_style(line).line_to(1000, 0).line_to(0, 1000).line_to(-1000, 0).line_to(0, -1000);
    s.move_to(1000, 1000).fill1(linear).curve_to(500, -500, 500, 500).line_to(-1000, 0);
    s.fill0(radial).line_to(0, 500).curve_to(-200, 0, -200, -200);
    s.fill1(bitmap).line_to(300, 700);
    s.new_styles({Fill::solid({1, 2, 3, 255})}, {Line{}});
    s.fill0(1).line_style(1).move_to(100, 100).line_to(50, 0).line_to(0, 50).line_to(-50, -50);
    return s;
}

Bytes define_font3(bool layout) {
    ShapeBuilder a(1, 0), b(1, 0);
    a.fill1(1).move_to(0, 0).line_to(400, 0).line_to(0, -600).line_to(-400, 600);
    b.fill1(1).move_to(0, 0).curve_to(200, -300, 200, 300).line_to(-400, 0);
    Bytes ga = a.glyph(), gb = b.glyph();
    ByteWriter w;
    w.u16(3).u8(static_cast<std::uint8_t>(0x04 | (layout ? 0x80 : 0))).u8(1).u8(4).bytes(Bytes{'S', 'a', 'n', 's'});
    w.u16(2);
    std::uint16_t table = 2 * 2 + 2;
    w.u16(table).u16(static_cast<std::uint16_t>(table + ga.size()));
    w.u16(static_cast<std::uint16_t>(table + ga.size() + gb.size()));
    w.bytes(ga).bytes(gb).u16('A').u16('B');
    if (layout) {
        w.u16(800).u16(200).i16(40).i16(500).i16(520);
        w.rect({0, 400, -600, 0}).rect({0, 400, -300, 300});
        w.u16(1).u16('A').u16('B').i16(-20);
    }
    return w.take();
}

Bytes define_morph_shape() {
    ShapeBuilder start(1, 0), end(1, 0);
    start.fill0(1).line_style(1).move_to(0, 0).line_to(1000, 0).line_to(0, 1000).line_to(-1000, -1000);
    end.move_to(100, 100).line_to(800, 0).curve_to(0, 400, 0, 400).line_to(-800, -800);
    Bytes s = start.glyph(), e = end.glyph();
    ByteWriter styles;
    styles.u8(2);
    styles.u8(0x00).rgba({255, 0, 0, 255}).rgba({0, 0, 255, 128});
    styles.u8(0x10).matrix({}).matrix(Matrix::scale(2, 2));
    styles.u8(2).u8(0).rgba({0, 0, 0, 255}).rgba({0, 0, 0, 255}).u8(255).rgba({255, 255, 255, 255}).rgba({0, 0, 0, 0});
    styles.u8(1).u16(20).u16(80).rgba({9, 9, 9, 255}).rgba({90, 90, 90, 255});
    ByteWriter w;
    w.u16(4).rect({0, 1000, 0, 1000}).rect({100, 900, 100, 900});
    w.u32(static_cast<std::uint32_t>(styles.size() + s.size()));
    w.bytes(styles.data()).bytes(s).bytes(e);
    return w.take();
}

Bytes define_edit_text() {
    ByteWriter w;
    w.u16(5).rect({0, 2000, 0, 400});
    w.u8(0x80 | 0x08 | 0x01).u8(0x20 | 0x01);  // has text, max length, has font; HTML, uses outlines
    w.u16(3).u16(240).u16(100).str("name").str("<b>hi</b>");
    return w.take();
}

Bytes define_text() {
    ByteWriter w;
    w.u16(6).rect({0, 1000, 0, 400}).matrix({}).u8(2).u8(4);
    w.u8(0x80 | 0x08 | 0x04 | 0x01).u16(3).rgb({0, 0, 0, 255}).i16(10).u16(240);  // font, colour, x, height
    w.u8(2).u8(0b00'0101'00).u8(0b1010'0000);  // glyph 0 advance 5, glyph 1 advance 8
    w.u8(0);
    return w.take();
}

TagStream sprite_with_places(std::uint8_t swf_version) {
    TagStream s;
    Place p1;
    p1.version = 1;
    p1.id = 1;
    p1.matrix = Matrix::translate(100, 100);
    s.place(p1).show_frame();
    Place p2;
    p2.depth = 2;
    p2.id = 1;
    p2.matrix = Matrix::scale(1.5, 0.5, 20, 40);
    CxForm cx;
    cx.mul[3] = 128;
    cx.add[0] = 30;
    p2.cxform = cx;
    p2.ratio = 3;
    p2.name = "clip";
    p2.clip_depth = 5;
    if (swf_version >= 5)
        p2.clip_actions =
            clip_actions(swf_version, {{0x0001 | 0x0080, std::nullopt, ActionBuilder().stop().end().bytes()},
                                       {0x00020000, 0x20, ActionBuilder().play().end().bytes()}});
    s.place(p2).show_frame();
    Place p3;
    p3.version = 3;
    p3.depth = 3;
    p3.id = 1;
    p3.class_name = "Main";
    p3.filters = {blur_filter(4, 4, 2), glow_filter({255, 0, 0, 255}, 6, 6, 1.5, 0x80 | 1),
                  drop_shadow_filter({0, 0, 0, 128}, 4, 4, 0.78, 4, 1, 0x20 | 1)};
    const float matrix[20] = {1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0};
    p3.filters.push_back(color_matrix_filter(matrix));
    p3.blend_mode = 3;
    p3.cache_as_bitmap = 1;
    p3.visible = 1;
    p3.background = Rgba{1, 2, 3, 255};
    s.place(p3);
    Place p4 = p3;
    p4.version = 4;
    p4.depth = 4;
    p4.amf = {0x0A, 0x0B, 0x01, 0x01};
    s.place(p4).show_frame();
    s.remove(2).remove_v1(1, 1).frame_label("lbl", true).show_frame();
    return s;
}

MovieBuilder& tags_of_every_kind(MovieBuilder& m) {
    const std::uint8_t v = m.version();
    m.file_attributes(v >= 9 ? 0x08 | 0x01 : 0x01).background({0x33, 0x66, 0x99, 255});
    if (v >= 9) m.scenes({{0, "Scene 1"}, {2, "Two"}}, {{0, "start"}, {1, "mid"}});
    m.raw(77, Bytes{'<', 'x', '/', '>', 0});                         // metadata
    m.raw(65, cat({u16le(1000), u16le(60)}));                        // script limits
    m.raw(64, Bytes{0, 0, 'p', 0});                                  // debugger
    m.raw(56, cat({u16le(1), u16le(1), Bytes{'S', 'h', 0}}));        // export
    m.raw(87, cat({u16le(9), Bytes{0, 0, 0, 0}, Bytes{1, 2, 3}}));   // binary data
    m.raw(88, cat({u16le(3), Bytes{'S', 0, 'c', 0}}));               // font name
    m.raw(74, cat({u16le(5), Bytes{0x48}, Bytes(8, 0), Bytes{0}}));  // text settings
    for (std::uint8_t sv : {1, 2, 3, 4}) m.define_shape(every_fill_shape(sv, static_cast<std::uint16_t>(sv)));
    m.raw(75, define_font3(true)).raw(48, define_font3(false)).raw(46, define_morph_shape());
    m.raw(37, define_edit_text()).raw(11, define_text());
    m.define_sprite(10, sprite_with_places(v));
    m.do_action(actions_basic()).do_init_action(10, actions_functions());
    if (v >= 9) m.do_abc2(1, "main", abc_file(true)).do_abc(abc_file(false)).symbol_class({{0, "Main"}, {10, "Clip"}});
    m.place(Place{}).show_frame();
    return m;
}

// Small movies of one kind each, and a whole one, for SWF versions 6, 8 and 10.
std::vector<std::pair<std::string, MovieBuilder>> movies() {
    std::vector<std::pair<std::string, MovieBuilder>> out;
    for (std::uint8_t v : {6, 8, 10}) {
        std::string tag = "v" + std::to_string(v);
        MovieBuilder whole(v);
        tags_of_every_kind(whole);
        out.emplace_back("whole-" + tag, std::move(whole));
        MovieBuilder shapes(v);
        for (std::uint8_t sv : {1, 2, 3, 4}) shapes.define_shape(every_fill_shape(sv, sv));
        shapes.show_frame();
        out.emplace_back("shapes-" + tag, std::move(shapes));
        MovieBuilder sprite(v);
        sprite.define_sprite(1, sprite_with_places(v)).show_frame();
        out.emplace_back("sprite-" + tag, std::move(sprite));
        MovieBuilder actions(v);
        actions.do_action(actions_basic()).do_action(actions_functions()).show_frame();
        out.emplace_back("actions-" + tag, std::move(actions));
        MovieBuilder fonts(v);
        fonts.raw(75, define_font3(true)).raw(48, define_font3(false)).raw(46, define_morph_shape());
        fonts.raw(37, define_edit_text()).raw(11, define_text()).show_frame();
        out.emplace_back("text-" + tag, std::move(fonts));
    }
    MovieBuilder abc(10);
    abc.file_attributes(0x08).do_abc2(1, "main", abc_file(true)).symbol_class({{0, "Main"}}).show_frame();
    out.emplace_back("abc-v10", std::move(abc));
    return out;
}

// ---- kinds -------------------------------------------------------------------

Seeds movie_seeds() {
    Seeds out;
    for (auto& [name, m] : movies()) out.emplace_back(name + ".swf", m.build());
    return out;
}

// The first byte picks the chunk size of the download, the rest is the file.
Seeds stream_seeds() {
    Seeds out;
    std::uint8_t chunk = 0;
    for (auto& [name, m] : movies()) {
        if (!name.starts_with("whole") && !name.starts_with("shapes")) continue;
        for (auto [suffix, c] :
             {std::pair{"-fws", Compression::None}, {"-cws", Compression::Zlib}, {"-zws", Compression::Lzma}}) {
            Bytes seed{chunk};
            chunk = static_cast<std::uint8_t>(chunk * 5 + 7);
            Bytes file = m.compression(c).build();
            seed.insert(seed.end(), file.begin(), file.end());
            out.emplace_back(name + suffix, std::move(seed));
        }
    }
    return out;
}

// The first byte is the SWF version, the second says whether ABC is listed;
// then the tag stream after the movie header.
Seeds tagstream_seeds() {
    Seeds out;
    for (auto& [name, m] : movies()) {
        Bytes data = m.data();
        data.push_back(0);
        data.push_back(0);
        Bytes seed{m.version(), 1};
        seed.insert(seed.end(), data.begin(), data.end());
        out.emplace_back(name, std::move(seed));
    }
    return out;
}

Seeds action_seeds() { return {{"basic", actions_basic()}, {"functions", actions_functions()}}; }

Seeds abc_seeds() { return {{"class", abc_file(true)}, {"script", abc_file(false)}}; }

// The first byte picks the shape version (its value % 4 + 1).
Seeds shape_seeds() {
    Seeds out;
    for (std::uint8_t v : {1, 2, 3, 4}) {
        Bytes seed{static_cast<std::uint8_t>(v - 1)};
        Bytes body = every_fill_shape(v, 1).body();
        seed.insert(seed.end(), body.begin(), body.end());
        out.emplace_back("every-fill-v" + std::to_string(v), std::move(seed));
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    const std::map<std::string, std::function<Seeds()>> kinds = {
        {"movie", movie_seeds},    {"stream", stream_seeds}, {"tagstream", tagstream_seeds},
        {"actions", action_seeds}, {"abc", abc_seeds},       {"shape", shape_seeds},
    };
    if (argc != 3 || !kinds.contains(argv[1])) {
        std::fprintf(stderr, "usage: pennon_fuzz_seeds movie|stream|tagstream|actions|abc|shape DIR\n");
        return 2;
    }
    fs::create_directories(argv[2]);
    for (const auto& [name, bytes] : kinds.at(argv[1])()) {
        std::ofstream out(fs::path(argv[2]) / name, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            std::fprintf(stderr, "pennon_fuzz_seeds: cannot write %s\n", name.c_str());
            return 1;
        }
    }
    return 0;
}
