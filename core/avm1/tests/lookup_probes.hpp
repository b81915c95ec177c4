#pragma once
// What the lookup-cache tests share: the probe that reads a variable both
// cached and uncached, and the traced lines they compare.
#include <string>
#include <vector>

namespace avm1_lookup_probes {

// Traces "<cached>|<uncached>" for the variable v (the pool's first name
// is "v"; the second read pushes it as a literal, never cached).
inline constexpr const char* kProbe =
    " Push c:0\n GetVariable\n Push \"|\"\n StringAdd\n Push \"v\"\n GetVariable\n StringAdd\n"
    " Push 1, \"trace\"\n CallFunction\n Pop\n";

// The pool and p (no local scope object: its chain is the timeline's) and
// q (a local scope object made for each call), each running the probe.
inline std::string probe_functions() {
    return std::string("ConstantPool \"v\"\n") +
           "DefineFunction2 \"p\" regs=1 flags=SuppressThis|SuppressArguments|SuppressSuper () {\n" + kProbe +
           "}\nDefineFunction \"q\" () {\n" + kProbe + "}\n";
}

// The lines of a trace, each without its newline.
inline std::vector<std::string> lines_of(const std::string& out) {
    std::vector<std::string> lines;
    for (size_t at = 0, nl; (nl = out.find('\n', at)) != std::string::npos; at = nl + 1)
        lines.push_back(out.substr(at, nl - at));
    return lines;
}

}  // namespace avm1_lookup_probes
