// The implementations of the photo imports and exports that run the image codecs: decoders that
// turn encoded strips into canonical lines, and encoders that turn canonical lines into encoded
// strips. Both take their technique and parameters from the element's PhotoCoding and its
// technique.
#pragma once

#include "xserver/xie/protocol/photoflo.h"

namespace xserver::xie {

// Each installs the element's execution vector for its coded technique; false after recording
// an error.
bool InstallDecoder(FloDef& flo, PEDef& element);
bool InstallEncoder(FloDef& flo, PEDef& element);

}  // namespace xserver::xie
