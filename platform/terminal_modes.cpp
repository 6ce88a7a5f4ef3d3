#include "platform/terminal_modes.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace TerminalModes {

void Modes::Save() { ::tcgetattr(fd_, &saved_); }

void Modes::EnterRaw() {
  termios raw = saved_;
  raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  while (::tcsetattr(fd_, TCSADRAIN, &raw) != 0 && errno == EINTR) {
  }
  raw_ = true;
}

void Modes::GiveBack() {
  if (::tcsetattr(fd_, TCSAFLUSH, &saved_) != 0) ::tcsetattr(fd_, TCSANOW, &saved_);
  ::tcflush(fd_, TCIFLUSH);
  raw_ = false;
}

void Modes::Abandon(int outputFd, std::string_view closing) {
  ::tcsetattr(fd_, TCSANOW, &saved_);
  ::tcflush(fd_, TCIFLUSH);
  raw_ = false;
  const int flags = ::fcntl(outputFd, F_GETFL);
  if (flags >= 0 && ::fcntl(outputFd, F_SETFL, flags | O_NONBLOCK) == 0) {
    [[maybe_unused]] const ssize_t n = ::write(outputFd, closing.data(), closing.size());
    ::fcntl(outputFd, F_SETFL, flags);
  }
}

void Modes::HangUp() {
  if (raw_) ::tcsetattr(fd_, TCSANOW, &saved_);
  raw_ = false;
}

}  // namespace TerminalModes
