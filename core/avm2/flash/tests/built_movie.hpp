#pragma once
// Movies built with the SWF-building library around a haxe program's ABC,
// written to a temporary folder for the harness.
#include <fstream>
#include <string>

#include "harness.hpp"
#include "harness_run.hpp"
#include "testlib/swfbuild/swf_builder.hpp"

namespace flash_test {

// A movie whose first frame holds the program's ABC with its document class.
inline swfbuild::MovieBuilder movie_around(const std::string& name) {
    const avm2_run::Movie haxe = avm2_run::read_movie(program(name));
    swfbuild::MovieBuilder mb(10);
    mb.stage(100, 80).frame_rate(24).file_attributes(0x08);
    for (std::size_t i = 0; i < haxe.abc.size(); ++i) mb.do_abc2(haxe.abc_flags[i], "", haxe.abc[i]);
    mb.symbol_class({{0, haxe.document_class}});
    return mb;
}

inline void write_movie(swfbuild::MovieBuilder& mb, const std::filesystem::path& path) {
    const auto bytes = mb.build();
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace flash_test
