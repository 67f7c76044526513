// The signals a Linux shell turns into events: SIGTERM, SIGINT and SIGHUP
// (the session ending) become a readable pipe its loop polls; added flies
// are reaped by the kernel; a peer that went away is an error, not SIGPIPE.
#pragma once

namespace wingabout::posix {

class SignalPipe {
 public:
  SignalPipe() = default;
  ~SignalPipe() = default;
  SignalPipe(const SignalPipe&) = delete;
  SignalPipe& operator=(const SignalPipe&) = delete;

  // Installs the handlers (the pipe is one per process).
  void Catch();
  // The descriptor to poll for reading; -1 before Catch or when no pipe
  // could be made.
  int fd() const;
  // Reads what is pending; true when a signal came.
  bool Drain();
};

}  // namespace wingabout::posix
