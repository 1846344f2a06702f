// The client's site pane showing a large remote folder, against a bare program that lists the folder over a
// Winsock connection as the client does and fills a bare list view with as many rows of as many columns.
#include <winsock2.h>

#include <commctrl.h>

#include "base/text.h"
#include "base/win/socket.h"
#include "bench/ratio.h"
#include "ftp/common/settings.h"
#include "ftp/companions/vFtpCom/tests/engine_fixture.h"
#include "ftp/resources/client/ids.h"
#include "testing/desktop.h"

namespace {

constexpr int kManyFiles = 10'000;
constexpr int kFewFiles = 1'000;
constexpr int kColumns = 5;
constexpr unsigned kWmNull = 0x0000;
constexpr unsigned kWmCommand = 0x0111;

// The listing as the client asks for it, in the active mode of the site: blocking sockets, and no checks.
class BareLister {
 public:
  BareLister(int port, const std::string& folder) : control_(Connect(port)) {
    Reply();
    for (const std::string& line :
         {"USER " + std::string{testing::kPeerUser}, "PASS " + std::string{testing::kPeerPassword}, "CWD " + folder,
          std::string{"TYPE A"}})
      Ask(line);
  }

  // The names of the folder's entries, in the server's order.
  std::vector<std::string> List() {
    const win::Socket listener{::socket(AF_INET, SOCK_STREAM, 0)};
    sockaddr_in address{.sin_family = AF_INET};
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int size = sizeof address;
    bind(listener.Get(), reinterpret_cast<sockaddr*>(&address), size);
    listen(listener.Get(), 1);
    getsockname(listener.Get(), reinterpret_cast<sockaddr*>(&address), &size);
    const int port = ntohs(address.sin_port);
    Ask(base::Format("PORT 127,0,0,1,%d,%d", port >> 8, port & 0xFF));
    Ask("LIST -a");
    std::string text;
    {
      const win::Socket data{accept(listener.Get(), nullptr, nullptr)};
      for (int count; (count = recv(data.Get(), block_.data(), static_cast<int>(block_.size()), 0)) > 0;)
        text.append(block_.data(), count);
    }
    Reply();
    std::vector<std::string> names;
    for (size_t start = 0, end; (end = text.find('\n', start)) != text.npos; start = end + 1) {
      const std::string_view line{text.data() + start, end - start};
      if (line.starts_with("total")) continue;
      const std::string_view name = line.substr(line.rfind(' ') + 1);
      if (name != "." && name != ".." && name != ".\r" && name != "..\r")
        names.emplace_back(name.substr(0, name.find('\r')));
    }
    return names;
  }

 private:
  static win::Socket Connect(int port) {
    win::Socket socket{::socket(AF_INET, SOCK_STREAM, 0)};
    sockaddr_in address{.sin_family = AF_INET, .sin_port = htons(static_cast<u_short>(port))};
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connect(socket.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address);
    return socket;
  }

  void Ask(const std::string& line) {
    const std::string wire = line + "\r\n";
    send(control_.Get(), wire.data(), static_cast<int>(wire.size()), 0);
    Reply();
  }

  void Reply() {
    while (unread_.find('\n') == unread_.npos) {
      char bytes[512];
      const int count = recv(control_.Get(), bytes, sizeof bytes, 0);
      if (count <= 0) throw std::runtime_error{"the server has gone"};
      unread_.append(bytes, count);
    }
    unread_.erase(0, unread_.find('\n') + 1);
  }

