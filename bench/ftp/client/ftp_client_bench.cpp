// The client's site pane showing a large remote folder, against a bare list view filled with as
// many rows of as many columns.
#include <windows.h>

#include <commctrl.h>

#include "base/text.h"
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

// Rows a second of a bare list view in report style.
double BareListRate(int rows) {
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
    for (int row = 0; row < rows; ++row) {
      std::string name = "f" + std::to_string(row + 1) + ".txt";
      LVITEMA item{.mask = LVIF_TEXT, .iItem = row, .pszText = name.data()};
      const int at = static_cast<int>(SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item)));
      for (int column = 1; column < kColumns; ++column) {
        char text[] = "12/28/2026 12:00";
        LVITEMA sub{.iSubItem = column, .pszText = text};
        SendMessageA(list, LVM_SETITEMTEXTA, at, reinterpret_cast<LPARAM>(&sub));
      }
    }
    SendMessageA(list, WM_SETREDRAW, TRUE, 0);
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
  bench::PrintRatio("ftp.listing", many, BareListRate(kManyFiles));
  // Against a tenth of the files: with linear time the ratio is about 1.
  bench::PrintRatio("ftp.listing.linear", many, ClientListingRate(desktop, "few", kFewFiles));
  return EXIT_SUCCESS;
}
