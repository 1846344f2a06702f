// The message by which a child control reports a key to its owner: the code, then its control id.
#pragma once

#include <windows.h>

namespace ftp {

inline UINT ChildKeyMessage() {
  static const UINT message = RegisterWindowMessageA("msgZyvChildKey");
  return message;
}

}  // namespace ftp
