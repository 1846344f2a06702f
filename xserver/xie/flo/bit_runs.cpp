/*
 * Reads and writes pixel runs of canonical lines. The bit operations share ForRunWords, which
 * splits a run into 32-bit words and hands each word's mask to a small read-modify-write step.
 * Wider classes are copied as bytes, and CopyRunFor picks the routine for a class from
 * copyRunTable.
 */
#include "xserver/xie/flo/bit_runs.h"

#include <cstring>

namespace xserver::xie {
namespace {

constexpr uint32_t kAllOnes = 0xFFFFFFFFu;

// Put together byte by byte, so neither the host's byte order nor the alignment of the line
// matters.
uint32_t LoadWord(const uint8_t* at) {
  return uint32_t{at[0]} << 24 | uint32_t{at[1]} << 16 | uint32_t{at[2]} << 8 | at[3];
}

void StoreWord(uint8_t* at, uint32_t word) {
  at[0] = static_cast<uint8_t>(word >> 24);
  at[1] = static_cast<uint8_t>(word >> 16);
  at[2] = static_cast<uint8_t>(word >> 8);
  at[3] = static_cast<uint8_t>(word);
}

// Byte k of a group of four destination bytes is 0xFF where pixel k of the group is 1; the
// group's first pixel is its most significant bit.
constexpr std::array<uint32_t, 16> MakeExpandMasks() {
  std::array<uint32_t, 16> masks{};
  for (uint32_t bits = 0; bits < 16; ++bits)
    for (uint32_t k = 0; k < 4; ++k)
      if (bits >> (3 - k) & 1) masks[bits] |= 0xFFu << (8 * k);  // stored least significant byte first
  return masks;
}
constexpr std::array<uint32_t, 16> kExpandMasks = MakeExpandMasks();

// Least significant byte first, the reverse of StoreWord, to match the layout of kExpandMasks.
void StoreBytes(uint8_t* at, uint32_t value) {
  for (int k = 0; k < 4; ++k) at[k] = static_cast<uint8_t>(value >> (8 * k));
}

// Applies `apply` (word, mask) to the words that hold pixels start ... start + count - 1, with
// the mask of the pixels of the run in each word.
template <class Apply>
void ForRunWords(uint32_t count, uint32_t start, Apply apply) {
  if (count == 0) return;
  uint32_t word = start / 32;
  const uint32_t s = start % 32;
  // The run lies within one word: start 4 and count 8 give the mask 0x0FF00000. A run that ends
  // with the word needs the tail of 0, as a shift by 32 is undefined.
  if (uint64_t{s} + count <= 32) {
    const uint32_t tail = s + count == 32 ? 0 : kAllOnes >> (s + count);
    apply(word, (kAllOnes >> s) & ~tail);
    return;
  }
  // Start 28 and count 40 give 0x0000000F, one full word, then 0xF0000000 for the last 4 pixels.
  apply(word++, kAllOnes >> s);
  uint32_t remaining = count - (32 - s);
  for (; remaining >= 32; remaining -= 32) apply(word++, kAllOnes);
  if (remaining) apply(word, ~(kAllOnes >> remaining));
}

}  // namespace

uint8_t* ExpandBits(const uint8_t* source, uint8_t* destination, uint32_t count, uint8_t zeroValue, uint8_t oneValue) {
  // Repeats the value in all four bytes: 0xAB becomes 0xABABABAB.
  const uint32_t ones = oneValue * 0x01010101u;
  const uint32_t zeros = zeroValue * 0x01010101u;
  for (uint32_t i = 0; i < count; i += 4) {
    // Two groups share a source byte: the high four bits when i is a multiple of 8, else the low
    // four.
    const uint32_t group = source[i / 8] >> (i % 8 == 0 ? 4 : 0) & 0xF;
    const uint32_t mask = kExpandMasks[group];
    uint32_t bytes;
    if (zeroValue == 0)
      bytes = ones & mask;
    else if (oneValue == 0)
      bytes = zeros & ~mask;
    else
      bytes = (ones & mask) | (zeros & ~mask);
    StoreBytes(destination + i, bytes);
  }
  return destination;
}

void PackBytesToBits(const uint8_t* source, uint8_t* destination, uint32_t count, uint8_t threshold) {
  for (uint32_t w = 0; w * 32 < count; ++w) {
    uint32_t word = 0;
    // The last word may be short: of 40 pixels it takes 8.
    const uint32_t end = count - w * 32 < 32 ? count - w * 32 : 32;
    for (uint32_t k = 0; k < end; ++k)
      if (source[w * 32 + k] >= threshold) word |= 0x80000000u >> k;
    StoreWord(destination + size_t{w} * 4, word);
  }
}

void ClearBitRun(uint8_t* line, uint32_t count, uint32_t start) {
  ForRunWords(count, start, [&](uint32_t w, uint32_t mask) {
    uint8_t* at = line + size_t{w} * 4;
    StoreWord(at, LoadWord(at) & ~mask);
  });
}

void SetBitRun(uint8_t* line, uint32_t count, uint32_t start) {
  ForRunWords(count, start, [&](uint32_t w, uint32_t mask) {
    uint8_t* at = line + size_t{w} * 4;
    StoreWord(at, LoadWord(at) | mask);
  });
}

void InvertBitRun(uint8_t* line, uint32_t count, uint32_t start) {
  ForRunWords(count, start, [&](uint32_t w, uint32_t mask) {
    uint8_t* at = line + size_t{w} * 4;
    StoreWord(at, LoadWord(at) ^ mask);
  });
}

void CopyBitRun(uint8_t* destination, const uint8_t* source, uint32_t count, uint32_t start) {
  // Copying a line onto itself changes nothing.
  if (destination == source) return;
  ForRunWords(count, start, [&](uint32_t w, uint32_t mask) {
    uint8_t* at = destination + size_t{w} * 4;
    StoreWord(at, (LoadWord(at) & ~mask) | (LoadWord(source + size_t{w} * 4) & mask));
  });
}

template <uint32_t kBytes>
void CopyRun(uint8_t* destination, const uint8_t* source, uint32_t count, uint32_t start) {
  if (destination == source || count == 0) return;
  // memmove allows the two runs to overlap.
  std::memmove(destination + size_t{start} * kBytes, source + size_t{start} * kBytes, size_t{count} * kBytes);
}

// The template is defined in this source, so the sizes that others link to are instantiated here.
template void CopyRun<1>(uint8_t*, const uint8_t*, uint32_t, uint32_t);
template void CopyRun<2>(uint8_t*, const uint8_t*, uint32_t, uint32_t);
template void CopyRun<4>(uint8_t*, const uint8_t*, uint32_t, uint32_t);

const std::array<CopyRunProc, 5> copyRunTable{CopyRun<4>, CopyBitRun, CopyRun<1>, CopyRun<2>, CopyRun<4>};

CopyRunProc CopyRunFor(DataClass dataClass) {
  if (dataClass == DataClass::Unconstrained) return copyRunTable[0];
  const auto index = static_cast<uint32_t>(dataClass);
  // Index 0 is reachable only through the unconstrained class above; DataClass::None, also 0, gets
  // null.
  return index >= 1 && index < copyRunTable.size() ? copyRunTable[index] : nullptr;
}

void CopyRun(DataClass dataClass, uint8_t* destination, const uint8_t* source, uint32_t count, uint32_t start) {
  if (const CopyRunProc copy = CopyRunFor(dataClass)) copy(destination, source, count, start);
}

}  // namespace xserver::xie
