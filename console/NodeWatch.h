#pragma once
// What `velmora-console --watch` knows of the running doors, without any
// socket: each node's Hello and Status as its door sends them, in node
// order; a node that ends leaves. A page that starts rings once and marks
// its node, the one Enter attaches to; the mark stays until that node ends
// or is attached to, or another node's page starts.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "sysop_console/ConsoleProtocol.h"

namespace vel::console {

struct WatchedNode {
  int node = 0;
  sysop_console::HelloInfo hello;
  sysop_console::StatusInfo status;
  // Set when the door cannot be watched (another protocol, another user's
  // socket): the line shows it instead of the caller.
  std::string problem;

  bool paging() const {
    return problem.empty() && (hello.page_waiting || status.activity == platform::DoorActivity::kPaging);
  }
};

class NodeWatch {
 public:
  void Hello(int node, const sysop_console::HelloInfo& hello);
  void Status(int node, const sysop_console::StatusInfo& status);
  void Problem(int node, const std::string& problem);
  void Gone(int node);
  // Attached to: its mark has been seen to.
  void Attached(int node);

  const std::vector<WatchedNode>& nodes() const { return nodes_; }
  const WatchedNode* Find(int node) const;
  std::optional<int> marked() const { return marked_; }
  // A page has started since the last call: ring once for it.
  bool TakeRing() { return std::exchange(ring_, false); }
  // Something shown has changed since the last call.
  bool TakeChanged() { return std::exchange(changed_, false); }

 private:
  WatchedNode& Entry(int node);
  void Changed(WatchedNode& entry, bool was_paging);

  std::vector<WatchedNode> nodes_;
  std::optional<int> marked_;
  bool ring_ = false;
  bool changed_ = true;
};

}  // namespace vel::console
