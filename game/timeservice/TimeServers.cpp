/*
 * Chooses the addresses the clock asks for the time and takes host names out of them. A
 * process-wide override wins over the settings as long as it is set; without one the settings are
 * read anew at each call. The mutex guards the override, and callers get a copy of the list, so a
 * later change does not touch a list already handed out.
 */
#include "game/timeservice/TimeServers.h"

#include <mutex>

#include "engine/core/Log.h"
#include "engine/core/Settings.h"

namespace {

std::mutex gMutex;
std::optional<std::vector<std::string>> gOverride;

// Only `text` is lowered, so `prefix` must be given in lower case.
bool StartsWithIgnoreCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

}  // namespace

bool IsWebAddress(std::string_view url) {
  // 8 and 7 are the lengths of the two prefixes, so a bare scheme is refused.
  return (StartsWithIgnoreCase(url, "https://") && url.size() > 8) ||
         (StartsWithIgnoreCase(url, "http://") && url.size() > 7);
}

std::vector<std::string> TimeServerAddresses() {
  {
    std::lock_guard lock(gMutex);
    if (gOverride) return *gOverride;
  }
  std::vector<std::string> urls;
  for (int k = 1; k <= 5; ++k) {
    const std::string key = "time.server" + std::to_string(k);
    std::string url = engine::settings::GetString(key);
    // An empty setting leaves a gap and does not end the list: servers 1 and 3 may be set without
    // 2.
    if (url.empty()) continue;
    if (!StartsWithIgnoreCase(url, "https://") || url.size() <= 8) {
      engine::Log::Error(engine::Cat("The setting ", key, " is not an https address; the clock skips it"));
      continue;
    }
    urls.push_back(std::move(url));
  }
  return urls;
}

bool OverrideTimeServerAddresses(std::vector<std::string> urls) {
  for (auto& url : urls)
    if (!IsWebAddress(url)) return false;
  std::lock_guard lock(gMutex);
  if (urls.empty())
    gOverride.reset();
  else
    gOverride = std::move(urls);
  return true;
}

void ClearTimeServerOverride() {
  std::lock_guard lock(gMutex);
  gOverride.reset();
}

bool TimeServerOverridden() {
  std::lock_guard lock(gMutex);
  return gOverride.has_value();
}

std::string HostOfAddress(std::string_view url) {
  if (const auto scheme = url.find("://"); scheme != std::string_view::npos) url.remove_prefix(scheme + 3);
  if (const auto end = url.find_first_of("/?#"); end != std::string_view::npos) url = url.substr(0, end);
  // The path is cut first, so an '@' inside it is not taken for the end of the user part.
  if (const auto at = url.rfind('@'); at != std::string_view::npos) url.remove_prefix(at + 1);
  // Must come before the cut at the colon, because an IPv6 address has colons of its own:
  // "[::1]:8080" gives "::1".
  if (!url.empty() && url.front() == '[') {
    const auto close = url.find(']');
    return std::string(url.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
  }
  if (const auto colon = url.find(':'); colon != std::string_view::npos) url = url.substr(0, colon);
  return std::string(url);
}
