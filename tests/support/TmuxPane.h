#pragma once
// A program on a real terminal for process tests: a detached tmux pane of a
// given size runs a shell command line; the test sends keys as a person
// types them, waits (bounded) for text to appear, and reads the pane back.
// Every wait ends at its time limit, so a broken program fails the test
// instead of hanging it.
//
//   TmuxPane pane(BuiltProgram("config_tool/VelConf"), {.dir = dir.path()});
//   ASSERT_TRUE(pane.WaitFor("Program Installation")) << pane.Text();
//   pane.Keys("Enter M-F2 F1");   // Enter, ALT-F2, F1
//   pane.Type("Hello @F!");
//   EXPECT_EQ(pane.WaitForExit(), 0);

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/testing/TempDirectory.h"

namespace vel::platform::testing {

struct PaneOptions {
  int columns = 80;
  int rows = 25;
  std::string dir;  // the command's working directory
  std::vector<std::pair<std::string, std::string>> env;
  // tmux commands run before the command starts ("set-option -g alternate-screen off").
  std::vector<std::string> tmux_commands;
};

class TmuxPane {
 public:
  explicit TmuxPane(const std::string& command, const PaneOptions& options = {});
  ~TmuxPane();
  TmuxPane(const TmuxPane&) = delete;
  TmuxPane& operator=(const TmuxPane&) = delete;

  // Keys by tmux's names, separated by spaces: "Enter", "Escape", "Tab",
  // "BSpace", "Up", "Home", "DC" (Del), "F1" .. "F12", "C-a" (Ctrl-A), "M-h"
  // (ALT-H), "M-F2" (ALT-F2). A lone "Escape" is told from the start of a key
  // sequence by the pause after it: wait for its effect before the next keys.
  void Keys(const std::string& keys);
  // Characters as they stand.
  void Type(const std::string& text);

  // Polls the pane until it shows (or no longer shows) the text.
  bool WaitFor(const std::string& text, std::int64_t timeout_ms = 10'000);
  bool WaitUntilGone(const std::string& text, std::int64_t timeout_ms = 10'000);
  // Waits until the program signals a tmux channel ("tmux wait-for -S snap"
  // in the pane), within the time.
  bool WaitForSignal(const std::string& channel, std::int64_t timeout_ms = 20'000);
  // The pane's rows as text; with colours: with the escape codes of its attributes.
  std::string Text() const;
  std::string TextWithColours() const;

  // The command's exit code once it has ended (the pane stays for reading);
  // nothing when it has not ended within the time.
  std::optional<int> WaitForExit(std::int64_t timeout_ms = 10'000);

  // A tmux command line on this pane's own server, for what the above does not cover.
  std::string Tmux(const std::string& args) const;

 private:
  TempDirectory files_;
  std::string server_;
};

}  // namespace vel::platform::testing
