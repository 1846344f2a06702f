#include "testing/pdf_printer.h"

#include <stdexcept>

#include "testing/desktop.h"
#include "testing/host_process.h"

namespace testing {

// lpstat -r exits with 0 either way, so its words tell.
void EnsurePdfQueue() {
  const CommandResult made =
      RunCommand(std::string("running() { lpstat -r 2>/dev/null | grep -q 'is running'; }; running || cupsd; "
                             "for i in $(seq 100); do running && break; sleep 0.1; done; lpadmin -p ") +
                 kPdfQueue + " -E -v cups-pdf:/ -P /usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd 2>&1");
  if (made.status != 0) throw std::runtime_error{"cannot make the PDF queue: " + made.output};
}

PrintedPdf WaitForPrintedPdf(const std::string& namePattern, const std::string& marker) {
  std::string file;
  std::string info;
  WaitFor(
      [&] {
        const std::string files = RunCommand("find ~/PDF /var/spool/cups-pdf -name " + ShellQuote(namePattern) +
                                             " -newer " + ShellQuote(marker) + " 2>/dev/null")
                                      .output;
        file = files.substr(0, files.find('\n'));
        return !file.empty() &&
               (info = RunCommand("pdfinfo " + ShellQuote(file) + " 2>&1").output).find("Pages:") != std::string::npos;
      },
      "the PDF file");
  const int pages = std::stoi(info.substr(info.find("Pages:") + 6));
  return {RunCommand("pdftotext -layout " + ShellQuote(file) + " -").output, pages, file};
}

}  // namespace testing
