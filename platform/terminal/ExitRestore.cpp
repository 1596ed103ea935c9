#include "platform/terminal/ExitRestore.h"

#include <array>
#include <cstdlib>
#include <exception>
#include <mutex>

namespace vel::platform::terminal {
namespace {

struct Entry {
  RestoreAction action = nullptr;
  void* object = nullptr;
};

// atexit and terminate handlers take no arguments, so what they restore has
// to be reachable from static storage; nothing else is kept here.
struct Registry {
  std::mutex mutex;
  std::array<Entry, 8> entries{};
  std::terminate_handler previous_terminate = nullptr;
};

Registry& TheRegistry() {
  static Registry registry;
  return registry;
}

void RunAll() {
  Registry& registry = TheRegistry();
  std::array<Entry, 8> entries;
  {
    std::lock_guard lock(registry.mutex);
    entries = registry.entries;
    registry.entries.fill(Entry{});
  }
  for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
    if (it->action != nullptr) it->action(it->object);
  }
}

[[noreturn]] void OnTerminate() {
  RunAll();
  const std::terminate_handler previous = TheRegistry().previous_terminate;
  if (previous != nullptr) previous();
  std::abort();
}

void InstallHandlers() {
  // The registry must exist before RunAll is registered, so that it is
  // destroyed only after RunAll has run at exit.
  Registry& registry = TheRegistry();
  std::atexit(RunAll);
  registry.previous_terminate = std::set_terminate(OnTerminate);
}

}  // namespace

void RegisterExitRestore(RestoreAction action, void* object) {
  static std::once_flag once;
  std::call_once(once, InstallHandlers);
  Registry& registry = TheRegistry();
  std::lock_guard lock(registry.mutex);
  for (Entry& entry : registry.entries) {
    if (entry.action == nullptr) {
      entry = Entry{action, object};
      return;
    }
  }
}

void UnregisterExitRestore(void* object) {
  Registry& registry = TheRegistry();
  std::lock_guard lock(registry.mutex);
  for (Entry& entry : registry.entries) {
    if (entry.object == object) entry = Entry{};
  }
}

}  // namespace vel::platform::terminal
