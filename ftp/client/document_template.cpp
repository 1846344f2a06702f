/*
 * Splits the template string into its parts and owns the one document with its frame.
 * OpenNewDocument makes the document first, because the frame is built on a reference to it;
 * CloseDocument, which also serves a failed start and the destructor, lets them go in reverse.
 */
#include "ftp/client/document_template.h"

#include "ftp/client/document.h"
#include "ftp/client/frame/main_frame.h"
#include "ftp/framework/messages.h"

namespace ftp {

DocumentTemplate::DocumentTemplate(const Resources& resources)
    : resources_(resources), texts_(UiText(resources.frame)) {}

DocumentTemplate::~DocumentTemplate() { CloseDocument(); }

std::string DocumentTemplate::GetText(Text part) const {
  size_t start = 0;
  for (int skipped = 0; skipped < static_cast<int>(part); ++skipped) {
    start = texts_.find('\n', start);
    if (start == std::string::npos) return {};
    ++start;
  }
  // For the last part find gives npos, and the huge count that results makes substr take the rest.
  return texts_.substr(start, texts_.find('\n', start) - start);
}

bool DocumentTemplate::OpenNewDocument(int showCommand) {
  if (document_) return true;
  document_ = std::make_unique<CVFtpCDoc>();
  frame_ = std::make_unique<CMainFrame>(*document_);
  if (frame_->CreateMainFrame(showCommand)) return true;
  CloseDocument();
  return false;
}

void DocumentTemplate::CloseDocument() {
  frame_.reset();
  document_.reset();
}

bool DocumentTemplate::FrameGone() const { return document_ && frame_ && !frame_->Hwnd(); }

}  // namespace ftp
