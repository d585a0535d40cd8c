#pragma once
// The web servers the game clock asks for the time, in order. They come from
// the settings "time.server1" to "time.server5" (content/Settings.json), and
// only https addresses are taken from there (the time anchors the daily
// rewards, so it must come from a server whose certificate checks out).
// `--time-server` replaces the whole list for a launch; there plain http is
// allowed too, for a local test server.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The list for this launch: the override when one is set, else the
// settings' https addresses (others are skipped with an error line).
std::vector<std::string> TimeServerAddresses();

// Replaces the list (`--time-server`, tests); an empty list clears the
// override. Addresses must be http:// or https://; returns false, leaving
// the override as it was, when one is not.
bool OverrideTimeServerAddresses(std::vector<std::string> urls);
void ClearTimeServerOverride();
// Whether `--time-server` (or a test) replaced the list for this launch.
bool TimeServerOverridden();

// The host of an address: the scheme, user, port and path removed
// ("https://www.example.org:443/x" -> "www.example.org", "[::1]" -> "::1").
std::string HostOfAddress(std::string_view url);

// http:// or https:// (any case) followed by something.
bool IsWebAddress(std::string_view url);
