// The interface of the toolbar control, an in-process COM server: one object is one toolbar, docked to an edge of its
// frame window or floating above it. Scripts see its Name, Visible and ButtonCount through IDispatch.
#pragma once

#include <windows.h>

#include <ole2.h>

#include "terminal/companions/tbrk6x/toolbar_data.h"

namespace terminal::tbrk {

inline constexpr CLSID kToolbarClass = {0x5D3A61E0, 0x7C42, 0x11D1, {0x9A, 0x5E, 0x00, 0xA0, 0x24, 0x6B, 0x31, 0xC7}};
inline constexpr char kLibraryName[] = "tbrk6x.dll";

struct Block {
  const std::uint8_t* data;
  size_t size;
};

// A ToolbarButton on its way across the library's boundary; it lasts as long as the button it was made from.
struct ButtonView {
  const char* text;
  const char* tooltip;
  const char* description;
  Block action;
  Block smallPicture;
  Block largePicture;
  std::uint16_t state;

  static ButtonView Of(const ToolbarButton& button) {
    const auto block = [](const base::ByteVector& bytes) { return Block{bytes.data(), bytes.size()}; };
    return {button.text.c_str(),  button.tooltip.c_str(),     button.description.c_str(),
            block(button.action), block(button.smallPicture), block(button.largePicture),
            button.state};
  }

  ToolbarButton Copy() const {
    const auto bytes = [](Block block) { return base::ByteVector(block.data, block.data + block.size); };
    return {text, tooltip, description, bytes(action), bytes(smallPicture), bytes(largePicture), state};
  }
};

// What a toolbar asks of the program.
struct ToolbarHost {
  virtual void STDMETHODCALLTYPE RunButton(const ButtonView& button) = 0;
  // Null when the pointer has left the buttons.
  virtual void STDMETHODCALLTYPE DescribeButton(const char* description) = 0;
  // The toolbar needs another place in the frame.
  virtual void STDMETHODCALLTYPE LayoutChanged() = 0;
  // The user or a script has moved, docked, shown or closed it.
  virtual void STDMETHODCALLTYPE PlacementChanged() = 0;
  virtual void STDMETHODCALLTYPE ShowToolbarMenu(POINT screenPoint) = 0;

 protected:
  ~ToolbarHost() = default;
};

struct IToolbar : IDispatch {
  virtual void STDMETHODCALLTYPE Attach(HWND frame, ToolbarHost* host) = 0;
  // Ends the toolbar's window; the object stays for those who still hold it.
  virtual void STDMETHODCALLTYPE Detach() = 0;
  virtual HWND STDMETHODCALLTYPE Window() = 0;

  virtual void STDMETHODCALLTYPE GetDescription(ToolbarDescription* description) = 0;
  virtual void STDMETHODCALLTYPE PutDescription(const ToolbarDescription& description) = 0;
  virtual void STDMETHODCALLTYPE PutFlatLook(BOOL flat) = 0;

  virtual UINT STDMETHODCALLTYPE ButtonCount() = 0;
  // The view lasts until the buttons are changed.
  virtual BOOL STDMETHODCALLTYPE GetButton(UINT index, ButtonView* button) = 0;
  virtual void STDMETHODCALLTYPE PutButtons(const ButtonView* buttons, UINT count) = 0;
  virtual void STDMETHODCALLTYPE PutButtonState(UINT index, BOOL enabled, BOOL pressed) = 0;

  // A docked toolbar takes its strip from that part of the frame's client area; with `place` it also moves there.
  virtual void STDMETHODCALLTYPE TakeRoom(RECT* room, BOOL place) = 0;
};

}  // namespace terminal::tbrk

__CRT_UUID_DECL(terminal::tbrk::IToolbar, 0x5D3A61E1, 0x7C42, 0x11D1, 0x9A, 0x5E, 0x00, 0xA0, 0x24, 0x6B, 0x31, 0xC7)
