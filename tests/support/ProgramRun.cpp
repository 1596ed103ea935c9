/*
 * Runs a program with its three standard streams on pipes, collects output and errors until both
 * close or time runs out, then reaps the child or kills it. Several runs can go side by side, one
 * thread each, which is why the pipes are close-on-exec and the command is built before the fork.
 */
#include "tests/support/ProgramRun.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "tests/support/ChildCommand.h"

namespace vel::platform::testing {

namespace {

std::int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void CloseBoth(int fds[2]) {
  for (int i = 0; i < 2; ++i) {
    if (fds[i] >= 0) ::close(fds[i]);
    fds[i] = -1;
  }
}

// dup2 leaves close-on-exec off on the copies, so the standard streams survive execve while the
// original pipe ends close.
[[noreturn]] void StartChild(const ProgramLaunch& launch, const ChildCommand& command, int input, int output,
                             int errors) {
  ::dup2(input, 0);
  ::dup2(output, 1);
  ::dup2(errors, 2);
  // Exit code 126 means the directory could not be entered, 127 that execve failed.
  if (!launch.dir.empty() && ::chdir(launch.dir.c_str()) != 0) ::_exit(126);
  // The test's own signal settings (an ignored SIGPIPE, say) are not the program's.
  ::signal(SIGPIPE, SIG_DFL);
  ::execve(command.program(), command.argv(), command.envp());
  ::_exit(127);
}

}  // namespace

ProgramRun RunProgram(const ProgramLaunch& launch, std::int64_t limit_ms) {
  // Nothing is written to input[1], yet it stays open until the run is over: a program that reads
  // standard input waits instead of meeting end of file.
  int input[2] = {-1, -1};
  int output[2] = {-1, -1};
  int errors[2] = {-1, -1};
  ProgramRun run;
  // Without O_CLOEXEC a program started by another thread could inherit a write end and hold off
  // this run's end of file.
  if (::pipe2(input, O_CLOEXEC) != 0 || ::pipe2(output, O_CLOEXEC) != 0 || ::pipe2(errors, O_CLOEXEC) != 0) {
    CloseBoth(input);
    CloseBoth(output);
    CloseBoth(errors);
    return run;
  }
  // Made before the fork, since in a process with several threads the child must not rely on locks
  // such as the allocator's.
  const ChildCommand command(launch.program, launch.args, launch.env);
  const std::int64_t start_ms = NowMs();
  const pid_t child = ::fork();
  if (child == 0) StartChild(launch, command, input[0], output[1], errors[1]);
  ::close(input[0]);
  ::close(output[1]);
  ::close(errors[1]);
  // The limit applies to each phase. With limit_ms 5000 and the awaited text seen at 3000, the
  // program has until 8000 to end after SIGTERM.
  std::int64_t phase_start_ms = start_ms;
  bool output_open = true;
  bool errors_open = true;
  while (child > 0 && (output_open || errors_open)) {
    const std::int64_t left_ms = phase_start_ms + limit_ms - NowMs();
    if (left_ms <= 0) break;
    // poll skips a negative descriptor and sets its revents to 0, so a closed stream is not read
    // again.
    pollfd fds[2] = {{output_open ? output[0] : -1, POLLIN, 0}, {errors_open ? errors[0] : -1, POLLIN, 0}};
    if (::poll(fds, 2, static_cast<int>(left_ms)) < 0) continue;
    char buffer[4096];
    for (int i = 0; i < 2; ++i) {
      // A hang-up without POLLIN must be read too: the read that returns 0 is what marks the
      // stream as closed.
      if (fds[i].revents == 0) continue;
      const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
      std::string& text = i == 0 ? run.output : run.errors;
      if (n > 0) {
        text.append(buffer, static_cast<std::size_t>(n));
      } else {
        (i == 0 ? output_open : errors_open) = false;
      }
    }
    // All output so far is searched, as the text may arrive in pieces; the terminated flag keeps
    // the signal to one.
    if (!run.terminated && !launch.terminate_after.empty() &&
        run.output.find(launch.terminate_after) != std::string::npos) {
      ::kill(child, SIGTERM);
      run.terminated = true;
      phase_start_ms = NowMs();
    }
  }
  int status = 0;
  pid_t waited = child > 0 ? ::waitpid(child, &status, WNOHANG) : -1;
  // The output may close a moment before the program is gone.
  while (waited == 0 && NowMs() < phase_start_ms + limit_ms) {
    ::usleep(1000);
    waited = ::waitpid(child, &status, WNOHANG);
  }
  // After a SIGTERM this is the time the program took to end, not its whole run.
  run.run_ms = NowMs() - phase_start_ms;
  if (waited == child) {
    run.ended = true;
    // A program ended by SIGTERM (15) gives 143.
    run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  } else if (child > 0) {
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
  }
  ::close(input[1]);
  ::close(output[0]);
  ::close(errors[0]);
  return run;
}

std::vector<ProgramRun> RunProgramsAtOnce(const std::vector<ProgramLaunch>& launches, std::int64_t limit_ms) {
  // Sized in advance, so each thread writes its own element and nothing is moved under it.
  std::vector<ProgramRun> runs(launches.size());
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < launches.size(); ++i) {
    // The index is captured by value because the loop goes on changing it while the threads run.
    threads.emplace_back([&, i] { runs[i] = RunProgram(launches[i], limit_ms); });
  }
  for (std::thread& thread : threads) thread.join();
  return runs;
}

std::string BuiltProgram(const std::string& relative) {
  const char* build = std::getenv("VELMORA_BUILD_DIR");
  // An unset variable gives an empty path, which callers can test for.
  return build == nullptr ? std::string() : std::string(build) + "/" + relative;
}

}  // namespace vel::platform::testing
