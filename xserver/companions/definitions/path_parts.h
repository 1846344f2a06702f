// A path taken apart into drive, folder, file name and extension, and put together again; how definitions name their
// files and their temporary copies.
#pragma once

#include <string>

namespace xserver::definitions {

bool FileExistsOrCreatable(const std::string& path);

class PathParts {
 public:
  PathParts() = default;
  // Made absolute first; an empty path gives empty parts.
  explicit PathParts(const std::string& path) { SetPath(path); }

  void Clear();
  void SetPath(const std::string& path);
  // Without making it absolute.
  void Split(const std::string& path);
  void SetNameAndExtensionFrom(const std::string& path);
  // A folder without its final separator gets one.
  void SetFolder(const std::string& folder);
  void SetDrive(const std::string& drive) { drive_ = Cut(drive); }
  void SetFileName(const std::string& name) { name_ = Cut(name); }
  // With or without its dot.
  void SetExtension(const std::string& extension);

  const std::string& Drive() const { return drive_; }
  const std::string& Directory() const { return directory_; }
  const std::string& FileName() const { return name_; }
  const std::string& Extension() const { return extension_; }

  std::string FullPath() const;
  std::string NameWithExtension() const;
  // Drive and directory without the final separator.
  std::string Folder() const;

  bool Exists() const;
  bool ExistsOrCreatable() const { return FileExistsOrCreatable(FullPath()); }

 private:
  static std::string Cut(const std::string& text);

  std::string full_;
  std::string drive_;
  std::string directory_;
  std::string name_;
  std::string extension_;
};

}  // namespace xserver::definitions
