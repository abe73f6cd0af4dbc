// Eye-animation files and their playback.
#include "script/image/EyeAnimation.h"

#include <cstring>
#include <string>

#include "core/GameErrorLog.h"
#include "core/Random.h"
#include "core/TextLimits.h"
#include "graphics/image/ImageLoaders.h"
#include "platform/Sjis.h"
#include "resource/FileSystem.h"

namespace {

// Plays an eye animation from a fixed-size binary file whose bytes are kept whole and decoded when
// needed. Start loads the file, and StartFromBytes checks and copies it and loads its picture.
// After that each Draw blits the current frame and calls Advance once, which counts ticks, moves
// to the next frame that has a width and ends playback at the repeat limit. Stop clears the
// playing state, the picture and the name but leaves the file's bytes in m_data.
int32_t ReadInt(const uint8_t* p) {
  return static_cast<int32_t>(uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24));
}

// The 40 frame records fill bytes 0 to 1119. The picture name takes bytes 1129 to 1388, just
// before the blend byte at 1389.
constexpr size_t kFrameSize = 28;
constexpr size_t kRepeatOffset = 1124;
constexpr size_t kPictureOffset = 1129;
constexpr size_t kPictureSize = 260;

}  // namespace

int CEyeAnimation::Start(std::string_view fileName, int offsetX, int offsetY) {
  Stop();
  FileBuffer buffer;
  if (!Files().LoadFile(fileName, kKindData, buffer)) return 0;
  int result = StartFromBytes(fileName, buffer.data(), buffer.size(), offsetX, offsetY);
  Files().FreeFile(buffer);
  return result;
}

int CEyeAnimation::StartFromBytes(std::string_view fileName, const uint8_t* bytes, size_t size, int offsetX,
                                  int offsetY) {
  // Stopping first means that a file refused below leaves nothing running.
  Stop();
  std::string name = CutSjis(fileName, sizeof m_fileName - 1);
  // A longer file is accepted, and only its first 1392 bytes are used.
  if (size < kFileSize) {
    GameErrorLog().ReportDetail(sjis(u8"目パチファイルが壊れています"), name);
    return 0;
  }
  std::memcpy(m_data.data(), bytes, kFileSize);
  // The picture name must end inside its field, whatever the file says.
  m_data[kPictureOffset + kPictureSize - 1] = 0;
  std::memcpy(m_fileName, name.c_str(), name.size() + 1);
  m_offsetX = offsetX;
  m_offsetY = offsetY;
  const char* picture = reinterpret_cast<const char*>(m_data.data() + kPictureOffset);
  if (*picture) LoadSurface(picture, &m_picture);
  m_active = 1;
  m_tick = m_frame = m_repeat = 0;
  return 1;
}

void CEyeAnimation::Stop() {
  m_active = 0;
  m_tick = m_frame = m_repeat = 0;
  m_picture.Release();
  m_fileName[0] = 0;
  m_offsetX = m_offsetY = 0;
}

CEyeAnimation::Frame CEyeAnimation::FrameAt(int index) const {
  // All zeros: a frame with no width, which Draw does not blit.
  if (index < 0 || index >= kFrames) return {};
  const uint8_t* p = m_data.data() + size_t(index) * kFrameSize;
  // The duration is at byte 24 of the record; bytes 16 to 23 are not read.
  return Frame{ReadInt(p), ReadInt(p + 4), ReadInt(p + 8), ReadInt(p + 12), ReadInt(p + 24)};
}

int32_t CEyeAnimation::RepeatLimit() const {
  return ReadInt(m_data.data() + kRepeatOffset);
}

void CEyeAnimation::Draw(CDirectDrawSurface& target, int x, int y, CRandom& random) {
  if (!m_active) return;
  Frame f = FrameAt(m_frame);
  if (f.width > 0 && f.height > 0 && m_picture.HasPixelMemory()) {
    int dx = x + m_offsetX, dy = y + m_offsetY;
    if (UsesScreenBlend())
      target.ScreenBlt(dx, dy, f.width, f.height, &m_picture, f.sx, f.sy);
    else
      target.BitBlt(dx, dy, f.width, f.height, &m_picture, f.sx, f.sy, 2);
  }
  Advance(random);
}

void CEyeAnimation::Advance(CRandom& random) {
  if (!m_active) return;
  // Duration 3 keeps a frame for four calls: three count the tick from 0 to 3 and the fourth moves
  // on.
  if (m_tick < FrameAt(m_frame).duration) {
    ++m_tick;
  } else {
    m_tick = 0;
    // Frames of no width are skipped; a file with none drawable simply stays at frame 0.
    for (int step = 0; step < kFrames; ++step) {
      if (++m_frame >= kFrames) {
        m_frame = 0;
        ++m_repeat;
        int32_t limit = RepeatLimit();
        // A limit of 0 or less repeats without end; with 2, playback ends at the second wrap past
        // the last frame.
        if (limit > 0 && m_repeat >= limit) {
          m_active = 0;
          return;
        }
      }
      if (FrameAt(m_frame).width > 0) break;
    }
  }
  // The random blink: a draw of 0 restarts the frames from the first. m_repeat is left alone, so
  // this does not count as a repeat.
  if (random.Below(100) == 0) {
    m_frame = 0;
    m_tick = 0;
  }
}
