/*
 * Decides whether an address may go to the browser, and opens it if so. IsOpenable checks length
 * and characters, then scheme, then host and port, and stops at the first failure with a reason.
 * OpenHyperlinks runs that check before anything else; a refusal or a failed opening ends in a
 * logged warning and false.
 */
#include "common/Hyperlinks.h"

#include <cctype>
#include <cstring>

#include "engine/Log.h"
#include "engine/Screen.h"

namespace Toolbox {

CD_REGISTER_COMPONENT(Hyperlinks);

namespace {

bool Fail(std::string* reason, const char* why) {
  // Callers that only want the verdict may pass a null reason.
  if (reason) *reason = why;
  return false;
}

// The cast matters: a negative char is undefined behaviour for the cctype functions.
bool IsHex(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

// Characters an address may hold as written (unreserved, reserved, '%').
bool IsUrlChar(char c) {
  if (std::isalnum(static_cast<unsigned char>(c))) return true;
  // strchr also matches the terminating zero, so a zero byte has to be excluded first.
  return c != 0 && std::strchr("-._~:/?#[]@!$&'()*+,;=%", c) != nullptr;
}

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

bool Hyperlinks::IsOpenable(const std::string& url, std::string* reason) {
  if (url.empty()) return Fail(reason, "empty address");
  if (url.size() > 2048) return Fail(reason, "address too long");
  for (size_t i = 0; i < url.size(); ++i) {
    const char c = url[i];
    if (!IsUrlChar(c)) return Fail(reason, "character not allowed in an address");
    // The length test comes first so that an escape cut off at the end, such as "%4", is refused
    // without reading past the text.
    if (c == '%' && (i + 2 >= url.size() || !IsHex(url[i + 1]) || !IsHex(url[i + 2])))
      return Fail(reason, "malformed percent escape");
  }
  const size_t colon = url.find(':');
  if (colon == std::string::npos) return Fail(reason, "no scheme");
  // Schemes ignore case, so "HTTPS" must compare equal to "https".
  const std::string scheme = Lower(url.substr(0, colon));
  if (scheme != "http" && scheme != "https") return Fail(reason, "only http and https addresses are opened");
  if (url.compare(colon + 1, 2, "//") != 0) return Fail(reason, "no host");
  const size_t hostStart = colon + 3;
  // The authority ends at the first path, query or fragment mark: "host:8080/a" leaves
  // "host:8080".
  size_t hostEnd = url.find_first_of("/?#", hostStart);
  if (hostEnd == std::string::npos) hostEnd = url.size();
  const std::string authority = url.substr(hostStart, hostEnd - hostStart);
  if (authority.empty()) return Fail(reason, "no host");
  // A user part ("http://bank.example@evil.example") hides the real host.
  if (authority.find('@') != std::string::npos) return Fail(reason, "user names in addresses are not opened");
  std::string host = authority, port;
  // A bracketed host is an IPv6 literal with colons of its own, so the port is looked for only
  // after the closing bracket. A close at index 1 means empty brackets.
  if (authority.front() == '[') {
    const size_t close = authority.find(']');
    if (close == std::string::npos || close == 1) return Fail(reason, "malformed host");
    for (size_t i = 1; i < close; ++i)
      if (!IsHex(authority[i]) && authority[i] != ':' && authority[i] != '.') return Fail(reason, "malformed host");
    host = authority.substr(0, close + 1);
    const std::string rest = authority.substr(close + 1);
    if (!rest.empty()) {
      if (rest[0] != ':') return Fail(reason, "malformed host");
      port = rest.substr(1);
      if (port.empty()) return Fail(reason, "malformed port");
    }
  } else {
    // Splitting at the first colon puts a second one into the port, where the digit check refuses
    // it.
    const size_t portColon = authority.find(':');
    if (portColon != std::string::npos) {
      host = authority.substr(0, portColon);
      port = authority.substr(portColon + 1);
      if (port.empty()) return Fail(reason, "malformed port");
    }
    if (host.empty()) return Fail(reason, "no host");
    // A trailing dot passes, as it is legal in a fully qualified name.
    if (host.front() == '.' || host.front() == '-' || host.back() == '-') return Fail(reason, "malformed host");
    for (char c : host)
      if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-') return Fail(reason, "malformed host");
  }
  // The largest port, 65535, has five digits. With no port given the string is empty and passes
  // both checks.
  if (port.size() > 5) return Fail(reason, "malformed port");
  for (char c : port)
    if (!std::isdigit(static_cast<unsigned char>(c))) return Fail(reason, "malformed port");
  return true;
}

bool Hyperlinks::OpenHyperlinks(const std::string& hyperlinks) {
  std::string reason;
  if (!IsOpenable(hyperlinks, &reason)) {
    // The refused text may hold anything: controls are shown as '?' so the
    // log stays one honest line.
    std::string shown = hyperlinks.substr(0, 200);
    for (char& c : shown)
      if (!std::isprint(static_cast<unsigned char>(c))) c = '?';
    Engine::Log::Warning("Hyperlinks: not opening \"" + shown + "\": " + reason);
    return false;
  }
  if (!Engine::Application::OpenURL(hyperlinks)) {
    // Logged unaltered: an address that passed IsOpenable holds no control characters.
    Engine::Log::Warning("Hyperlinks: the browser could not open \"" + hyperlinks + "\"");
    return false;
  }
  return true;
}

}  // namespace Toolbox
