// A DLL that the tests of module loading look for in one folder and not in another.
#include <windows.h>

extern "C" __declspec(dllexport) int WINAPI LibraryAnswer() { return 42; }
