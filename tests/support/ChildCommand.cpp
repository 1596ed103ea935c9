/*
 * Copies all the texts into texts_ first and then points argv_ and envp_ into them, so the vectors
 * hold only as long as this object lives.
 */
#include "tests/support/ChildCommand.h"

#include <algorithm>

extern char** environ;

namespace vel::platform::testing {

ChildCommand::ChildCommand(const std::string& program, const std::vector<std::string>& args,
                           const std::vector<std::pair<std::string, std::string>>& env) {
  texts_.push_back(program);
  texts_.insert(texts_.end(), args.begin(), args.end());
  const std::size_t arguments = texts_.size();
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text(*entry);
    const std::string name = text.substr(0, text.find('='));
    // An inherited entry gives way to the one in env, so that its name is not listed twice.
    const bool overridden =
        std::any_of(env.begin(), env.end(), [&](const auto& variable) { return variable.first == name; });
    if (!overridden) texts_.push_back(text);
  }
  for (const auto& [name, value] : env) texts_.push_back(name + "=" + value);
  // Pointers are taken only now, since a growing texts_ moves its strings.
  for (std::size_t i = 0; i < texts_.size(); ++i) (i < arguments ? argv_ : envp_).push_back(texts_[i].data());
  argv_.push_back(nullptr);
  envp_.push_back(nullptr);
}

}  // namespace vel::platform::testing
