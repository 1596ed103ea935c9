/*
 * Turns a configured command line into a child process and its outcome into a single number.
 * RunExternal leads: it splits the line, expands the words, looks up the program, lets ConsoleFor
 * choose a terminal or the caller's line, then starts the child and waits. Each stage can end the
 * attempt with a result of its own. The caller's line is borrowed as late as possible and given
 * back before the outcome is judged, so no early return leaves it lent out.
 */
#include "door/tools/ExternalPrograms.h"

#include "common/AsciiText.h"
#include "common/CharClass.h"
#include "door/base/DoorContext.h"
#include "platform/ProgramSearch.h"

namespace vel::door {
namespace {

// Appends to words without clearing it, which lets SplitCommandLine put the program in first. Runs
// of blanks yield no empty words: " a  b " gives "a" and "b". Only the space separates; a tab
// stays inside its word.
void SplitAtBlanks(std::string_view text, std::vector<std::string>& words) {
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t start = text.find_first_not_of(' ', at);
    if (start == std::string_view::npos) break;
    const std::size_t end = text.find(' ', start);
    words.emplace_back(
        text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    at = end == std::string_view::npos ? text.size() : end;
  }
}

std::string_view Trimmed(std::string_view text) {
  const std::size_t start = text.find_first_not_of(' ');
  // Without this return, text of blanks alone would reach substr with npos as its start, which
  // throws.
  if (start == std::string_view::npos) return {};
  return text.substr(start, text.find_last_not_of(' ') - start + 1);
}

bool NamesDirectory(std::string_view name) {
  // A colon in second place is enough, so "C:EDIT" is not looked for along PATH.
  const bool drive = name.size() >= 2 && name[1] == ':';
  return drive || name.find_first_of("/\\") != std::string_view::npos;
}

// What RunExternal needs to start the child and clean up after it. At most one of lent and
// on_console is set: a program on the caller's line has no attached console.
struct ChildSetup {
  platform::ChildProgram program;
  std::optional<platform::ChildLine> lent;
  // Shown on this attached console, on a terminal of its own.
  std::optional<platform::KeySource> on_console;
};

// Where the SysOp's program shows: where he typed the key that asked for
// it, the attached console or the door's own terminal, and nowhere else.
// False when that terminal cannot show one.
bool SysopTerminalFor(DoorContext& door, platform::KeySource typed_at, ChildSetup& setup) {
  if (!typed_at.own_terminal()) {
    if (!door.host.consoles.CanRunProgram(typed_at)) return false;
    setup.on_console = typed_at;
    return true;
  }
  if (!door.host.processes.HasSysopTerminal()) return false;
  setup.program.console = platform::ChildConsole::kSysopTerminal;
  return true;
}

// Where the program's standard input and output go, and what the door lends
// it. Nothing when the program must not run.
std::optional<ChildSetup> ConsoleFor(DoorContext& door, ProgramUser user, platform::KeySource typed_at) {
  ChildSetup setup;
  if (user == ProgramUser::kSysop) {
    if (!SysopTerminalFor(door, typed_at, setup)) return std::nullopt;
    // The SysOp's program must not inherit the caller's line, so its descriptors are named here to
    // be kept back.
    setup.program.withheld_fds = door.io.LineDescriptors();
    return setup;
  }
  if (door.io.LineDescriptors().empty()) {
    // A local session: the caller sits where the key was typed.
    if (!SysopTerminalFor(door, typed_at, setup)) return std::nullopt;
    return setup;
  }
  setup.lent = door.io.LendLineToChild();
  if (!setup.lent) return std::nullopt;  // the caller has gone
  setup.program.console = platform::ChildConsole::kCallersLine;
  setup.program.line = *setup.lent;
  return setup;
}

}  // namespace

std::vector<std::string> SplitCommandLine(std::string_view line) {
  std::vector<std::string> words;
  const std::string upper = UpperCaseAscii(line);
  // The position is found in the upper-cased copy but used on the original line, so both must have
  // the same length. "C:\MY UTIL\EDIT.EXE /N 1" gives the words "C:\MY UTIL\EDIT.EXE", "/N" and
  // "1"; the 4 added to the cut is the length of the extension.
  std::size_t cut = upper.find(".COM");
  if (cut == std::string::npos) cut = upper.find(".EXE");
  if (cut == std::string::npos) {
    SplitAtBlanks(line, words);
    return words;
  }
  const std::string_view program = Trimmed(line.substr(0, cut + 4));
  words.emplace_back(program);
  SplitAtBlanks(line.substr(cut + 4), words);
  return words;
}

std::vector<std::string> ExpandCommandWords(const std::vector<std::string>& words,
                                            const CommandCodeValues& values) {
  std::vector<std::string> expanded;
  for (std::size_t i = 0; i < words.size(); ++i) {
    std::string word = ExpandCommandCodes(words[i], values);
    // With an empty speed text, "ED" and "*B" come out as "ED" alone. Word 0 is kept even when
    // empty because RunExternal reads an empty program word as a request for the shell.
    if (i == 0 || !word.empty()) expanded.push_back(std::move(word));
  }
  return expanded;
}

std::optional<std::string> FindProgram(std::string_view name, const platform::FileSystem& files,
                                       const platform::Environment& env) {
  if (name.empty()) return std::nullopt;
  const std::vector<std::string> names = platform::ProgramFileNames(name, env);
  if (NamesDirectory(name)) {
    for (const std::string& file : names) {
      if (files.Exists(file)) return files.HostPath(file);
    }
    return std::nullopt;
  }
  // Directories form the outer loop, so a match under any candidate name in an earlier directory
  // wins over one in a later directory.
  for (const std::string& dir : platform::SearchDirectories(env)) {
    for (const std::string& file : names) {
      const std::string candidate = dir + "/" + file;
      if (files.Exists(candidate)) return files.HostPath(candidate);
    }
  }
  return std::nullopt;
}

std::string SysopShell(const platform::Environment& env) {
  for (const char* name : {"COMSPEC", "SHELL"}) {
    // A variable that is set but empty is passed over like a missing one.
    if (auto value = env.Get(name); value && !value->empty()) return *value;
  }
  return "/bin/sh";
}

int RunExternal(DoorContext& door, std::string_view command_line, ProgramUser user,
                platform::KeySource typed_at, std::string_view announcement) {
  const auto& caller = door.state.caller;
  CommandCodeValues values{door.host.env.Get("COMSPEC").value_or(""),
                           caller.nodeNumber,
                           caller.speedText.str(),
                           caller.commPort,
                           caller.minutesLeft,
                           ""};
  const auto line_fds = door.io.LineDescriptors();
  // A local session has no descriptors, and front() on an empty list is undefined, hence the test.
  if (user == ProgramUser::kCaller && !line_fds.empty()) values.lineHandle = std::to_string(line_fds.front());

  std::vector<std::string> words = ExpandCommandWords(SplitCommandLine(command_line), values);
  // A blank command line yields no words at all; the empty one added here keeps front() valid and
  // leads to the shell case below.
  if (words.empty()) words.emplace_back();
  if (words.front().empty()) {
    // Only the SysOp, at his own terminal, ever gets the command shell.
    if (user != ProgramUser::kSysop) return kProgramNotFound;
    words.front() = SysopShell(door.host.env);
  }
  // Looked up before ConsoleFor, so a missing program returns without the caller's line having
  // been lent.
  const auto program = FindProgram(words.front(), door.host.files, door.host.env);
  if (!program) return kProgramNotFound;

  auto setup = ConsoleFor(door, user, typed_at);
  // Access denied is error 5, so this returns 768 + 5 = 773.
  if (!setup) return kProgramRefused + platform::doserr::kAccessDenied;
  setup->program.argv = words;
  setup->program.argv.front() = *program;
  setup->program.working_dir = door.host.files.current_dir();
  setup->program.announcement = std::string(announcement);
  door.host.screen.Flush();
  // The caller's notice leaves now: the door waits on the program (and
  // serves its consoles meanwhile), not on his line.
  door.io.FlushOutput();
  const platform::ProcessResult result =
      setup->on_console ? door.host.consoles.RunProgram(*setup->on_console, setup->program)
                        : door.host.processes.RunServing(setup->program, door.host.consoles.Meanwhile());
  // Comes before the test of result.started, because the line has to be taken back even when the
  // program failed to start.
  if (setup->lent) door.io.ReturnLineFromChild();
  // The offset keeps start errors apart from exit codes: error 2 is returned as 770, while a
  // program's own 2 stays 2.
  if (!result.started) return kProgramRefused + result.start_error;
  return result.exit_code;
}

}  // namespace vel::door
