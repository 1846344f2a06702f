// A CUPS queue that writes PDF files, for tests of printing, and the files that it writes.
#pragma once

#include <string>

namespace testing {

inline constexpr char kPdfQueue[] = "ZT-PDF";

// Starts the scheduler when it is not running, and adds the queue. Throws with lpadmin's words when that fails.
void EnsurePdfQueue();

struct PrintedPdf {
  std::string text;  // pdftotext's, with the layout kept
  int pages;
  std::string file;
};

// The first complete PDF file whose name matches the shell pattern, that the queue has written since the file
// `marker` was, and whose text holds `contains`.
PrintedPdf WaitForPrintedPdf(const std::string& namePattern, const std::string& marker, const std::string& contains);

}  // namespace testing
