// Fuzz target: the input scripts of headless runs, parsed, then posted frame by frame as a run does.
#include <cstdint>
#include <string>

#include "platform/Messages.h"
#include "platform/headless/InputScript.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  platform::InputScript script;
  std::string error;
  if (!script.Parse(std::string(reinterpret_cast<const char*>(data), size), &error)) {
    // A refusal names its line.
    if (error.empty() || error[0] < '1' || error[0] > '9') __builtin_trap();
    return 0;
  }
  // A few early frames one at a time, then the rest at once; every event is posted exactly once.
  platform::MessageQueue queue;
  size_t posted = 0;
  for (uint64_t frame = 0; frame < 8; ++frame) {
    script.PostDue(frame, queue);
    posted += queue.Size();
    queue.Clear();
  }
  script.PostDue(platform::kMaxFrameNumber, queue);
  posted += queue.Size();
  if (!script.Done() || posted != script.Size()) __builtin_trap();
  while (auto message = queue.Take()) (void)message;
  return 0;
}
