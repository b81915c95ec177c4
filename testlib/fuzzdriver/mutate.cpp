// Mutations: bit and byte changes, interesting and nearby values, runs erased,
// inserted and copied, splices, dictionary words, and the operands of recent
// comparisons written where the input held the other operand.
#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

#include "fuzz.hpp"

namespace pennon_fuzz {

namespace {

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

bool read_dictionary(const std::string& path, std::vector<Input>& out, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = "cannot read " + path;
        return false;
    }
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        std::size_t open = line.find('"');
        std::size_t first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos || line[first] == '#') continue;
        std::size_t close = line.rfind('"');
        if (open == std::string::npos || close == open) {
            error = path + ":" + std::to_string(number) + ": no quoted value";
            return false;
        }
        Input value;
        for (std::size_t i = open + 1; i < close; ++i) {
            if (line[i] != '\\') {
                value.push_back(static_cast<std::uint8_t>(line[i]));
                continue;
            }
            if (i + 1 >= close) break;
            char e = line[++i];
            if (e == 'x' && i + 2 < close && hex_digit(line[i + 1]) >= 0 && hex_digit(line[i + 2]) >= 0) {
                value.push_back(static_cast<std::uint8_t>(hex_digit(line[i + 1]) * 16 + hex_digit(line[i + 2])));
                i += 2;
            } else if (e == '\\' || e == '"') {
                value.push_back(static_cast<std::uint8_t>(e));
            } else {
                error = path + ":" + std::to_string(number) + ": unknown escape";
                return false;
            }
        }
        if (!value.empty()) out.push_back(std::move(value));
    }
    return true;
}

void Mutator::put_value(Input& d, std::uint64_t v, std::size_t width, bool big, std::size_t at) {
    for (std::size_t i = 0; i < width && at + i < d.size(); ++i)
        d[at + i] = static_cast<std::uint8_t>(v >> (8 * (big ? width - 1 - i : i)));
}

// Overwrites at a random place, or inserts there.
void Mutator::put_bytes(Input& d, const std::uint8_t* bytes, std::size_t n) {
    if (n == 0) return;
    std::size_t at = pick(d.size() + 1);
    if (pick(2) == 0 && at + n <= d.size()) {
        std::memcpy(d.data() + at, bytes, n);
    } else if (d.size() + n <= max_len) {
        d.insert(d.begin() + static_cast<long>(at), bytes, bytes + n);
    }
}

// Finds one operand of a recorded comparison in the input (either byte order)
// and writes the other in its place; without a match, writes it anywhere.
bool Mutator::replace_compared(Input& d) {
    for (int tries = 0; tries < 8; ++tries) {
        const CmpPair c = g_cmps[pick(kCmpSlots)];
        if (c.width == 0) continue;
        bool swap = pick(4) == 0;  // mostly the constant side is what to write
        std::uint64_t from = swap ? c.b : c.a;
        std::uint64_t to = swap ? c.a : c.b;
        switch (pick(4)) {
            case 0: to += 1; break;
            case 1: to -= 1; break;
            default: break;
        }
        bool big = pick(2);
        std::uint8_t pattern[8];
        for (std::size_t i = 0; i < c.width; ++i)
            pattern[i] = static_cast<std::uint8_t>(from >> (8 * (big ? c.width - 1 - i : i)));
        if (d.size() >= c.width) {
            std::size_t start = pick(d.size() - c.width + 1);
            auto hit = std::search(d.begin() + static_cast<long>(start), d.end(), pattern, pattern + c.width);
            if (hit == d.end()) hit = std::search(d.begin(), d.end(), pattern, pattern + c.width);
            if (hit != d.end()) {
                put_value(d, to, c.width, big, static_cast<std::size_t>(hit - d.begin()));
                return true;
            }
        }
        std::uint8_t bytes[8];
        for (std::size_t i = 0; i < c.width; ++i)
            bytes[i] = static_cast<std::uint8_t>(to >> (8 * (big ? c.width - 1 - i : i)));
        put_bytes(d, bytes, c.width);
        return true;
    }
    return false;
}

