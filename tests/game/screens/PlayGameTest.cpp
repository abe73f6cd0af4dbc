/*
 * Plays a complete game inside one PlayGame call: the script is parsed, the app is built over the
 * test's folder, and Init runs the frames, with the backend's input source as the per-frame hook.
 * SetUp must have installed the backend first.
 */
#include "PlayGameTest.h"

#include <optional>

#include "platform/Sjis.h"
#include "platform/headless/HeadlessAudioDevice.h"
#include "platform/headless/InputScript.h"

namespace screentest {

void PlayGameTest::SetUp() {
  backend.printBoxes = false;
  platform::SetCurrentBackend(&backend);
}

void PlayGameTest::TearDown() {
  platform::SetCurrentBackend(nullptr);
}

uint64_t PlayGameTest::PlayGame(const std::string& inputScript, uint64_t frames, const Run& run) {
  platform::InputScript input;
  std::string error;
  if (!input.Parse(inputScript, &error)) {
    ADD_FAILURE() << "input script: " << error;
    return 0;
  }
  // Declared before the app so that it outlives it, since the app is given its address.
  std::optional<platform::HeadlessAudioDevice> device;
  if (run.withAudio) device.emplace(clock, true);
  CGameApp app(backend, clock, GamePaths{dir.path(), dir.path()});
  if (device) app.SetAudioDevice(&*device);
  app.SetFrameLimit(frames);
  app.ErrorLog().observer = [this](const std::string& line) { log.push_back(platform::SjisToUtf8(line)); };
  backend.inputSource = [&](platform::MessageQueue& queue) {
    if (run.onFrame) run.onFrame(app);
    input.PostDue(app.FrameCount() + 1, queue);
  };
  EXPECT_TRUE(app.Init(AppInitParams{}));
  // The callback captures locals by reference, so it is removed before they go out of scope.
  backend.inputSource = nullptr;
  if (run.onEnd) run.onEnd(app);
  return app.FrameCount();
}

bool PlayGameTest::Logged(const std::string& part) const {
  for (const std::string& line : log)
    if (line.find(part) != std::string::npos) return true;
  return false;
}

}  // namespace screentest
