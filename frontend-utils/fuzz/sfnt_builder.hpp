#pragma once
// Face files made from parts: an sfnt with the few tables a face needs to
// open, the character map given whole, optionally inside a collection. The
// fuzz target feeds it fuzzed tables; the tests build the edge cases with it.
#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace pennon_frontend::sfnt {

using Bytes = std::vector<std::uint8_t>;

inline void put16(Bytes& b, std::uint32_t v) {
    b.push_back(static_cast<std::uint8_t>(v >> 8));
    b.push_back(static_cast<std::uint8_t>(v));
}
inline void put32(Bytes& b, std::uint32_t v) {
    put16(b, v >> 16);
    put16(b, v & 0xFFFF);
}

// One table of a face: its tag and bytes.
using Table = std::pair<std::string, Bytes>;

// The tables every face here carries besides its character map: 16 glyphs.
inline std::vector<Table> base_tables() {
    Bytes head;
    put32(head, 0x00010000);  // version
    put32(head, 0x00010000);  // font revision
    put32(head, 0);           // checksum adjustment
    put32(head, 0x5F0F3CF5);  // magic
    put16(head, 0);           // flags
    put16(head, 1000);        // units per em
    head.resize(50, 0);       // dates and bounds
    put16(head, 0);           // index to loc format
    put16(head, 0);           // glyph data format
    Bytes maxp;
    put32(maxp, 0x00005000);
    put16(maxp, 16);
    Bytes hhea;
    put32(hhea, 0x00010000);
    hhea.resize(34, 0);
    put16(hhea, 1);  // one horizontal metric
    Bytes hmtx;
    put16(hmtx, 500);
    put16(hmtx, 0);
    Bytes loca(17 * 2, 0);
    Bytes glyf;
    return {{"head", head}, {"hhea", hhea}, {"hmtx", hmtx}, {"loca", loca}, {"glyf", glyf}, {"maxp", maxp}};
}

// An sfnt of the tables (sorted by tag as the format asks).
inline Bytes face(std::vector<Table> tables, std::uint32_t at = 0) {
    std::sort(tables.begin(), tables.end());
    Bytes out;
    put32(out, 0x00010000);
    put16(out, static_cast<std::uint32_t>(tables.size()));
    put16(out, 0);
    put16(out, 0);
    put16(out, 0);
    std::uint32_t offset = at + 12 + 16 * static_cast<std::uint32_t>(tables.size());
    std::vector<std::uint32_t> offsets;
    for (const auto& [tag, bytes] : tables) {
        for (int i = 0; i < 4; ++i) out.push_back(i < static_cast<int>(tag.size()) ? tag[i] : ' ');
        put32(out, 0);
        put32(out, offset);
        put32(out, static_cast<std::uint32_t>(bytes.size()));
        offsets.push_back(offset);
        offset += (static_cast<std::uint32_t>(bytes.size()) + 3) & ~3u;
    }
    for (const auto& [tag, bytes] : tables) {
        out.insert(out.end(), bytes.begin(), bytes.end());
        out.resize((out.size() + 3) & ~std::size_t{3}, 0);
    }
    return out;
}

// A face with this character map.
inline Bytes face_with_cmap(const Bytes& cmap) {
    auto tables = base_tables();
    tables.emplace_back("cmap", cmap);
    return face(std::move(tables));
}

// A collection of the faces' character maps, one face each.
inline Bytes collection(const std::vector<Bytes>& cmaps) {
    Bytes out;
    put32(out, 0x74746366);  // "ttcf"
    put32(out, 0x00010000);
    put32(out, static_cast<std::uint32_t>(cmaps.size()));
    const std::uint32_t header = 12 + 4 * static_cast<std::uint32_t>(cmaps.size());
    std::vector<Bytes> faces;
    std::uint32_t at = header;
    for (const auto& c : cmaps) {
        auto tables = base_tables();
        tables.emplace_back("cmap", c);
        faces.push_back(face(std::move(tables), at));
        put32(out, at);
        at += static_cast<std::uint32_t>(faces.back().size());
    }
    for (const auto& f : faces) out.insert(out.end(), f.begin(), f.end());
    return out;
}

// A character map of one subtable: format 4 (one segment) or format 12 (one
// group), mapping [first, last] to glyphs from 1.
inline Bytes cmap_one(std::uint16_t platform, std::uint16_t encoding, std::uint16_t format, std::uint32_t first,
                      std::uint32_t last) {
    Bytes sub;
    if (format == 4) {
        put16(sub, 4);
        put16(sub, 32);  // length
        put16(sub, 0);
        put16(sub, 4);  // two segments
        put16(sub, 4);
        put16(sub, 1);
        put16(sub, 0);
        put16(sub, last);
        put16(sub, 0xFFFF);
        put16(sub, 0);
        put16(sub, first);
        put16(sub, 0xFFFF);
        put16(sub, (1 - first) & 0xFFFF);
        put16(sub, 1);
        put16(sub, 0);
        put16(sub, 0);
    } else {
        put16(sub, 12);
        put16(sub, 0);
        put32(sub, 28);
        put32(sub, 0);
        put32(sub, 1);
        put32(sub, first);
        put32(sub, last);
        put32(sub, 1);
    }
    Bytes cmap;
    put16(cmap, 0);
    put16(cmap, 1);
    put16(cmap, platform);
    put16(cmap, encoding);
    put32(cmap, 12);
    cmap.insert(cmap.end(), sub.begin(), sub.end());
    return cmap;
}

}  // namespace pennon_frontend::sfnt
