/*
 * Checks an activation token and either puts it ahead of a request or reads it back from a line,
 * with the same check both ways.
 */
#include "link/activation_token.h"

namespace pixmere {

bool IsActivationToken(std::string_view token) {
  if (token.empty() || token.size() > kMaxActivationTokenLength) return false;
  // Bytes above 127 fail either way: a signed char is negative there, an unsigned one lies above
  // '~'.
  for (const char c : token)
    if (c <= ' ' || c > '~') return false;
  return true;
}

std::string WithActivationToken(std::string_view request, const char* token) {
  if (!token || !IsActivationToken(token)) return std::string(request);
  return std::string(kActivateLinePrefix) + token + '\n' + std::string(request);
}

std::string_view OfferedActivationToken(std::string_view line) {
  if (line.substr(0, kActivateLinePrefix.size()) != kActivateLinePrefix) return {};
  const std::string_view token = line.substr(kActivateLinePrefix.size());
  return IsActivationToken(token) ? token : std::string_view();
}

}  // namespace pixmere
