// The backend in use, and the one that stands in until main sets it: headless, message boxes on stderr.
#include "platform/Backend.h"
#include "platform/headless/HeadlessBackend.h"

namespace platform {

static HeadlessBackend& DefaultBackend() {
  static HeadlessBackend backend;
  return backend;
}

static Backend* g_backend = nullptr;

Backend& CurrentBackend() {
  return g_backend ? *g_backend : DefaultBackend();
}
void SetCurrentBackend(Backend* backend) {
  g_backend = backend;
}

}  // namespace platform
