// Opening a web address with the desktop's default handler: http and https only, one argument, no shell.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace platform {

// Parses an absolute http or https address and gives its canonical form: scheme and host in lower case,
// no user information, a numeric port, "/" for an empty path, and bytes outside the address alphabet
// percent-encoded. False for anything else (another scheme, no host, blanks, control characters).
bool CanonicalWebAddress(std::string_view url, std::string& canonical);

// Starts the opener (xdg-open) with the canonical address as its only argument. False when the address
// is refused or the opener cannot be started. No program is started while outside programs are off.
bool OpenUrl(std::string_view url);

// Whether OpenUrl may start an outside program. A headless run switches this off for the whole process:
// OpenUrl then checks the address as ever, prints it on standard error instead of opening it, and reports
// success.
void SetExternalProgramsAllowed(bool allowed);

// Tests replace the opener; it receives the canonical address. An empty function restores xdg-open.
void SetUrlOpenerForTesting(std::function<bool(const std::string&)> opener);

}  // namespace platform
