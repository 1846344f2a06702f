// What xfrk6x answers about the status objects of its operations.

#include "terminal/companions/xfrk6x/support/status_calls.h"

namespace terminal::xfer {

extern "C" {

UINT_PTR WINAPI xferGetStatusCode(const StatusObject* object) { return StatusCode(object); }
UINT_PTR WINAPI xferGetStatusString(const StatusObject* object, char* buffer, UINT_PTR size) {
  return StatusText(object, buffer, size);
}
UINT_PTR WINAPI xferGetExtStatusCode(const StatusObject* object) { return ExtendedStatusCode(object); }
UINT_PTR WINAPI xferGetExtStatusString(const StatusObject* object, char* buffer, UINT_PTR size) {
  return ExtendedStatusText(object, buffer, size);
}

}  // extern "C"

}  // namespace terminal::xfer
