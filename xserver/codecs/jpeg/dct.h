// The 8 x 8 discrete cosine transforms, in the integer factorisation of Loeffler, Ligtenberg and Moschytz.
#pragma once

#include "xserver/codecs/jpeg/frame.h"

namespace xserver::codecs::jpeg {

void ForwardDct(const uint8_t* samples, size_t pitch, Block& coefficients);
void InverseDct(const Block& coefficients, uint8_t* samples, size_t pitch);
// The same as InverseDct, for a block whose other coefficients are 0.
void InverseDctOfDc(int32_t dc, uint8_t* samples, size_t pitch);

}  // namespace xserver::codecs::jpeg
