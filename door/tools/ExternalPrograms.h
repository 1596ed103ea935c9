#pragma once
// Other programs run in the middle of a call: the configured command lines
// (the remote-user utility, the external message editor) and the SysOp's
// shell. The door starts each as a child process from an argument vector
// (never through a shell), waits for it, and carries on with its state as
// it was.
//
// A command line is split into words before its "*" codes are expanded, word
// by word, so a value taken from a drop file (the speed text of *B) is always
// one argument, however many blanks it holds. Besides the codes of every
// configured path, a command line may hold *H: the number of the descriptor
// on which a program run for the caller finds the caller's line (the
// socket's own number in a socket door, 0 in a stdio door).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "door/base/CommandCodes.h"
#include "platform/Environment.h"
#include "platform/Files.h"
#include "platform/Keyboard.h"

namespace vel::door {

struct DoorContext;

// Results besides the program's own exit code (0 to 255, 128 + the signal
// for a program ended by one).
inline constexpr int kProgramNotFound = 512;
inline constexpr int kProgramRefused = 768;  // + the DOS error number of the refusal

// A line that names a ".COM" or ".EXE" program is cut behind the first such
// extension (".COM" when the line holds it anywhere, else ".EXE"; case
// ignored): the program is everything before the cut, blanks included, and
// the rest is split at blanks. Any other line is split at blanks, the first
// word being the program. Leading and trailing blanks go; no word is empty.
std::vector<std::string> SplitCommandLine(std::string_view line);

// The words with their codes expanded one by one. A parameter that comes out
// empty is dropped; the program word stays, even empty.
std::vector<std::string> ExpandCommandWords(const std::vector<std::string>& words,
                                            const CommandCodeValues& values);

// The host path of the program a name stands for: a name with a directory
// (or a drive) as it stands; any other name in each PATH directory in turn,
// empty entries skipped. Nothing when no such file exists.
std::optional<std::string> FindProgram(std::string_view name, const platform::FileSystem& files,
                                       const platform::Environment& env);

// Who a program is for.
enum class ProgramUser {
  // The SysOp, at his own terminal or his console; the caller's line is
  // never inherited.
  // An empty program name starts the command shell (see SysopShell).
  kSysop,
  // The caller: the program's standard input and output are the caller's
  // line, with the door's own handling of the line out of the way while it
  // runs. In a local session (no line) it runs on the SysOp's terminal.
  kCaller,
};

// Runs a configured command line (codes not yet expanded) in the door's
// current directory and waits for it. The exit code, or kProgramNotFound,
// or kProgramRefused + error. A SysOp's program (and a local caller's) runs
// where the key that asked for it was typed (typed_at) and nowhere else: on
// that attached console (a pseudo-terminal shown there only) or on the
// door's own terminal; when that one cannot show it (a console that never
// sent its terminal's size, a door without a terminal of its own) nothing
// runs (kProgramRefused + 5). The announcement (code page 437) is shown on
// that terminal once the program has it.
int RunExternal(DoorContext& door, std::string_view command_line, ProgramUser user,
                platform::KeySource typed_at, std::string_view announcement = {});

// The same for a program of the caller's that no SysOp key asked for, such
// as the external message editor: in a local session it runs on the door's
// own terminal.
inline int RunForCaller(DoorContext& door, std::string_view command_line) {
  return RunExternal(door, command_line, ProgramUser::kCaller, platform::KeySource{});
}

// The SysOp's command shell: COMSPEC, else SHELL, else /bin/sh.
std::string SysopShell(const platform::Environment& env);

}  // namespace vel::door
