/*
 * Files the doors' reports in a vector sorted by node number. Hello and Status note whether the
 * node was paging, store the report and let Changed compare; only a step from not paging to paging
 * sets the ring and moves the mark.
 */
#include "console/NodeWatch.h"

#include <algorithm>

namespace vel::console {

void NodeWatch::Hello(int node, const sysop_console::HelloInfo& hello) {
  WatchedNode& entry = Entry(node);
  const bool was_paging = entry.paging();
  entry.hello = hello;
  Changed(entry, was_paging);
}

void NodeWatch::Status(int node, const sysop_console::StatusInfo& status) {
  WatchedNode& entry = Entry(node);
  const bool was_paging = entry.paging();
  entry.status = status;
  Changed(entry, was_paging);
}

void NodeWatch::Problem(int node, const std::string& problem) {
  WatchedNode& entry = Entry(node);
  entry.problem = problem;
  // With a problem set paging() is false, so this call marks a change but cannot ring.
  Changed(entry, false);
}

void NodeWatch::Gone(int node) {
  const auto gone =
      std::remove_if(nodes_.begin(), nodes_.end(), [node](const WatchedNode& n) { return n.node == node; });
  if (gone == nodes_.end()) return;
  nodes_.erase(gone, nodes_.end());
  if (marked_ == node) marked_.reset();
  changed_ = true;
}

void NodeWatch::Attached(int node) {
  if (marked_ != node) return;
  marked_.reset();
  changed_ = true;
}

const WatchedNode* NodeWatch::Find(int node) const {
  const auto it =
      std::find_if(nodes_.begin(), nodes_.end(), [node](const WatchedNode& n) { return n.node == node; });
  return it == nodes_.end() ? nullptr : &*it;
}

WatchedNode& NodeWatch::Entry(int node) {
  const auto at = std::lower_bound(nodes_.begin(), nodes_.end(), node,
                                   [](const WatchedNode& n, int wanted) { return n.node < wanted; });
  if (at != nodes_.end() && at->node == node) return *at;
  changed_ = true;
  // Inserting at the lower bound keeps the order: 3 goes between 2 and 5. References to other
  // entries may not survive it.
  return *nodes_.insert(at, WatchedNode{node, {}, {}, {}});
}

void NodeWatch::Changed(WatchedNode& entry, bool was_paging) {
  changed_ = true;
  // A page reported by Hello and again by Status rings once.
  if (was_paging || !entry.paging()) return;
  ring_ = true;
  marked_ = entry.node;
}

}  // namespace vel::console
