// Links opened from a sandboxed zorv run. The desktop's opener is a program, which the
// sandbox does not let the run start; a broker process, forked before the sandbox is
// entered, starts it instead. The run sends the broker a link's address and nothing
// else; the broker checks it again (a web or mail address, see IsWebOrMailAddress) and
// hands it to OpenWithDesktop. A broker whose run ended ends too.
#pragma once

#include <sys/types.h>

#include "rtl/shell.h"

namespace zorv {

class TLinkBroker {
public:
  // Forks the broker; raises ESandboxError when it cannot.
  TLinkBroker();
  // Ends the broker and waits for it.
  ~TLinkBroker();
  TLinkBroker(const TLinkBroker&) = delete;
  TLinkBroker& operator=(const TLinkBroker&) = delete;

  // A shell request as OpenWithDesktop answers it, the opener started by the broker:
  // SE_ERR_NOASSOC for what is not a web or mail address opened with "open" (or no verb).
  HINSTANCE Open(const TShellRequest& request);

private:
  int fChannel = -1;
  pid_t fBroker = -1;
};

}  // namespace zorv
