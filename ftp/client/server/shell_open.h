// The program's DDE service, through which the Windows shell asks a running client to open one of
// its document files: service "VFtpC", topic "System", the command [open("file")].
#pragma once

#include <windows.h>

#include <ddeml.h>

#include <functional>
#include <string>

namespace ftp {

inline constexpr char kShellService[] = "VFtpC";
inline constexpr char kShellTopic[] = "System";

class ShellOpenService {
 public:
  // Answers whether the file was opened.
  using Opener = std::function<bool(const std::string& file)>;

  ShellOpenService() = default;
  ShellOpenService(const ShellOpenService&) = delete;
  ShellOpenService& operator=(const ShellOpenService&) = delete;
  ~ShellOpenService() { Stop(); }

  // On the thread that pumps the program's messages.
  bool Start(Opener opener);
  void Stop();

 private:
  static HDDEDATA CALLBACK Callback(UINT type, UINT format, HCONV conversation, HSZ topic, HSZ service, HDDEDATA data,
                                    ULONG_PTR, ULONG_PTR);
  std::string NameOf(HSZ name) const;
  bool Execute(HDDEDATA data) const;

  DWORD instance_ = 0;
  HSZ service_ = nullptr;
  Opener opener_;
};

}  // namespace ftp