void Mutator::mutate(Input& d, const Input& other) {
    static const std::int64_t interesting[] = {0,
                                               1,
                                               -1,
                                               0x7f,
                                               0x80,
                                               0xff,
                                               0x100,
                                               0x7fff,
                                               0x8000,
                                               0xffff,
                                               0x10000,
                                               0x7fffffff,
                                               INT64_C(0x80000000),
                                               INT64_C(0xffffffff),
                                               16,
                                               32,
                                               64,
                                               -128,
                                               -32768};
    int rounds = 1 + static_cast<int>(pick(6));
    for (int r = 0; r < rounds; ++r) {
        switch (pick(13)) {
            case 0:
                if (!d.empty()) d[pick(d.size())] ^= static_cast<std::uint8_t>(1u << pick(8));
                break;
            case 1:
                if (!d.empty()) d[pick(d.size())] = static_cast<std::uint8_t>(next());
                break;
            case 2:  // an interesting value, 1/2/4/8 bytes, either order
                if (!d.empty())
                    put_value(d, static_cast<std::uint64_t>(interesting[pick(std::size(interesting))]),
                              std::size_t{1} << pick(4), pick(2), pick(d.size()));
                break;
            case 3: {  // a nearby value: add or subtract up to 16
                if (d.empty()) break;
                std::size_t width = std::size_t{1} << pick(3);
                std::size_t at = pick(d.size());
                bool big = pick(2);
                std::uint64_t v = 0;
                for (std::size_t i = 0; i < width && at + i < d.size(); ++i)
                    v |= std::uint64_t{d[at + i]} << (8 * (big ? width - 1 - i : i));
                std::uint64_t delta = 1 + pick(16);
                put_value(d, pick(2) ? v + delta : v - delta, width, big, at);
                break;
            }
            case 4:  // erase a run
                if (d.size() > 1) {
                    std::size_t at = pick(d.size());
                    std::size_t n = 1 + pick(std::min<std::size_t>(d.size() - at, 64));
                    d.erase(d.begin() + static_cast<long>(at), d.begin() + static_cast<long>(at + n));
                }
                break;
            case 5:  // insert random bytes, or one byte repeated
                if (d.size() < max_len) {
                    std::size_t n = 1 + pick(16);
                    std::size_t at = pick(d.size() + 1);
                    Input ins(n, static_cast<std::uint8_t>(next()));
                    if (pick(2))
                        for (auto& b : ins) b = static_cast<std::uint8_t>(next());
                    d.insert(d.begin() + static_cast<long>(at), ins.begin(), ins.end());
                }
                break;
            case 6:  // copy a chunk elsewhere, inserted or over
                if (d.size() > 2 && d.size() < max_len) {
                    std::size_t from = pick(d.size());
                    std::size_t n = 1 + pick(std::min<std::size_t>(d.size() - from, 64));
                    Input chunk(d.begin() + static_cast<long>(from), d.begin() + static_cast<long>(from + n));
                    put_bytes(d, chunk.data(), chunk.size());
                }
                break;
            case 7:  // splice with another corpus entry
                if (!other.empty() && !d.empty()) {
                    std::size_t cut = pick(d.size());
                    std::size_t from = pick(other.size());
                    if (pick(2)) {
                        d.resize(cut);
                        d.insert(d.end(), other.begin() + static_cast<long>(from), other.end());
                    } else {
                        std::size_t n = 1 + pick(std::min<std::size_t>(other.size() - from, 256));
                        put_bytes(d, other.data() + from, n);
                    }
                }
                break;
            case 8:  // truncate
                if (!d.empty()) d.resize(pick(d.size()));
                break;
            case 9:
            case 10:  // a dictionary word
                if (!dictionary.empty()) {
                    const Input& w = dictionary[pick(dictionary.size())];
                    put_bytes(d, w.data(), w.size());
                    break;
                }
                [[fallthrough]];
            case 11: {  // a string the code compared with
                const Word& w = g_words[pick(kWordSlots)];
                if (w.len) put_bytes(d, w.bytes, w.len);
                break;
            }
            case 12: replace_compared(d); break;
        }
    }
    if (d.size() > max_len) d.resize(max_len);
}

}  // namespace pennon_fuzz
