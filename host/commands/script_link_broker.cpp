#include "host/commands/script_link_broker.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "host/commands/script_sandbox.h"
#include "rtl/text.h"

namespace zorv {
namespace {

// The longest address the broker takes: one packet of the channel.
constexpr size_t kLongestAddress = 8192;

// The broker's life: one address a packet, one result back, until the run closes the
// channel (or ends: the kernel then ends the broker).
[[noreturn]] void Serve(int channel, pid_t run) {
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != run) _exit(0);
  // Nobody of the user's but root may reach into the broker's memory.
  prctl(PR_SET_DUMPABLE, 0);
  // The run's files stay the run's: the broker keeps its standard streams and the channel.
  if (channel > 3) close_range(3, static_cast<unsigned>(channel) - 1, 0);
  close_range(static_cast<unsigned>(channel) + 1, ~0u, 0);
  char packet[kLongestAddress];
  for (;;) {
    const ssize_t size = recv(channel, packet, sizeof packet, MSG_TRUNC);
    if (size < 0 && errno == EINTR) continue;
    if (size <= 0) _exit(0);
    HINSTANCE result = SE_ERR_NOASSOC;
    if (static_cast<size_t>(size) <= sizeof packet) {
      const std::string address(packet, static_cast<size_t>(size));
      if (IsWebOrMailAddress(address)) result = OpenWithDesktop({nullptr, "open", address, "", "", SW_SHOWNORMAL});
    }
    if (send(channel, &result, sizeof result, MSG_NOSIGNAL) != sizeof result) _exit(0);
  }
}

}  // namespace

TLinkBroker::TLinkBroker() {
  int channel[2];
  if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, channel) != 0)
    throw ESandboxError(std::string("no channel to the link broker: ") + std::strerror(errno));
  const pid_t run = getpid();
  fBroker = fork();
  if (fBroker < 0) {
    const int error = errno;
    close(channel[0]);
    close(channel[1]);
    throw ESandboxError(std::string("the link broker could not start: ") + std::strerror(error));
  }
  if (fBroker == 0) {
    close(channel[0]);
    Serve(channel[1], run);
  }
  close(channel[1]);
  fChannel = channel[0];
}

TLinkBroker::~TLinkBroker() {
  close(fChannel);
  while (waitpid(fBroker, nullptr, 0) < 0 && errno == EINTR) {
  }
}

HINSTANCE TLinkBroker::Open(const TShellRequest& request) {
  if (!IsWebOrMailAddress(request.file) || request.file.size() > kLongestAddress) return SE_ERR_NOASSOC;
  if (!request.verb.empty() && !SameText(request.verb, "open")) return SE_ERR_NOASSOC;
  if (send(fChannel, request.file.data(), request.file.size(), MSG_NOSIGNAL) !=
      static_cast<ssize_t>(request.file.size()))
    return SE_ERR_NOASSOC;
  HINSTANCE result = SE_ERR_NOASSOC;
  ssize_t got;
  while ((got = recv(fChannel, &result, sizeof result, 0)) < 0 && errno == EINTR) {
  }
  return got == sizeof result ? result : SE_ERR_NOASSOC;
}

}  // namespace zorv
