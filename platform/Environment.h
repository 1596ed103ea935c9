/*
 * Defines one read-only lookup with two sources: the live process environment, and a map that its
 * owner fills and edits. Code holding a const Environment& works the same with either.
 */
#pragma once
// Environment variables, read through an interface so that tests set them
// without touching the process environment.

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace vel::platform {

class Environment {
 public:
  virtual ~Environment() = default;
  // Nothing means the variable is not set; an empty string is a variable without text.
  virtual std::optional<std::string> Get(std::string_view name) const = 0;
};

class ProcessEnvironment final : public Environment {
 public:
  std::optional<std::string> Get(std::string_view name) const override;
};

class MapEnvironment final : public Environment {
 public:
  MapEnvironment() = default;
  explicit MapEnvironment(std::map<std::string, std::string> values) : values_(std::move(values)) {}
  std::optional<std::string> Get(std::string_view name) const override;
  void Set(std::string name, std::string value) { values_[std::move(name)] = std::move(value); }
  // Erasing a name that is not there does nothing.
  void Unset(const std::string& name) { values_.erase(name); }

 private:
  std::map<std::string, std::string> values_;
};

}  // namespace vel::platform
