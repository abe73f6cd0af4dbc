// The CG gallery and its picture viewer.
#include "game/screens/extras/CgGallery.h"

#include <algorithm>

#include "game/SystemSound.h"
#include "platform/Sjis.h"

// Adds a picture viewer to the shared paged screen. ChooseEntry either replays a script or enters
// the viewer state, where UpdateViewer steps through the entry's pictures with ShowNext and moves
// the offset with Pan, and DrawViewer paints the result. m_position counts past the picture on
// show, and running out of names leads through LeaveViewer back to the page.
CModeCg::CModeCg()
    : CPagedScreen({"CModeCg", "CModeCg::" + sjis(u8"【ＣＧモード】"), ExtrasScreen::kCgGallery,
                    PagedListKind::kCgGallery, "system6-1.lib", 20, "album.BMP", "album_parts.bmp",
                    "album_thumbnail.bmp", "album_name.bmp", 10, 5, 0, 0, kSceneType}) {}

void CModeCg::ChooseEntry(int slot) {
  const PagedEntry& entry = EntryOf(slot);
  if (entry.unlock == PagedEntry::Unlock::kFlag) {
    if (!entry.target.empty()) static_cast<void>(Replay(slot));
    return;
  }
  m_slot = slot;
  m_position = 0;
  m_offset[0] = m_offset[1] = 0;
  m_speed[0] = m_speed[1] = 0;
  m_panning = false;
  // Moves made over the page do not count: the first picture stays still until the mouse moves in
  // the viewer.
  m_mouseMoved = false;
  m_state = kViewer;
  ShowNext();
}

// For a 1536 wide picture on a 1024 wide screen the range is 512, so pointer 512 gives 256 and
// pointer 1023 gives 511. The product is taken in 64 bits so it cannot overflow before the clamp.
int CModeCg::PanTarget(int pointer, int pictureSize, int screenSize) {
  const int range = pictureSize - screenSize;
  if (range <= 0 || screenSize <= 0) return 0;
  return static_cast<int>(std::clamp<int64_t>(int64_t{pointer} * range / screenSize, 0, range));
}

void CModeCg::ShowNext() {
  const PagedEntry& entry = EntryOf(m_slot);
  const int count = static_cast<int>(entry.names.size());
  std::string name;
  // Such an entry unlocks only when all its pictures are seen, so none needs checking here. Other
  // entries skip the unseen names.
  if (entry.ShowsAll()) {
    if (m_position < count) name = entry.names[size_t(m_position)];
  } else {
    const CEventCgList* seen = EventCgs();
    while (m_position < count && !(seen && PictureSeen(*seen, entry.names[size_t(m_position)]))) ++m_position;
    if (m_position < count) name = entry.names[size_t(m_position)];
  }
  if (name.empty()) {
    LeaveViewer();
    return;
  }
  ++m_position;
  // A picture that cannot be loaded shows as black (the game error log names it).
  static_cast<void>(LoadShellPicture(name.c_str(), m_picture));
  for (int axis = 0; axis < 2; ++axis) {
    const int size = axis == 0 ? m_picture.GetWidth() : m_picture.GetHeight();
    // The offset carries over from the last picture, so it is cut to what the new one allows; a
    // picture no larger than the screen gets 0.
    m_offset[axis] = std::clamp(m_offset[axis], 0, std::max(0, size - (axis == 0 ? kWidth : kHeight)));
    m_speed[axis] = 0;
  }
  DrawPicture(m_frame);
  static_cast<void>(CrossFadeTo(m_frame, {}));
}

void CModeCg::LeaveViewer() {
  m_picture.Release();
  Restart();
}

void CModeCg::Pan() {
  const MousePoint pointer = Pointer();
  const int point[2] = {pointer.x, pointer.y};
  const int sizes[2] = {m_picture.GetWidth(), m_picture.GetHeight()};
  const int screen[2] = {kWidth, kHeight};
  for (int axis = 0; axis < 2; ++axis) {
    const int target = PanTarget(point[axis], sizes[axis], screen[axis]);
    int& offset = m_offset[axis];
    int& speed = m_speed[axis];
    if (offset == target) {
      speed = 0;
      continue;
    }
    // Speed grows by one a frame up to 20 and the last step is shortened: a distance of 12 is
    // covered in steps of 1, 2, 3, 4 and 2.
    speed = std::min(speed + 1, kMaxPanSpeed);
    // Never past the target.
    const int step = std::min(speed, std::abs(target - offset));
    offset += target > offset ? step : -step;
  }
}

void CModeCg::UpdateViewer() {
  if (DialogOpen()) return;
  // Leaving wins over a left click in the same frame, and either one skips the pan.
  if (m_rightClicked) {
    LeaveViewer();
    return;
  }
  if (m_clicked) {
    ShowNext();
    return;
  }
  if (m_mouseMoved) m_panning = true;
  if (m_panning) Pan();
}

void CModeCg::DrawPicture(CDirectDrawSurface& target) {
  // A picture smaller than the screen is shown from its corner, the rest black.
  const int w = std::min(kWidth, m_picture.GetWidth() - m_offset[0]);
  const int h = std::min(kHeight, m_picture.GetHeight() - m_offset[1]);
  if (w < kWidth || h < kHeight) target.FillRect(0, 0, kWidth, kHeight, 0, 0, 0);
  if (w > 0 && h > 0) target.BitBlt(0, 0, w, h, &m_picture, m_offset[0], m_offset[1], 0);
}

void CModeCg::DrawViewer(CDirectDrawSurface& target) {
  DrawPicture(target);
}

// BeginClose calls this after ReleasePictures, which does not cover the viewer's own picture.
void CModeCg::OnClosed() {
  m_picture.Release();
  if (ISystemSound* sound = Sound()) sound->FadeOut(kVoiceChannel, kVoiceFadeMs);
}
