#include "tests/support/TmuxPane.h"

#include <fstream>
#include <random>
#include <sstream>

#include "tests/support/ShellOutput.h"
#include "tests/support/WaitUntil.h"

namespace vel::platform::testing {

namespace {

// Reading the pane starts a tmux client, which takes a few milliseconds of
// its own: a shorter pause between looks would mostly add load.
constexpr std::int64_t kPanePollMs = 5;

}  // namespace

TmuxPane::TmuxPane(const std::string& command, const PaneOptions& options)
    : server_("velmora-" + std::to_string(std::random_device{}())) {
  // The pane runs a script, so the command line needs no quoting for tmux.
  // It waits for "go" so that the tmux commands apply from its start, keeps
  // the exit code, and leaves the pane standing for reading.
  std::ofstream script(files_.path() + "/run.sh");
  if (!options.dir.empty()) script << "cd " << ShellQuoted(options.dir) << " || exit 126\n";
  for (const auto& [name, value] : options.env)
    script << "export " << name << "=" << ShellQuoted(value) << "\n";
  script << "tmux wait-for go\n"
         << command << "\necho $? > " << ShellQuoted(files_.path() + "/rc.tmp") << "\n"
         << "mv " << ShellQuoted(files_.path() + "/rc.tmp") << " " << ShellQuoted(files_.path() + "/rc")
         << "\n"
         << "tmux wait-for never\n";
  script.close();
  ShellOutput(Tmux("new-session -d -x " + std::to_string(options.columns) + " -y " +
                   std::to_string(options.rows) + " -s t " +
                   ShellQuoted("sh " + ShellQuoted(files_.path() + "/run.sh"))));
  for (const std::string& tmux_command : options.tmux_commands) ShellOutput(Tmux(tmux_command));
  ShellOutput(Tmux("wait-for -S go"));
}

TmuxPane::~TmuxPane() { ShellOutput(Tmux("kill-server") + " 2>/dev/null"); }

std::string TmuxPane::Tmux(const std::string& args) const {
  return "tmux -L " + server_ + " -f /dev/null " + args;
}

void TmuxPane::Keys(const std::string& keys) { ShellOutput(Tmux("send-keys -t t " + keys)); }

void TmuxPane::Type(const std::string& text) { ShellOutput(Tmux("send-keys -t t -l " + ShellQuoted(text))); }

std::string TmuxPane::Text() const { return ShellOutput(Tmux("capture-pane -p -t t")); }

std::string TmuxPane::TextWithColours() const { return ShellOutput(Tmux("capture-pane -p -e -t t")); }

bool TmuxPane::WaitFor(const std::string& text, std::int64_t timeout_ms) {
  return WaitUntil([&] { return Text().find(text) != std::string::npos; }, timeout_ms, kPanePollMs);
}

bool TmuxPane::WaitUntilGone(const std::string& text, std::int64_t timeout_ms) {
  return WaitUntil([&] { return Text().find(text) == std::string::npos; }, timeout_ms, kPanePollMs);
}

bool TmuxPane::WaitForSignal(const std::string& channel, std::int64_t timeout_ms) {
  const std::string seconds = std::to_string((timeout_ms + 999) / 1000);
  return ShellOutput("timeout " + seconds + " " + Tmux("wait-for " + ShellQuoted(channel)) +
                     " && echo signalled") == "signalled\n";
}

std::optional<int> TmuxPane::WaitForExit(std::int64_t timeout_ms) {
  const std::string rc_path = files_.path() + "/rc";
  if (!WaitUntil([&] { return std::ifstream(rc_path).good(); }, timeout_ms)) return std::nullopt;
  int code = -1;
  std::ifstream(rc_path) >> code;
  return code;
}

}  // namespace vel::platform::testing
