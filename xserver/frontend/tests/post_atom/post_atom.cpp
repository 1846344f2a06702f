// A program for the tests that hands a text to another program's window as a global atom, as other programs do:
// post_atom CLASS MESSAGE TEXT posts MESSAGE with the atom of TEXT as wParam to the window of that class, whose
// program deletes the atom. Exits with 0 when posted, 1 when there is no such window.
#include <windows.h>

#include <cstdlib>

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  const HWND window = FindWindowA(argv[1], nullptr);
  if (!window) return 1;
  const ATOM atom = GlobalAddAtomA(argv[3]);
  const auto message = static_cast<UINT>(std::strtoul(argv[2], nullptr, 10));
  if (PostMessageA(window, message, atom, 0)) return 0;
  GlobalDeleteAtom(atom);
  return 1;
}
