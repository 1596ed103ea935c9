/*
 * Decides whether the terminal takes UTF-8 and brings LC_CTYPE into line with the answer.
 * SetTerminalLocale has to run before TerminalDevice::Find, which reads the terminal's character
 * set from the locale in force.
 */
#include "platform/terminal/TerminalCharset.h"

#include <langinfo.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <clocale>
#include <string>

#include "platform/Environment.h"

namespace vel::platform::terminal {
namespace {

std::string Lower(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower;
}

// The locale name that decides the character classes, as setlocale reads it.
std::string CtypeLocaleName(const Environment& env) {
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    // A variable set to the empty string counts as unset, so LC_ALL="" still lets LANG decide.
    if (auto value = env.Get(name); value && !value->empty()) return *value;
  }
  return "";
}

bool NamesUtf8(std::string_view locale) {
  const std::string lower = Lower(locale);
  return lower.find("utf-8") != std::string::npos || lower.find("utf8") != std::string::npos;
}

// Terminal types whose terminals take nothing but UTF-8.
bool TerminalTypeTakesUtf8(const Environment& env) {
  // Inside tmux this answers before TERM is looked at, whatever type TERM names there.
  if (env.Get("TMUX").value_or("") != "") return true;
  const std::string term = env.Get("TERM").value_or("");
  constexpr std::array<std::string_view, 5> kUtf8Only = {"tmux", "foot", "alacritty", "xterm-kitty",
                                                         "wezterm"};
  return std::any_of(kUtf8Only.begin(), kUtf8Only.end(),
                     [&](std::string_view prefix) { return term.starts_with(prefix); });
}

}  // namespace

bool TerminalTakesUtf8(const Environment& env, std::string_view codeset) {
  const std::string forced = env.Get("VELMORA_UTF8").value_or("");
  if (forced == "1") return true;
  if (forced == "0") return false;
  if (codeset == "UTF-8") return true;
  const std::string locale = CtypeLocaleName(env);
  if (NamesUtf8(locale)) return true;
  // LANG=de_DE.ISO-8859-1 ends here with false, even inside tmux; only an empty name, C or POSIX
  // goes on to the terminal type.
  if (!locale.empty() && locale != "C" && locale != "POSIX") return false;
  return TerminalTypeTakesUtf8(env);
}

void SetTerminalLocale(const Environment& env) {
  std::setlocale(LC_CTYPE, "");
  // Copied, because a later setlocale may overwrite the text nl_langinfo points to.
  const std::string codeset = nl_langinfo(CODESET);
  const bool utf8 = TerminalTakesUtf8(env, codeset);
  if (utf8 == (codeset == "UTF-8")) return;
  if (!utf8) {
    // Told that the terminal takes no UTF-8 (VELMORA_UTF8=0) in a UTF-8 locale.
    std::setlocale(LC_CTYPE, "C");
    return;
  }
  for (const char* utf8_locale : {"C.UTF-8", "en_US.UTF-8"}) {
    // A failed setlocale returns null and changes nothing, so when both names fail the earlier
    // locale stays in force.
    if (std::setlocale(LC_CTYPE, utf8_locale) != nullptr) return;
  }
}

}  // namespace vel::platform::terminal
