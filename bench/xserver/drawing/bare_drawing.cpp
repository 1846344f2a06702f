// bare_drawing draw PORT WORKLOAD: reads the workload's bytes from a socket and makes one GDI call for each item.
// bare_drawing count PROCESS: exits with the number of GDI objects that the process has.
#include <winsock2.h>
#include <windows.h>

#include <winternl.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "base/win/guards.h"
#include "base/win/handles.h"
#include "base/win/socket.h"
#include "bench/xserver/drawing/workloads.h"

namespace {

using namespace bench;

void DrawItem(HDC dc, Item item, int number, const char* request) {
  const int x = PlaceOf(number);
  const int y = PlaceOf(number * 3);
  static const BITMAPINFO kImage{{sizeof(BITMAPINFOHEADER), kItemSide, -kItemSide, 1, 32, BI_RGB, 0, 0, 0, 0, 0}, {}};
  const POINT ends[] = {{x, y}, {x + kItemSide, y + number % kItemSide}};
  switch (item) {
    case Item::Rectangle:
      PatBlt(dc, x, y, kItemSide, kItemSide, PATCOPY);
      break;
    case Item::Copy:
      BitBlt(dc, x, y, kItemSide, kItemSide, dc, y, x + 1, SRCCOPY);
      break;
    case Item::Image: {
      // The server's pixels have red in the low byte, as GDI's colours do, and a DIB has it in the third.
      constexpr size_t kPixels = kItemSide * kItemSide;
      static uint32_t pixels[kPixels];
      for (size_t i = 0; i < kPixels; ++i) {
        uint32_t pixel;
        std::memcpy(&pixel, request + 24 + i * sizeof pixel, sizeof pixel);
        pixels[i] = (pixel & 0xFF00) | (pixel & 0xFF) << 16 | (pixel >> 16 & 0xFF);
      }
      SetDIBitsToDevice(dc, x, y, kItemSide, kItemSide, 0, 0, 0, kItemSide, pixels, &kImage, DIB_RGB_COLORS);
      break;
    }
    case Item::Text:
      ExtTextOutA(dc, 5, y, 0, nullptr, request + 18, kTextLength, nullptr);
      break;
    case Item::Segment:
      Polyline(dc, ends, 2);
      break;
  }
}

win::Socket Connect(int port) {
  win::Socket line{socket(AF_INET, SOCK_STREAM, 0)};
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<u_short>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  connect(line.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address);
  return line;
}

int Draw(int port, const Workload& workload) {
  const win::OwnedWindow window{CreateWindowExA(0, "STATIC", "", WS_POPUP | WS_VISIBLE, 0, 0, kWindowSide, kWindowSide,
                                                nullptr, nullptr, nullptr, nullptr)};
  const win::WindowDc dc{window};
  const win::Brush brush{CreateSolidBrush(RGB(10, 20, 30))};
  const win::Font font{CreateFontA(13, 6, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, NONANTIALIASED_QUALITY, FIXED_PITCH, "")};
  const win::Selected filling{dc, brush};
  const win::Selected writing{dc, font};
  SetBkMode(dc, TRANSPARENT);

  const win::Winsock winsock;
  const win::Socket line = Connect(port);
  std::vector<char> buffer(1 << 18);
  int held = 0;
  for (int requests = 0, got; (got = recv(line.Get(), &buffer[held], static_cast<int>(buffer.size()) - held, 0)) > 0;) {
    int used = 0;
    for (held += got; held - used >= workload.requestBytes; used += workload.requestBytes) {
      for (int i = 0; i < workload.itemsInRequest; ++i)
        DrawItem(dc, workload.item, requests * workload.itemsInRequest + i, &buffer[used]);
      requests = (requests + 1) % workload.requestsInRound;
      if (requests == 0) send(line.Get(), "!", 1, 0);
    }
    std::copy(buffer.begin() + used, buffer.begin() + held, buffer.begin());
    held -= used;
  }
  return 0;
}

// Wine does not answer GetGuiResources, but each of its processes has a handle table of its own to count in.
int CountGdiObjects(DWORD processId) {
  const win::Handle process{OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, processId)};
  if (const DWORD count = GetGuiResources(process, GR_GDIOBJECTS)) return static_cast<int>(count);

  struct Entry {
    uint64_t object;
    uint32_t owner;
    uint16_t generation;
    uint8_t type;
    uint8_t flags;
    uint64_t userData;
  };
  constexpr size_t kTableInProcessBlock = 0xF8;
  PROCESS_BASIC_INFORMATION basics{};
  NtQueryInformationProcess(process, ProcessBasicInformation, &basics, sizeof basics, nullptr);
  void* table = nullptr;
  ReadProcessMemory(process, reinterpret_cast<char*>(basics.PebBaseAddress) + kTableInProcessBlock, &table,
                    sizeof table, nullptr);
  std::vector<Entry> entries(1 << 16);
  ReadProcessMemory(process, table, entries.data(), entries.size() * sizeof(Entry), nullptr);
  return static_cast<int>(std::ranges::count_if(entries, [](const Entry& entry) { return entry.type != 0; }));
}

}  // namespace

int main(int count, char** arguments) {
  if (count == 3) return CountGdiObjects(std::stoul(arguments[2]));
  return count == 4 ? Draw(std::stoi(arguments[2]), kWorkloads[std::stoi(arguments[3])]) : -1;
}
