// The process domain of an element: the optional last input, ROI data or a one-band control
// plane placed on the image at an offset, that says which pixels the element processes. A cursor
// in each band walks the band's current line as alternating runs outside and inside the domain;
// the element processes the runs inside and passes the others on unchanged.
#pragma once

#include <cstdint>

#include "xserver/xie/flo/execution.h"

namespace xserver::xie {

// Binds the element's domain: with domainTag 0 every line is one run inside; otherwise the
// element's last input is the domain, read for the bands of `bandMask`. For a control plane,
// a band whose image the plane does not touch is marked, and its plane is never waited for.
bool InitProcessDomain(FloDef& flo, PEDef& element, uint16_t domainTag, int32_t offsetX, int32_t offsetY,
                       uint8_t bandMask);
// Forgets the domain and every band's cursor.
void ResetProcessDomain(PEDef& element);

// Prepares the band's cursor for its current line; false while the domain data for that line
// has not arrived (the element must wait for it).
bool DomainLineStart(FloDef& flo, PETex& context, BandRec& band, bool purge);
// The next run of the band's line: a count of pixels inside the domain, a negated count of
// pixels outside, 0 at the end of the line. The runs cover the line's width exactly, in order.
int32_t DomainNextRun(FloDef& flo, PETex& context, BandRec& band);

// The control plane's band read for this band; null without a control plane.
BandRec* DomainPlaneBand(PETex& context, const BandRec& band);
// Gives the domain's data back once the element's sources have ended.
void ReleaseProcessDomain(FloDef& flo, PETex& context);

}  // namespace xserver::xie
