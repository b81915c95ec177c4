// A fuzz target that only hashes every input it is given and prints the hash
// at exit: two runs that print the same line walked the same inputs.
#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace {

struct Walk {
    std::uint64_t hash = 0xcbf29ce484222325ull;
    std::uint64_t inputs = 0;
    ~Walk() {
        std::printf("probe: %llu inputs, hash %016llx\n", static_cast<unsigned long long>(inputs),
                    static_cast<unsigned long long>(hash));
    }
};
Walk walk;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ++walk.inputs;
    for (std::size_t i = 0; i < size; ++i) walk.hash = (walk.hash ^ data[i]) * 0x100000001b3ull;
    walk.hash = (walk.hash ^ size) * 0x100000001b3ull;
    return 0;
}