  win::Socket control_;
  std::string unread_;
  std::vector<char> block_ = std::vector<char>(64 * 1024);
};

// Rows a second of a bare list view in report style, filled with the folder's listing.
double BareListRate(int port, const std::string& folder, int rows) {
  BareLister lister{port, folder};
  const HWND list = CreateWindowExA(0, WC_LISTVIEWA, "", WS_POPUP | WS_VISIBLE | LVS_REPORT, 0, 0, 600, 400, nullptr,
                                    nullptr, GetModuleHandleA(nullptr), nullptr);
  for (int column = 0; column < kColumns; ++column) {
    char heading[] = "Column";
    LVCOLUMNA spec{.mask = LVCF_TEXT | LVCF_WIDTH, .cx = 80, .pszText = heading};
    SendMessageA(list, LVM_INSERTCOLUMNA, column, reinterpret_cast<LPARAM>(&spec));
  }
  const double rate = bench::Rate(rows, [&] {
    SendMessageA(list, WM_SETREDRAW, FALSE, 0);
    SendMessageA(list, LVM_DELETEALLITEMS, 0, 0);
    std::vector<std::string> names = lister.List();
    if (static_cast<int>(names.size()) != rows) throw std::runtime_error{"the bare listing is short"};
    for (int row = 0; row < rows; ++row) {
      LVITEMA item{.mask = LVIF_TEXT, .iItem = row, .pszText = names[row].data()};
      const int at = static_cast<int>(SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item)));
      for (int column = 1; column < kColumns; ++column) {
        char text[] = "12/28/2026 12:00";
        LVITEMA sub{.iSubItem = column, .pszText = text};
        SendMessageA(list, LVM_SETITEMTEXTA, at, reinterpret_cast<LPARAM>(&sub));
      }
    }
    SendMessageA(list, WM_SETREDRAW, TRUE, 0);
    // The client's pane is drawn once it has been filled; this thread does not take messages between rounds.
    InvalidateRect(list, nullptr, TRUE);
    UpdateWindow(list);
  });
  DestroyWindow(list);
  return rate;
}

// A sent message waits until the program is free again; the driver gives up on one after a while.
void WaitUntilAnswered(const testing::Window& window) {
  for (;;) {
    try {
      window.Send(kWmNull);
      return;
    } catch (const std::runtime_error&) {
    }
  }
}

int64_t RowCount(const testing::Window& list) {
  WaitUntilAnswered(list);
  return list.Send(LVM_GETITEMCOUNT);
}

// Rows a second of the client's site pane, listing the folder again and again.
double ClientListingRate(const testing::Desktop& desktop, const std::string& folder, int files) {
  desktop.Start("vFtpC.exe", "Bench-" + folder);
  const auto frame = testing::Desktop::WaitForWindow({.text = "Bench-" + folder + " - Vantorel FTP Client"});
  const auto list = frame.Child({.id = IDC_SITE_CONTENTS});
  testing::WaitFor([&] { return RowCount(list) == files; }, "the listing");
  // A sent command returns once the panes are filled again.
  const double rate = bench::Rate(
      files, [&] { frame.Send(kWmCommand, ID_REFRESH); }, 2);
  if (RowCount(list) != files) throw std::runtime_error{"rows are missing"};
  frame.Close();
  frame.WaitUntilGone();
  return rate;
}

}  // namespace

int main() {
  const win::Winsock winsock;
  const testing::Desktop desktop;
  const testing::FtpServer server;
  testing::RunCommand(
      base::Format("cd %s && mkdir many few && (cd many && seq -f f%%g.txt %d | xargs touch) && cd few && seq -f "
                   "f%%g.txt %d | xargs touch",
                   server.Home().Path().c_str(), kManyFiles, kFewFiles));
  for (const char* folder : {"many", "few"}) {
    ftp::CFtpSite site = ftp::LoopbackSite(server.Port(), ("Bench-" + std::string{folder}).c_str());
    site.homeDirectory = std::string{"/"} + folder;
    site.Save();
  }
  // The local pane, which Refresh lists too, shows an empty folder.
  ftp::CFtpSettings settings;
  settings.downloadDirectory = desktop.Folder().WindowsPath();
  settings.Save();
  ftp::CClientViewSettings view;
  view.rightPaneType = ftp::PaneType::Details;
  view.saveType = ftp::SaveType::Never;
  view.Save();

  const double many = ClientListingRate(desktop, "many", kManyFiles);
  bench::PrintRatio("ftp.listing", many, BareListRate(server.Port(), "/many", kManyFiles));
  // Against a tenth of the files: with linear time the ratio is about 1.
  bench::PrintRatio("ftp.listing.linear", many, ClientListingRate(desktop, "few", kFewFiles));
  return EXIT_SUCCESS;
}
