// The BBS's or the system's end request (SIGTERM, SIGHUP, a closed
// terminal) at any prompt or wait of VelConf: the run ends at that moment
// without saving Velmora.Cfg and without leaving a record of a shared file
// held, from the menus and from every editor.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "VelConfRun.h"
#include "common/MacroEntry.h"
#include "common/NoPageRecord.h"
#include "config_tool/Utility.h"

namespace {

using vel::config_tool::testing::MenuKeys;
using vel::config_tool::testing::WriteConfig;
using vel::platform::testing::TestHost;
namespace key = vel::platform::key;
using Bytes = std::vector<std::uint8_t>;

struct Case {
  const char* prompt;
  const char* shown;                    // on the screen at the prompt
  std::function<void(MenuKeys&)> keys;  // from the File menu, up to the prompt
  bool configured = true;               // false: a new installation
  // Another node holds the quiet user's first record.
  bool first_quiet_user_held = false;
};

// Each case scripts the keys up to one prompt, then a minute of silence, then the end request.
// VelConf must be waiting at that prompt when the request comes, and must leave by the Interrupted
// exception. The checks afterwards cover the screen, the clock, Velmora.Cfg and the locks.
TEST(EndRequest, EveryPromptOfVelConfEndsTheRunAtOnce) {
  const Case cases[] = {
      {"a pull-down", "Exit Without Save", [](MenuKeys&) {}},
      {"the installation pages", "Program Installation", [](MenuKeys&) {}, false},
      {"a text field", "half typed", [](MenuKeys& k) { k.Choose(2, 1).Type("half typed"); }},
      {"a number prompt", "Enter the page tune duration", [](MenuKeys& k) { k.Choose(7, 2).Type("4"); }},
      {"the colour list", "LightMagenta", [](MenuKeys& k) { k.Choose(6, 1).Down(2); }},
      {"the page hours grid", "SysOp Paging Hour Setup", [](MenuKeys& k) { k.Choose(7, 1); }},
      {"a list of the Other menu", "Select the correct message attribute",
       [](MenuKeys& k) { k.Choose(8, 2); }},
      {"the name brackets", "Enter the left and right name brackets", [](MenuKeys& k) { k.Choose(8, 6); }},
      {"the program information", "Program Information", [](MenuKeys& k) { k.Choose(1, 7); }},
      {"the macro editor's pages", "Page #5", [](MenuKeys& k) { k.Choose(1, 4); }},
      {"a macro page", " User Keyword ", [](MenuKeys& k) { k.Choose(1, 4).Key(key::kEnter); }},
      {"a macro's keyword, its record held", "zq",
       [](MenuKeys& k) { k.Choose(1, 4).Key(key::kEnter).Key(key::kEnter).Type("zq"); }},
      {"a macro's creator list", "System Operator(s) Only",
       [](MenuKeys& k) {
         // The Enter keys open page 1, open its first row, and accept the keyword; the one below
         // accepts the replacement text, which brings up the creator list.
         k.Choose(1, 4).Key(key::kEnter).Key(key::kEnter).Type("brb").Key(key::kEnter).Type("x");
         k.Key(key::kEnter);
       }},
      {"a macro's creator name", "Macro Creator Name",
       [](MenuKeys& k) {
         k.Choose(1, 4).Key(key::kEnter).Key(key::kEnter).Type("brb").Key(key::kEnter).Type("x");
         // Two down from the top of the creator list is the choice that asks for a name.
         k.Key(key::kEnter).Down(2).Key(key::kEnter);
       }},
      {"a macro's colour", "LightMagenta",
       [](MenuKeys& k) {
         k.Choose(1, 4).Key(key::kEnter).Key(key::kEnter).Type("brb").Key(key::kEnter).Type("x");
         // The second Enter takes the creator list's highlighted choice as it stands, and the
         // colour list follows.
         k.Key(key::kEnter).Key(key::kEnter);
       }},
      {"saving an empty macro", "Save EMPTY Field?",
       [](MenuKeys& k) { k.Choose(1, 4).Key(key::kEnter).Key(key::kEnter).Key(key::kEnter); }},
      {"the sorter's last key", "Press A Key", [](MenuKeys& k) { k.Choose(1, 5); }},
      {"the quiet users", "Jane Doe", [](MenuKeys& k) { k.Choose(1, 6); }},
      {"a quiet user's name, its record held", "Jane DoeJo",
       [](MenuKeys& k) { k.Choose(1, 6).Key(key::kEnter).Type("Jo"); }},
      {"the message that another node holds a record", "another node is changing it",
       [](MenuKeys& k) { k.Choose(1, 6).Key(key::kEnter); }, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.prompt);
    TestHost t;
    if (c.configured) WriteConfig(t, vel::DefaultConfigRecord());
    // The sorter needs this file: without one it returns to the menus and its key prompt never
    // appears.
    t.WriteFile("Macro.Cfg", Bytes(vel::kMacroFileSize, 0));
    Bytes quiet;
    for (std::size_t r = 0; r < vel::kNoPageRecordCount; ++r) {
      // The one name lets the quiet-user cases see that the list is shown, and that typing "Jo"
      // continues the existing name as "Jane DoeJo".
      const auto record = vel::WriteNoPageRecord(vel::NewNoPageRecord(r == 0 ? "Jane Doe" : ""));
      quiet.insert(quiet.end(), record.begin(), record.end());
    }
    t.WriteFile("NoPage.Cfg", quiet);
    vel::platform::File other = t.files().Open("NoPage.Cfg", vel::platform::OpenMode::kReadWrite);
    if (c.first_quiet_user_held) {
      // Taken before the run starts, so VelConf finds the record held when it tries to open it.
      // LockRegion returns 0 when the lock is granted.
      ASSERT_EQ(other.LockRegion(0, vel::kNoPageRecordSize), 0);
    }
    MenuKeys keys(t.keyboard());
    c.keys(keys);
    t.Pause(60'000);
    t.termination().Request();
    // The clock still stands at the start here, as the pause is part of the script and passes
    // during the run. The request is therefore due 60,000 ms from now.
    const std::int64_t requested_ms = t.clock().MonotonicMs() + 60'000;
    // Velmora.Cfg as it is once VelConf has it open (a new one is made first).
    std::optional<Bytes> config_at_start;
    EXPECT_THROW(vel::config_tool::RunVelConf(t.host(),
                                              [&t, &config_at_start] {
                                                // Kept from the first call that finds the file.
                                                // Reading it again on later calls would take in a
                                                // wrongly saved configuration and the comparison
                                                // below would pass regardless.
                                                if (!config_at_start)
                                                  config_at_start = t.ReadFile("Velmora.Cfg");
                                                return t.host().termination.Requested();
                                              }),
                 vel::config_tool::Interrupted);
    // The screen still shows where the run was interrupted, which proves that the keys reached the
    // intended prompt and not an earlier one.
    EXPECT_NE(vel::platform::testing::ScreenDump(t.screen()).find(c.shown), std::string::npos)
        << vel::platform::testing::ScreenDump(t.screen());
    // No time may pass between the request and the end of the run, so a prompt that first waited
    // out a delay would fail here.
    EXPECT_EQ(t.clock().MonotonicMs(), requested_ms);
    EXPECT_EQ(t.ReadFile("Velmora.Cfg"), config_at_start);
    // The test's own lock has to go first, or the check of the whole file below would run into it.
    if (c.first_quiet_user_held) other.UnlockRegion(0, vel::kNoPageRecordSize);
    // Nothing is left held: a door could take any record now.
    for (const auto& [name, size] :
         {std::pair{"Macro.Cfg", vel::kMacroFileSize}, {"NoPage.Cfg", vel::kNoPageFileSize}}) {
      // One lock over the whole file, through a new handle, is refused if even a single record is
      // still held.
      vel::platform::File file = t.files().Open(name, vel::platform::OpenMode::kReadWrite);
      EXPECT_EQ(file.LockRegion(0, size), 0) << name;
    }
  }
}

}  // namespace
