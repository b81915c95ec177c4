#pragma once
// Movies run through pennon_harness (the player with its machines, frames on
// a fake clock at the movie's rate): what their scripts traced.
#include <cstdint>
#include <fstream>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "avm1asm/avm1asm.hpp"
#include "core/avm1/tests/library_twin.hpp"
#include "testlib/files/temp_folder.hpp"

namespace avm1_harness {

// The trace lines of `frames` frames of `movie`; the harness must end well.
inline std::string traces(std::span<const std::uint8_t> movie, int frames) {
    testlib::TempFolder dir("avm1-harness");
    const auto path = dir.path / "movie.swf";
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(movie.data()), static_cast<std::streamsize>(movie.size()));
    return avm1_twin::shell(std::string(HARNESS_EXE) + " --trace " + path.string() + " " + std::to_string(frames) +
                            " 2>/dev/null");
}

// The same for a movie assembled from `source`; one that does not assemble
// fails the test and traces nothing.
inline std::string traces_of_source(std::string_view source, int frames) {
    auto movie = avm1asm::assemble_movie(source);
    EXPECT_TRUE(movie) << movie.error().to_string();
    if (!movie) return {};
    return traces(*movie, frames);
}

// The fast program traces in one frame what the general one does, in SWF 6,
// 7, 8 and 10. Each marker must be in the general one's trace, so that two
// programs that both broke early do not pass by tracing alike.
inline void expect_same_traces(const std::string& fast, const std::string& general,
                               std::initializer_list<std::string_view> markers) {
    ASSERT_FALSE(fast.empty());
    ASSERT_FALSE(general.empty());
    for (const int version : {6, 7, 8, 10}) {
        SCOPED_TRACE(version);
        const std::string v = ".version " + std::to_string(version) + "\n";
        const std::string expected = traces_of_source(v + general, 1);
        for (const std::string_view marker : markers) EXPECT_NE(expected.find(marker), std::string::npos) << expected;
        EXPECT_EQ(traces_of_source(v + fast, 1), expected);
    }
}

}  // namespace avm1_harness
