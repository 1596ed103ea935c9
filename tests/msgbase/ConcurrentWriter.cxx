// One BBS node of the concurrency test: posts its share of messages to a
// Hudson base and a JAM base that other processes write at the same time.
// Arguments: working directory, Hudson directory, JAM base path ("-" for
// none), writer number, and optionally the number of messages.
// Exit code 0 when every message was stored.

#include <cstdio>
#include <string>

#include "msgbase/ConcurrentMessages.h"
#include "msgbase/HudsonWriter.h"
#include "msgbase/JamWriter.h"
#include "platform/Environment.h"
#include "platform/Files.h"
#include "platform/RealClock.h"

namespace {

using vel::msgbase::MessageWriter;
namespace t = vel::msgbase::testing;

int Post(MessageWriter& writer, int number, int message) {
  writer.StartMessage();
  for (const std::string& line : t::ConcurrentLines(number, message)) writer.AddLine(line);
  writer.SetTo(t::ConcurrentTo(number));
  writer.SetFrom("Writer " + std::to_string(number));
  writer.SetSubject(t::ConcurrentSubject(number, message));
  writer.SetLocal(true);
  return writer.WriteMessage();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5 && argc != 6) return 2;
  vel::platform::ProcessEnvironment env;
  vel::platform::FileSystem files(argv[1], env, vel::platform::kNoTermination);
  vel::platform::RealClock clock;
  const int number = std::stoi(argv[4]);
  if (number < 0 || number > 8) return 2;
  const int messages = argc == 6 ? std::stoi(argv[5]) : t::kMessagesPerWriter;
  const bool with_jam = std::string(argv[3]) != "-";
  const std::string board = "00" + std::to_string(number + 1);
  vel::msgbase::HudsonWriter hudson(files, clock);
  hudson.SetBasePath(board + argv[2]);
  vel::msgbase::JamWriter jam(files, clock);
  jam.SetBasePath(argv[3]);
  if (const int status = hudson.OpenBase(); status != 0) {
    std::fprintf(stderr, "writer %d: Hudson base: status %d\n", number, status);
    return 3;
  }
  if (with_jam && jam.OpenBase() != 0) return 3;
  for (int message = 0; message < messages; ++message) {
    if (const int status = Post(hudson, number, message); status != 0) {
      std::fprintf(stderr, "writer %d: Hudson message %d: status %d\n", number, message, status);
      return 4;
    }
    if (!with_jam) continue;
    if (const int status = Post(jam, number, message); status != 0) {
      std::fprintf(stderr, "writer %d: JAM message %d: status %d\n", number, message, status);
      return 5;
    }
  }
  return hudson.CloseBase() == 0 && (!with_jam || jam.CloseBase() == 0) ? 0 : 6;
}
