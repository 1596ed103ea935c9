#include "platform/Signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <mutex>

namespace vel::platform {
namespace {

// A signal handler can reach nothing but objects of static storage; these
// are the process-wide facts the handlers record.
volatile std::sig_atomic_t g_termination = 0;
volatile std::sig_atomic_t g_resized = 0;
volatile std::sig_atomic_t g_stop_asked = 0;
int g_wake_pipe[2] = {-1, -1};
int g_resize_pipe[2] = {-1, -1};
int g_stop_pipe[2] = {-1, -1};

void WakeUp(int fd) {
  if (fd < 0) return;
  const char byte = 1;
  // Full pipe: a wake-up is already pending, which is all that matters.
  [[maybe_unused]] const auto written = write(fd, &byte, 1);
}

extern "C" void OnTerminationSignal(int) {
  const int saved_errno = errno;
  g_termination = 1;
  WakeUp(g_wake_pipe[1]);
  errno = saved_errno;
}

extern "C" void OnResizeSignal(int) {
  const int saved_errno = errno;
  g_resized = 1;
  WakeUp(g_resize_pipe[1]);
  errno = saved_errno;
}

extern "C" void OnStopSignal(int) {
  const int saved_errno = errno;
  g_stop_asked = 1;
  WakeUp(g_stop_pipe[1]);
  errno = saved_errno;
}

// Whether a handler noted its signal since the last look.
bool TakeNoted(volatile std::sig_atomic_t& noted) {
  if (noted == 0) return false;
  noted = 0;
  return true;
}

void OpenWakeUpPipe(int (&fds)[2]) {
  if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) fds[0] = fds[1] = -1;
}

void Install() {
  OpenWakeUpPipe(g_wake_pipe);
  OpenWakeUpPipe(g_resize_pipe);
  OpenWakeUpPipe(g_stop_pipe);
  struct sigaction action {};
  action.sa_handler = OnTerminationSignal;
  sigemptyset(&action.sa_mask);
  // No SA_RESTART: a blocking call is interrupted and the program looks at the flag.
  action.sa_flags = 0;
  for (int sig : {SIGHUP, SIGTERM, SIGINT}) sigaction(sig, &action, nullptr);
  // A resize interrupts nothing; curses, finding a handler, installs none of its own.
  struct sigaction resize {};
  resize.sa_handler = OnResizeSignal;
  sigemptyset(&resize.sa_mask);
  resize.sa_flags = SA_RESTART;
  sigaction(SIGWINCH, &resize, nullptr);
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, nullptr);
}

}  // namespace

void InstallTerminationHandlers() {
  static std::once_flag once;
  std::call_once(once, Install);
}

void RequestTermination() { OnTerminationSignal(SIGHUP); }

bool TerminationRequested() { return g_termination != 0; }

int TerminationWaitHandle() { return g_wake_pipe[0]; }

int ResizeWaitHandle() { return g_resize_pipe[0]; }

bool TakeResizeNotice() { return TakeNoted(g_resized); }

void StopAtWaits() {
  if (g_stop_pipe[1] < 0) return;
  struct sigaction stop {};
  stop.sa_handler = OnStopSignal;
  sigemptyset(&stop.sa_mask);
  stop.sa_flags = SA_RESTART;
  sigaction(SIGTSTP, &stop, nullptr);
}

int StopWaitHandle() { return g_stop_pipe[0]; }

bool TakeStopRequest() { return TakeNoted(g_stop_asked); }

void GiveTerminalBack(const std::function<void()>& give_back) {
  // The disposition comes back however give_back ends.
  class TerminalStopsIgnored {
   public:
    TerminalStopsIgnored() {
      struct sigaction ignore {};
      ignore.sa_handler = SIG_IGN;
      sigemptyset(&ignore.sa_mask);
      sigaction(SIGTTOU, &ignore, &saved_);
    }
    ~TerminalStopsIgnored() { sigaction(SIGTTOU, &saved_, nullptr); }
    TerminalStopsIgnored(const TerminalStopsIgnored&) = delete;
    TerminalStopsIgnored& operator=(const TerminalStopsIgnored&) = delete;

   private:
    struct sigaction saved_ {};
  };
  const TerminalStopsIgnored ignored;
  give_back();
}

void StopUntilContinued() {
  struct sigaction stop {};
  stop.sa_handler = SIG_DFL;
  sigemptyset(&stop.sa_mask);
  struct sigaction own {};
  sigaction(SIGTSTP, &stop, &own);
  raise(SIGTSTP);
  sigaction(SIGTSTP, &own, nullptr);
}

}  // namespace vel::platform
