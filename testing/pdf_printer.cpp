#include "testing/pdf_printer.h"

#include <algorithm>
#include <stdexcept>

#include "testing/desktop.h"
#include "testing/host_process.h"
#include "testing/temp_folder.h"

namespace testing {

// The script is shared with the test fixture that makes the queue before any Windows test program starts, since
// the spooler of a program under Wine learns the printers only when the program starts.
void EnsurePdfQueue() {
  const CommandResult made =
      RunCommand(ShellQuote(SourcePath("testing/ensure-pdf-queue")) + " " + ShellQuote(kPdfQueue) + " 2>&1");
  if (made.status != 0) throw std::runtime_error{"cannot make the PDF queue: " + made.output};
}

// Tests run side by side and share the queue, so a file is taken only when its text holds `contains`.
PrintedPdf WaitForPrintedPdf(const std::string& namePattern, const std::string& marker, const std::string& contains) {
  PrintedPdf found{};
  WaitFor(
      [&] {
        const std::string files = RunCommand("find ~/PDF /var/spool/cups-pdf -name " + ShellQuote(namePattern) +
                                             " -newer " + ShellQuote(marker) + " 2>/dev/null")
                                      .output;
        for (size_t start = 0, end; start < files.size(); start = end + 1) {
          end = std::min(files.find('\n', start), files.size());
          const std::string file = files.substr(start, end - start);
          if (file.empty()) continue;
          const std::string info = RunCommand("pdfinfo " + ShellQuote(file) + " 2>&1").output;
          const size_t pages = info.find("Pages:");
          if (pages == std::string::npos) continue;  // still being written
          std::string text = RunCommand("pdftotext -layout " + ShellQuote(file) + " -").output;
          if (text.find(contains) == std::string::npos) continue;
          found = {std::move(text), std::stoi(info.substr(pages + 6)), file};
          return true;
        }
        return false;
      },
      "the PDF file");
  return found;
}

}  // namespace testing
