// The "ZtRegistry Object": the settings store as a COM object, served by ZTCTRL.DLL.
#pragma once

#include <objbase.h>

namespace ztctrl {

inline constexpr char kRegistryObjectName[] = "ZtRegistry Object";
inline constexpr char kRegistryObjectServer[] = "ZTCTRL.DLL";
inline constexpr CLSID kRegistryObjectClass = {
    0x6B1D52A0, 0x3C47, 0x4E19, {0x9A, 0x31, 0x5D, 0x0E, 0x7C, 0x84, 0xB2, 0x16}};

inline constexpr size_t kProductNameSize = 33;
inline constexpr size_t kSettingTextSize = 261;

// The settings are those of the default configuration. An unknown id gives E_INVALIDARG.
struct IZtRegistry : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE GetProductName(char name[kProductNameSize]) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetNumeric(LONG id, LONG* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetNumeric(LONG id, LONG value) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetString(LONG id, char text[kSettingTextSize]) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetString(LONG id, const char* text) = 0;
};

}  // namespace ztctrl

__CRT_UUID_DECL(ztctrl::IZtRegistry, 0x6B1D52A1, 0x3C47, 0x4E19, 0x9A, 0x31, 0x5D, 0x0E, 0x7C, 0x84, 0xB2, 0x16)
