// A transfer-protocol library of the right name that has lost most of its exports: the binding must find the one
// that is left and answer 0 for the others.
#include <windows.h>

extern "C" {

// Answers what it is given, raised, so that the caller can tell that this library answered.
UINT_PTR WINAPI xferGetStatusCode(UINT_PTR object) { return object + 100; }
}
