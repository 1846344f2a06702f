// A shell command on a raw pseudo-terminal, for native tests that play the terminal's end of a line.
#pragma once

#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <optional>
#include <stdexcept>
#include <string>

#include "testing/wait.h"

namespace testing {

class PtyProcess {
 public:
  PtyProcess(const std::string& folder, const std::string& command) {
    termios raw{};
    cfmakeraw(&raw);
    cfsetspeed(&raw, B38400);
    raw.c_cflag |= CREAD;
    id_ = forkpty(&line_, nullptr, &raw, nullptr);
    if (id_ < 0) throw std::runtime_error{"no pseudo-terminal"};
    if (id_ > 0) return;
    if (chdir(folder.c_str()) == 0) execl("/bin/sh", "sh", "-c", command.c_str(), nullptr);
    _exit(EXIT_FAILURE);
  }
  PtyProcess(const PtyProcess&) = delete;
  ~PtyProcess() {
    kill(-id_, SIGKILL);
    close(line_);
    waitpid(id_, nullptr, 0);
  }

  // Empty after a silence of that length; nothing once the command has ended.
  std::optional<std::string> Read(Duration patience) const {
    pollfd wanted{line_, POLLIN, 0};
    if (poll(&wanted, 1, static_cast<int>(patience.count())) <= 0) return "";
    char block[4096];
    const ssize_t count = read(line_, block, sizeof block);
    if (count <= 0) return std::nullopt;
    return std::string(block, count);
  }

  void Write(std::string_view bytes) const {
    for (ssize_t count; !bytes.empty() && (count = write(line_, bytes.data(), bytes.size())) > 0;)
      bytes.remove_prefix(count);
  }

  // Discards what the command still writes.
  void WaitForEnd() const {
    if (!Eventually([this] { return !Read(Duration{0}); })) throw std::runtime_error{"the command does not end"};
  }

 private:
  int line_ = -1;
  pid_t id_;
};

}  // namespace testing
