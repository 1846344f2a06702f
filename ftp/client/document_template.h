// The program's single-document template: the texts of its template string, which the registration
// writes, and the one document with its main frame, which the new-document command makes.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

namespace ftp {

class CMainFrame;
class CVFtpCDoc;

class DocumentTemplate {
 public:
  // The parts of the template string, in their order there.
  enum class Text { WindowTitle, DocumentName, NewFileName, FilterName, FilterExtension, FileTypeId, FileTypeName };

  // Resources of the frame in its three states: its own window, embedded, and edited in place.
  struct Resources {
    UINT frame;
    UINT container;
    UINT embedded;
    UINT inPlace;
  };

  // The template string is the string of the frame's resource id, read from the resource module.
  explicit DocumentTemplate(const Resources& resources);
  DocumentTemplate(const DocumentTemplate&) = delete;
  DocumentTemplate& operator=(const DocumentTemplate&) = delete;
  ~DocumentTemplate();

  std::string GetText(Text part) const;
  const Resources& GetResources() const { return resources_; }

  // Makes the document and its main frame, shown as asked; false, and neither kept, when the frame
  // cannot be made. A template that holds a document already makes no second one.
  bool OpenNewDocument(int showCommand);
  CVFtpCDoc* Document() const { return document_.get(); }
  CMainFrame* Frame() const { return frame_.get(); }
  // The document goes with its frame: the frame first, for its views are the document's.
  void CloseDocument();
  // True once the frame's window is gone while the document stays.
  bool FrameGone() const;

 private:
  Resources resources_;
  std::string texts_;
  std::unique_ptr<CVFtpCDoc> document_;
  std::unique_ptr<CMainFrame> frame_;
};

}  // namespace ftp
