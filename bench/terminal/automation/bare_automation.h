// The bare automation server of the benchmark: one object, one property, nothing else.
#pragma once

#include <windows.h>

#include <oaidl.h>

// {7A3C2F10-5B1E-4C8D-9E6F-0A1B2C3D4E5F}
inline constexpr CLSID kBareAutomationClass = {
    0x7A3C2F10, 0x5B1E, 0x4C8D, {0x9E, 0x6F, 0x0A, 0x1B, 0x2C, 0x3D, 0x4E, 0x5F}};
inline constexpr DISPID kBareVersionId = 1;
