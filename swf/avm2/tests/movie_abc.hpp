#pragma once
// Test support: the ABC files of the uncompressed haxe movies made by
// fixtures/make.sh, and an allocation probe.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace bytecode_test {

std::vector<std::uint8_t> read_file(const std::string& path);
// The path of a compiled fixture movie ("Classes" -> .../Classes.swf).
std::string fixture_movie(const std::string& name);
// The ABC bodies of every DoAbc and DoAbc2 tag of a movie, in tag order.
std::vector<std::vector<std::uint8_t>> abc_blocks(const std::vector<std::uint8_t>& swf);
std::vector<std::vector<std::uint8_t>> movie_abc(const std::string& name);

// The largest single allocation made while a probe is alive.
class AllocationProbe {
public:
    AllocationProbe();
    ~AllocationProbe();
    std::size_t largest() const;
};

}  // namespace bytecode_test
