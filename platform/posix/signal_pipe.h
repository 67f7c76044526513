// The signals a Linux shell turns into events: SIGTERM, SIGINT and SIGHUP
// (the session ending) become a readable pipe its loop polls; added flies
// are reaped by the kernel; a peer that went away is an error, not SIGPIPE.
#pragma once

namespace wingabout::posix {

class SignalPipe {
 public:
  // Installs the handlers; one per process.
  SignalPipe();
  ~SignalPipe();
  SignalPipe(const SignalPipe&) = delete;
  SignalPipe& operator=(const SignalPipe&) = delete;

  // The descriptor to poll for reading; -1 when no pipe could be made.
  int fd() const;
  // Reads what is pending; true when a signal came.
  bool Drain();
};

}  // namespace wingabout::posix
