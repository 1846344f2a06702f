/*
 * Rebuilds the shared element table, whose rows are indexed by element type number, by clearing it
 * and then letting the family functions add their rows.
 */
#include "xserver/xie/elements/element_table.h"

#include "xserver/xie/protocol/photoflo_definition.h"

namespace xserver::xie {

void InitElements() {
  // Clearing has to come first, since it would wipe out rows already added; a repeated call starts
  // afresh.
  elementTable = {};
  // Row 0 holds no element type.
  elementTable[0].make = MakeInvalidElement;
  AddPhotoElements();
  AddLutElements();
  AddPointElement();
  AddRoiElements();
  AddPhotomapElements();
  AddDrawableElements();
  AddHistogramElement();
  AddArithmeticElements();
  AddLogicalElement();
  AddBlendElement();
  AddCompareElement();
  AddConstrainElements();
  AddGeometryElement();
  AddBandElements();
  AddColorConversionElements();
  AddIndexElements();
  AddDitherElement();
  AddConvolveElement();
  AddPasteUpElement();
  AddMatchHistogramElement();
}

}  // namespace xserver::xie
