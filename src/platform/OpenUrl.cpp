// Web addresses: a strict parser for http/https and the xdg-open launcher (posix_spawnp, no shell), which
// a headless run switches off.
#include "platform/OpenUrl.h"

#include <spawn.h>
#include <sys/wait.h>

#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

// An address is taken apart, checked piece by piece and rebuilt as new text, and only that rebuilt
// text goes further. OpenUrl then picks one of three ends for it: a line on standard error, a
// replacement opener, or a spawned process. The switch for outside programs is an atomic read
// first; the replacement opener is guarded by a mutex and copied out before it is called. The
// character tests are written for ASCII alone, so neither the locale nor a negative char affects
// the outcome.
extern char** environ;

namespace platform {

namespace {

bool IsAlpha(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}
bool IsHex(char c) {
  return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
char Lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Characters that stay as they are in a path, query or fragment: unreserved, sub-delimiters, ':@/?'.
bool IsAddressChar(char c) {
  return IsAlpha(c) || IsDigit(c) || std::string_view("-._~!$&'()*+,;=:@/?").find(c) != std::string_view::npos;
}

// The byte must arrive unsigned: a negative char would index outside kHex. 0xE3 becomes "%E3".
void PercentEncode(std::string& out, unsigned char c) {
  static const char kHex[] = "0123456789ABCDEF";
  out += '%';
  out += kHex[c >> 4];
  out += kHex[c & 15];
}

// Appends to out as it checks, so a refused host can leave part of itself there; the caller drops
// the text in that case.
bool ParseHost(std::string_view host, std::string& out) {
  if (host.empty()) return false;
  if (host.front() == '[') {
    // "[]" is refused here, while "[::1]" goes on to the character check.
    if (host.size() < 3 || host.back() != ']') return false;
    for (char c : host.substr(1, host.size() - 2))
      if (!IsHex(c) && c != ':' && c != '.') return false;
    for (char c : host) out += Lower(c);
    return true;
  }
  if (host.front() == '-' || host.front() == '.') return false;
  for (char c : host) {
    if (!IsAlpha(c) && !IsDigit(c) && c != '-' && c != '.') return false;
    out += Lower(c);
  }
  return true;
}

std::mutex g_openerLock;
std::function<bool(const std::string&)> g_opener;
std::atomic<bool> g_externalProgramsAllowed{true};

// True means only that the process was started; its exit status is dropped. The address begins
// with "http", so the program cannot take it for an option.
bool SpawnOpener(const std::string& address) {
  char program[] = "xdg-open";
  // argv needs writable char pointers, hence the local copies, which live until the spawn call has
  // returned.
  std::string argument = address;
  char* argv[] = {program, argument.data(), nullptr};
  pid_t pid = 0;
  if (posix_spawnp(&pid, program, nullptr, nullptr, argv, environ) != 0) return false;
  // The opener hands the address to the browser and exits; reap it without holding up the frame.
  std::thread([pid] {
    int status = 0;
    // Without this wait each finished opener would stay behind as a zombie process.
    waitpid(pid, &status, 0);
  }).detach();
  return true;
}

}  // namespace

bool CanonicalWebAddress(std::string_view url, std::string& canonical) {
  // Cleared before url is read, so a refusal leaves it empty and url must not be a view into this
  // same string.
  canonical.clear();
  for (char c : url) {
    unsigned char u = static_cast<unsigned char>(c);
    // Bytes from 0x80 up pass here: the host check refuses them later, and the tail
    // percent-encodes them.
    if (u <= 0x20 || u == 0x7F) return false;
  }
  size_t colon = url.find(':');
  if (colon == std::string_view::npos || colon == 0 || !IsAlpha(url[0])) return false;
  std::string scheme;
  for (char c : url.substr(0, colon)) {
    if (!IsAlpha(c) && !IsDigit(c) && c != '+' && c != '-' && c != '.') return false;
    scheme += Lower(c);
  }
  if (scheme != "http" && scheme != "https") return false;
  std::string_view rest = url.substr(colon + 1);
  if (rest.substr(0, 2) != "//") return false;
  rest.remove_prefix(2);

  size_t authorityEnd = rest.find_first_of("/?#");
  std::string_view authority = rest.substr(0, authorityEnd);
  std::string_view tail = authorityEnd == std::string_view::npos ? std::string_view() : rest.substr(authorityEnd);
  // User information ("name@host") only disguises where an address leads.
  if (authority.find('@') != std::string_view::npos) return false;

  std::string_view host = authority;
  std::string_view port;
  size_t portColon = authority.rfind(':');
  // A colon with a ']' after it belongs to a bracketed host: "[::1]" has no port, "[::1]:8080" has
  // port 8080.
  if (portColon != std::string_view::npos && authority.find(']', portColon) == std::string_view::npos) {
    host = authority.substr(0, portColon);
    port = authority.substr(portColon + 1);
    // Five digits at most keep the sum below 100000, so it cannot overflow. A bare "host:" is
    // refused.
    if (port.empty() || port.size() > 5) return false;
  }
  std::string out = scheme + "://";
  if (!ParseHost(host, out)) return false;
  if (!port.empty()) {
    long value = 0;
    for (char c : port) {
      if (!IsDigit(c)) return false;
      value = value * 10 + (c - '0');
    }
    if (value < 1 || value > 65535) return false;
    out += ':';
    // Printing the number drops leading zeros: "00080" comes out as 80.
    out += std::to_string(value);
  }

  if (tail.empty() || tail.front() != '/') out += '/';
  bool inFragment = false;
  for (size_t i = 0; i < tail.size(); ++i) {
    char c = tail[i];
    unsigned char u = static_cast<unsigned char>(c);
    // An existing escape is kept, with its digits in upper case, rather than encoded twice: "%2f"
    // gives "%2F". A stray '%' falls through to the last branch, so "100%" ends as "100%25".
    if (c == '%' && i + 2 < tail.size() && IsHex(tail[i + 1]) && IsHex(tail[i + 2])) {
      out += '%';
      out += static_cast<char>(std::toupper(static_cast<unsigned char>(tail[i + 1])));
      out += static_cast<char>(std::toupper(static_cast<unsigned char>(tail[i + 2])));
      i += 2;
    } else if (c == '#' && !inFragment) {
      // Only the first '#' starts the fragment; a later one is encoded as "%23".
      inFragment = true;
      out += c;
    } else if (IsAddressChar(c)) {
      out += c;
    } else {
      PercentEncode(out, u);
    }
  }
  canonical = std::move(out);
  return true;
}

bool OpenUrl(std::string_view url) {
  std::string address;
  if (!CanonicalWebAddress(url, address)) return false;
  // Tested after the parse, so a bad address still gives false, and before the opener is fetched,
  // so a replacement opener is not called either.
  if (!g_externalProgramsAllowed) {
    // The canonical form holds no blanks or control bytes, so it is safe to print as it is.
    std::fprintf(stderr, "nvx: not opening %s (no outside programs in a headless run)\n", address.c_str());
    return true;
  }
  std::function<bool(const std::string&)> opener;
  {
    std::lock_guard<std::mutex> lock(g_openerLock);
    // The copy lets the opener run without the lock held, so it may itself call
    // SetUrlOpenerForTesting without a deadlock.
    opener = g_opener;
  }
  return opener ? opener(address) : SpawnOpener(address);
}

void SetExternalProgramsAllowed(bool allowed) {
  g_externalProgramsAllowed = allowed;
}

void SetUrlOpenerForTesting(std::function<bool(const std::string&)> opener) {
  std::lock_guard<std::mutex> lock(g_openerLock);
  g_opener = std::move(opener);
}

}  // namespace platform
