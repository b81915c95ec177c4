// pennon_avm1asm [--block] [--version N] SOURCE OUT
// Assembles SOURCE into a movie (or, with --block, one raw action block).
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "avm1asm/avm1asm.hpp"

// Assembles the named source and writes the bytes out, with a separate exit status for each kind
// of failure: 64 for usage, 66 for an unreadable source, 65 for source that does not assemble, 73
// for output. The output is opened only after assembly succeeds, so a bad source leaves an
// existing output file as it was.
int main(int argc, char** argv) {
    bool block = false;
    int version = 10;
    std::string in, out;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--block") {
            block = true;
        } else if (arg == "--version" && i + 1 < argc) {
            version = std::atoi(argv[++i]);
        } else if (in.empty()) {
            in = arg;
        } else if (out.empty()) {
            out = arg;
        } else {
            // A third path empties `in`, so the usage check below refuses the whole command line.
            in.clear();
            break;
        }
    }
    // atoi gives 0 for a word without digits, which this range also refuses.
    if (in.empty() || out.empty() || version < 4 || version > 10) {
        std::cerr << "usage: pennon_avm1asm [--block] [--version 4-10] SOURCE OUT\n";
        return 64;
    }
    std::ifstream file(in, std::ios::binary);
    if (!file) {
        std::cerr << in << ": cannot read\n";
        return 66;
    }
    const std::string source((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    auto bytes =
        block ? avm1asm::assemble_block(source) : avm1asm::assemble_movie(source, static_cast<std::uint8_t>(version));
    if (!bytes) {
        std::cerr << in << ":" << bytes.error().line << ": " << bytes.error().message << "\n";
        return 65;
    }
    std::ofstream dest(out, std::ios::binary);
    dest.write(reinterpret_cast<const char*>(bytes->data()), static_cast<std::streamsize>(bytes->size()));
    if (!dest) {
        std::cerr << out << ": cannot write\n";
        return 73;
    }
    return 0;
}
