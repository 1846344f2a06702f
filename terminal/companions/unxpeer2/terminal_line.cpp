#include "terminal/companions/unxpeer2/terminal_line.h"

#include <poll.h>
#include <unistd.h>

#include <csignal>

namespace terminal::peer {

// With these signals ignored, a hang-up or a file size limit is an error to clean up after.
TerminalLine::TerminalLine() {
  for (const int signal : {SIGHUP, SIGPIPE, SIGXFSZ}) std::signal(signal, SIG_IGN);
  termios mode;
  if (tcgetattr(STDIN_FILENO, &mode) != 0) return;
  saved_ = mode;
  cfmakeraw(&mode);
  tcsetattr(STDIN_FILENO, TCSAFLUSH, &mode);
}

void TerminalLine::Restore() {
  if (saved_) tcsetattr(STDIN_FILENO, TCSADRAIN, &*saved_);
}

std::optional<char> TerminalLine::Read(std::chrono::milliseconds patience) {
  if (next_ == buffer_.size()) {
    pollfd input{STDIN_FILENO, POLLIN, 0};
    if (gone_ || poll(&input, 1, static_cast<int>(patience.count())) <= 0) return std::nullopt;
    char block[4096];
    const ssize_t count = read(STDIN_FILENO, block, sizeof block);
    gone_ = count <= 0;
    if (gone_) return std::nullopt;
    buffer_.assign(block, count);
    next_ = 0;
  }
  return buffer_[next_++];
}

void TerminalLine::Write(std::string_view bytes) {
  while (!bytes.empty() && !gone_) {
    const ssize_t count = write(STDOUT_FILENO, bytes.data(), bytes.size());
    gone_ = count <= 0;
    if (!gone_) bytes.remove_prefix(count);
  }
}

}  // namespace terminal::peer
