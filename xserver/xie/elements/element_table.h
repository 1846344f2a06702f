// Fills the element table with the element types that the extension implements.
#pragma once

namespace xserver::xie {

void InitElements();

// The rows of each family of elements.
void AddPhotoElements();
void AddLutElements();
void AddPointElement();
void AddRoiElements();
void AddPhotomapElements();
void AddDrawableElements();
void AddHistogramElement();
void AddArithmeticElements();
void AddLogicalElement();
void AddBlendElement();
void AddCompareElement();
void AddConstrainElements();
void AddGeometryElement();
void AddBandElements();
void AddColorConversionElements();
void AddIndexElements();
void AddDitherElement();
void AddConvolveElement();
void AddPasteUpElement();
void AddMatchHistogramElement();

}  // namespace xserver::xie
