// Writes a font file's face as a DefineFont3 movie for `haxe -swf-lib`: the
// font exported under a class name, with its DefineFontName.
//
// Usage: pennon_font_swf FONT_FILE FACE_INDEX FONT_NAME CLASS_NAME OUT.swf [CHARACTERS]
// CHARACTERS (UTF-8) default to printable ASCII.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "swfbuild/abc_builder.hpp"
#include "swfbuild/font_tags.hpp"

namespace {

std::vector<char32_t> utf8_chars(const std::string& s) {
    std::vector<char32_t> out;
    for (std::size_t i = 0; i < s.size();) {
        const unsigned char b = static_cast<unsigned char>(s[i]);
        const int n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        char32_t c = n == 1 ? b : b & (0x7F >> n);
        for (int k = 1; k < n && i + static_cast<std::size_t>(k) < s.size(); ++k)
            c = c << 6 | (static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]) & 0x3F);
        out.push_back(c);
        i += static_cast<std::size_t>(n);
    }
    return out;
}

void set_code(swfbuild::AbcBuilder& abc, std::uint32_t method, std::vector<std::uint8_t> code, std::uint32_t stack,
              std::uint32_t scope_from, std::uint32_t scope_to) {
    for (auto& b : abc.file().method_bodies) {
        if (b.method.value != method) continue;
        b.code = std::move(code);
        b.max_stack = stack;
        b.init_scope_depth = scope_from;
        b.max_scope_depth = scope_to;
    }
}

// `class NAME extends flash.text.Font`, made by its script and calling the
// Font constructor, so that haxe finds the class and players can make it.
std::vector<std::uint8_t> font_class_abc(const std::string& name) {
    swfbuild::AbcBuilder abc;
    using Ns = swfbuild::AbcBuilder::NsKind;
    const auto object = abc.public_name("Object");
    const auto font = abc.qname(abc.ns(Ns::Package, "flash.text"), "Font");
    const auto cls = abc.public_name(name);
    const auto index = abc.add_class(cls, font);
    abc.add_script({index});
    const auto& inst = abc.file().instances[index];
    const auto u8 = [](std::uint32_t v) { return static_cast<std::uint8_t>(v); };  // indices below 128
    // getlocal0, pushscope, getlocal0, constructsuper 0, returnvoid
    set_code(abc, inst.init_method.value, {0xD0, 0x30, 0xD0, 0x49, 0x00, 0x47}, 1, 3, 4);
    set_code(abc, abc.file().classes[index].init_method.value, {0xD0, 0x30, 0x47}, 1, 3, 4);
    // getlocal0, pushscope, getlex Object, pushscope, getlex Font, pushscope,
    // getlex Font, newclass, popscope, popscope, initproperty NAME, returnvoid
    set_code(abc, abc.file().scripts.back().init_method.value,
             {0xD0, 0x30, 0x60, u8(object), 0x30, 0x60, u8(font), 0x30, 0x60, u8(font), 0x58, u8(index), 0x1D, 0x1D,
              0x68, u8(cls), 0x47},
             2, 0, 3);
    return abc.bytes();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 6) {
        std::fprintf(stderr, "usage: %s FONT_FILE FACE_INDEX FONT_NAME CLASS_NAME OUT.swf [CHARACTERS]\n", argv[0]);
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    const std::vector<std::uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    swfbuild::FontTagSpec spec;
    spec.name = argv[3];
    spec.version = 3;
    if (argc > 6) {
        spec.chars = utf8_chars(argv[6]);
    } else {
        for (char32_t c = 0x20; c < 0x7F; ++c) spec.chars.push_back(c);
    }
    auto made = swfbuild::define_font_from_file(1, file, static_cast<std::uint32_t>(std::atoi(argv[2])), spec);
    if (made.body.empty()) {
        std::fprintf(stderr, "%s: no face %s in %s\n", argv[0], argv[2], argv[1]);
        return 1;
    }
    swfbuild::MovieBuilder movie(10);
    movie.file_attributes(0x08).stage(100, 100);
    movie.raw(75, made.body, true);
    movie.raw(88, swfbuild::define_font_name(1, spec.name, ""));
    movie.do_abc2(1, "", font_class_abc(argv[4]));
    movie.symbol_class({{1, argv[4]}});
    movie.show_frame().end();
    const auto swf = movie.build();
    std::ofstream out(argv[5], std::ios::binary);
    out.write(reinterpret_cast<const char*>(swf.data()), static_cast<std::streamsize>(swf.size()));
    return out ? 0 : 1;
}
