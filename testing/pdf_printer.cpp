#include "testing/pdf_printer.h"

#include <algorithm>
#include <stdexcept>

#include "testing/desktop.h"
#include "testing/host_process.h"

namespace testing {

// lpstat -r exits with 0 either way, so its words tell. Tests side by side share the scheduler and the queue: the
// scheduler is started without this run's mark, so that the end of one test program does not end it under another
// that prints, and the queue is made only when it is not there, under a lock, since changing a queue while another
// test prints on it can lose that test's job.
void EnsurePdfQueue() {
  const std::string queue = kPdfQueue;
  const CommandResult made = RunCommand(
      "flock /tmp/suite-pdf-queue.lock sh -c \"running() { lpstat -r 2>/dev/null | grep -q 'is running'; }; "
      "running || env -u SUITE_TEMP cupsd; for i in \\$(seq 100); do running && break; sleep 0.1; done; "
      "lpstat -p " +
      queue + " >/dev/null 2>&1 || lpadmin -p " + queue +
      " -E -v cups-pdf:/ -P /usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd\" 2>&1");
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
