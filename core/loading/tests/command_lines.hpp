#pragma once
// The lines a shell command prints on its standard output, without their
// line ends: the harness's traces for tests that run it as a user does.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace pennon_loading::testing {

inline std::vector<std::string> command_lines(const std::string& cmd) {
    std::vector<std::string> out;
    std::unique_ptr<FILE, int (*)(FILE*)> p(popen(cmd.c_str(), "r"), pclose);
    if (!p) return out;
    char buf[512];
    std::string line;
    while (std::fgets(buf, sizeof buf, p.get())) {
        line += buf;
        if (line.back() != '\n') continue;
        line.pop_back();
        out.push_back(std::move(line));
        line.clear();
    }
    if (!line.empty()) out.push_back(std::move(line));
    return out;
}

}  // namespace pennon_loading::testing
