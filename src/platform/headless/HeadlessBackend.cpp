// Headless window and message boxes.
#include "platform/headless/HeadlessBackend.h"

#include <cstdio>
#include <cstring>

#include "platform/Sjis.h"

namespace platform {

void HeadlessWindow::Present(const FrameView& frame) {
  m_frameWidth = frame.width;
  m_frameHeight = frame.height;
  const size_t row = static_cast<size_t>(frame.width) * 4;
  m_frame.resize(row * static_cast<size_t>(frame.height));
  for (int y = 0; y < frame.height; ++y)
    std::memcpy(m_frame.data() + row * static_cast<size_t>(y), frame.pixels + static_cast<ptrdiff_t>(frame.pitch) * y,
                row);
  ++m_presents;
  if (onPresent) onPresent(m_presents, FrameView{m_frame.data(), m_frameWidth, m_frameHeight, static_cast<int>(row)});
}

std::unique_ptr<Window> HeadlessBackend::CreateWindow(std::string_view sjisTitle, int width, int height) {
  auto window = std::make_unique<HeadlessWindow>(sjisTitle, width, height);
  window->onPresent = onPresent;
  return window;
}

void HeadlessBackend::PumpEvents(MessageQueue& queue) {
  if (inputSource) inputSource(queue);
}

MessageBoxResult HeadlessBackend::ShowMessageBox(std::string_view sjisCaption, std::string_view sjisText,
                                                 MessageBoxIcon, MessageBoxButtons buttons) {
  std::string line = SjisToUtf8(sjisCaption) + ": " + SjisToUtf8(sjisText);
  shownBoxes.push_back(line);
  if (printBoxes) std::fprintf(stderr, "%s\n", line.c_str());
  if (buttons == MessageBoxButtons::Ok) return MessageBoxResult::Ok;
  return answer;
}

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
