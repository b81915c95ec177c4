/*
 * Declares read-only lookup tables; the array bounds are the only limit on an index, and nothing
 * checks it at run time.
 */
#pragma once
// Constant tables of the VP6 format.
#include <cstdint>

namespace vp6_duck::tables {

// A namespace-scope const is local to its source file unless declared extern, so the defining file
// needs these declarations in view for its tables to link.
extern const std::uint8_t kModeVq[3][16][20];
extern const std::uint8_t kAcUpdate[3][2][6][11];
// One entry of the first index has the shape of the taps argument of bicubic_8x8, which then
// limits fx and fy to 0 to 7.
extern const std::int16_t kBicubic[17][8][4];

extern const std::uint8_t kDcQuant[64];
extern const std::uint8_t kAcQuant[64];
extern const std::uint8_t kLoopStrength[64];

extern const std::uint8_t kDefaultIsLong[2];
extern const std::uint8_t kDefaultSign[2];
extern const std::uint8_t kDefaultLongBits[2][8];
extern const std::uint8_t kDefaultShortTree[2][7];
extern const std::uint8_t kDefaultZeroRun[2][14];
extern const std::uint8_t kDefaultModeStats[3][20];

extern const std::uint8_t kMvUpdateIsLongSign[4];
extern const std::uint8_t kMvUpdateShortTree[2][7];
extern const std::uint8_t kMvUpdateLongBits[2][8];

extern const std::uint8_t kDcUpdate[2][11];
extern const std::uint8_t kScanUpdate[64];
extern const std::uint8_t kZeroRunUpdate[2][14];
extern const std::int16_t kDcTokenAB[5][3][2];

extern const std::uint8_t kBandsProgressive[64];
extern const std::uint8_t kBandsInterlaced[64];
extern const std::uint8_t kZigzag[64];
// Band of a decode index for the value probabilities.
extern const std::uint8_t kCoefBand[64];

extern const std::uint8_t kCategoryBits[6];
extern const std::uint16_t kCategoryBase[6];
extern const std::uint8_t kCategoryProbs[6][11];

}  // namespace vp6_duck::tables
