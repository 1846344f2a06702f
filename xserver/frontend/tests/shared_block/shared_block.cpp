// A program for the tests that reads another program's named shared memory as any reader would:
// shared_block NAME SIZE OUTPUT copies SIZE bytes of the block NAME into OUTPUT. Exits with 0 when it did, 1 when there
// is no such block.
#include <windows.h>

#include <cstdlib>
#include <fstream>

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  const HANDLE mapping = OpenFileMappingA(FILE_MAP_READ, FALSE, argv[1]);
  if (!mapping) return 1;
  const size_t size = std::strtoul(argv[2], nullptr, 10);
  const void* view = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, size);
  if (!view) return 1;
  std::ofstream{argv[3], std::ios::binary}.write(static_cast<const char*>(view), static_cast<std::streamsize>(size));
  UnmapViewOfFile(view);
  CloseHandle(mapping);
  return 0;
}
