#pragma once
// The compiled test programs (tests/haxe) and the lines each is expected to
// trace.
#include <fstream>
#include <string>
#include <vector>

namespace avm2_test {

inline std::string program_movie(const std::string& name) {
    return std::string(AVM2_RUN_PROGRAMS) + "/" + name + ".swf";
}

inline std::vector<std::string> program_expected(const std::string& name) {
    std::ifstream in(std::string(AVM2_RUN_PROGRAMS) + "/" + name + ".expected");
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

}  // namespace avm2_test
