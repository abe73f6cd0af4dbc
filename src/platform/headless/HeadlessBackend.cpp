// Headless window and message boxes.
#include "platform/headless/HeadlessBackend.h"

#include <cstdio>
#include <cstring>

#include "platform/Sjis.h"

namespace platform {

// Stands in for a window system using memory alone. A window copies a presented frame into
// m_frame, unless it was drawn there through LendFrame, then counts it and hands it to onPresent;
// ReadBack copies the same buffer out. The backend gives its windows a copy of its onPresent hook
// but a pointer to its display, so later display changes reach existing windows and the backend
// must outlive them. Input comes from inputSource, and message boxes are answered at once.
void HeadlessWindow::Present(const FrameView& frame) {
  const size_t row = static_cast<size_t>(frame.width) * 4;
  // A frame drawn into the lent memory is there already.
  const bool inPlace = frame.pixels == m_frame.data() && frame.width == m_frameWidth && frame.height == m_frameHeight &&
                       static_cast<size_t>(frame.pitch) == row;
  if (!inPlace) {
    m_frameWidth = frame.width;
    m_frameHeight = frame.height;
    m_frame.resize(row * static_cast<size_t>(frame.height));
    // Copied row by row because the source pitch may differ from width * 4, while m_frame has no
    // gaps between rows.
    for (int y = 0; y < frame.height; ++y)
      std::memcpy(m_frame.data() + row * static_cast<size_t>(y), frame.pixels + static_cast<ptrdiff_t>(frame.pitch) * y,
                  row);
  }
  ++m_presents;
  if (onPresent) onPresent(m_presents, FrameView{m_frame.data(), m_frameWidth, m_frameHeight, static_cast<int>(row)});
}

FrameMemory HeadlessWindow::LendFrame(int width, int height) {
  if (width <= 0 || height <= 0) return {};
  // True tells the caller that the last picture is still in the memory, so it may redraw just a
  // part. After a size change the buffer is zeroed instead.
  const bool kept = !m_frame.empty() && width == m_frameWidth && height == m_frameHeight;
  if (!kept) {
    m_frameWidth = width;
    m_frameHeight = height;
    m_frame.assign(static_cast<size_t>(width) * 4 * static_cast<size_t>(height), 0);
  }
  return FrameMemory{m_frame.data(), width * 4, kept};
}

DisplayPixelFormat HeadlessDisplay::PixelFormat() const {
  switch (formatCode) {
    case 8888:
      return {32, 0xFF0000, 0x00FF00, 0x0000FF};
    case 888:
      return {24, 0xFF0000, 0x00FF00, 0x0000FF};
    case 565:
      return {16, 0xF800, 0x07E0, 0x001F};
    case 555:
      return {16, 0x7C00, 0x03E0, 0x001F};
    default:
      return {8, 0, 0, 0};  // a palette display: no surface format fits it
  }
}

bool HeadlessWindow::EnterFullScreen(int width, int height) {
  // Without a display no mode is refused. A refusal returns before any state changes, so the
  // window stays as it was.
  if (m_display)
    for (const auto& mode : m_display->refusedModes)
      if (mode.first == width && mode.second == height) return false;
  m_fullScreen = true;
  m_modeWidth = width;
  m_modeHeight = height;
  return true;
}

DisplayPixelFormat HeadlessWindow::GetDisplayPixelFormat() const {
  return m_display ? m_display->PixelFormat() : DisplayPixelFormat{};
}

void HeadlessWindow::GetDesktopSize(int& width, int& height) const {
  width = m_display ? m_display->desktopWidth : 1920;
  height = m_display ? m_display->desktopHeight : 1080;
}

bool HeadlessWindow::ReadBack(std::vector<uint8_t>& xrgb, int& width, int& height) {
  if (m_frame.empty()) return false;
  xrgb = m_frame;
  width = m_frameWidth;
  height = m_frameHeight;
  return true;
}

std::unique_ptr<Window> HeadlessBackend::CreateWindow(std::string_view sjisTitle, int width, int height) {
  auto window = std::make_unique<HeadlessWindow>(sjisTitle, width, height, &display);
  window->onPresent = onPresent;
  return window;
}

void HeadlessBackend::PumpEvents(MessageQueue& queue) {
  if (inputSource) inputSource(queue);
}

MessageBoxResult HeadlessBackend::ShowMessageBox(std::string_view sjisCaption, std::string_view sjisText,
                                                 MessageBoxIcon, MessageBoxButtons buttons) {
  std::string text = SjisToUtf8(sjisText);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  std::string line = sjisCaption.empty() ? text : SjisToUtf8(sjisCaption) + ": " + text;
  // Stored before the print test, so tests see the box even with printBoxes off.
  shownBoxes.push_back(line);
  if (printBoxes) std::fprintf(stderr, "%s\n", EscapeForTerminal(line).c_str());
  // An Ok box has one possible result; the other button sets return the preset answer.
  if (buttons == MessageBoxButtons::Ok) return MessageBoxResult::Ok;
  return answer;
}

}  // namespace platform
