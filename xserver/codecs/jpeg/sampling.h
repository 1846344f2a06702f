// Changes the resolution of a component's rows by whole ratios, which the sizes of the two row sets imply.
#pragma once

#include "xserver/codecs/jpeg/frame.h"

namespace xserver::codecs::jpeg {

void Downsample(const SampleRows& full, SampleRows& reduced);

// `above` and `below` are the rows next to the reduced ones.
void Upsample(const SampleRows& reduced, const uint8_t* above, const uint8_t* below, SampleRows& full);

}  // namespace xserver::codecs::jpeg
