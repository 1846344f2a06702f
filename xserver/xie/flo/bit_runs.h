// Line-level operations on canonical lines: a bit line turned into bytes and back, a run of
// pixels of a bit line cleared, set, inverted or copied, and a run of pixels of any class
// copied. A bit line holds pixel i in bit 31 - (i mod 32) of the big-endian 32-bit word i / 32,
// which is bit 7 - (i mod 8) of byte i / 8; lines need not be aligned in memory.
#pragma once

#include <array>
#include <cstdint>

#include "xserver/xie/flo/band_format.h"

namespace xserver::xie {

// Byte i of the destination is oneValue where pixel i is 1, else zeroValue, for i < count. The
// bytes are written four at a time: the destination holds count rounded up to a multiple of 4.
uint8_t* ExpandBits(const uint8_t* source, uint8_t* destination, uint32_t count, uint8_t zeroValue, uint8_t oneValue);

// Pixel i becomes 1 where byte i of the source is at least the threshold. Whole words are
// written; the bits after the last pixel of the last word are 0.
void PackBytesToBits(const uint8_t* source, uint8_t* destination, uint32_t count, uint8_t threshold);

// Pixels start ... start + count - 1 of a bit line become 0, become 1 or are inverted; the other
// pixels of the words touched keep their values.
void ClearBitRun(uint8_t* line, uint32_t count, uint32_t start);
void SetBitRun(uint8_t* line, uint32_t count, uint32_t start);
void InvertBitRun(uint8_t* line, uint32_t count, uint32_t start);
// Pixels start ... start + count - 1 of the destination take those of the source.
void CopyBitRun(uint8_t* destination, const uint8_t* source, uint32_t count, uint32_t start);

// Copies pixels start ... start + count - 1 of a line of the given class to the same place of
// another line.
using CopyRunProc = void (*)(uint8_t* destination, const uint8_t* source, uint32_t count, uint32_t start);

// The run copy of each class, indexed by the class with unconstrained mapped to 0:
// unconstrained, bit, byte, pair, quad.
extern const std::array<CopyRunProc, 5> copyRunTable;

// The run copy of an image class; null for the others.
CopyRunProc CopyRunFor(DataClass dataClass);

// The run copy of elements of `kBytes` bytes: the byte, pair, quad and unconstrained classes.
template <uint32_t kBytes>
void CopyRun(uint8_t* destination, const uint8_t* source, uint32_t count, uint32_t start);

// Copies a run of a line of any image class.
void CopyRun(DataClass dataClass, uint8_t* destination, const uint8_t* source, uint32_t count, uint32_t start);

}  // namespace xserver::xie
