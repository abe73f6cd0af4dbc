// Reading and stepping animation tables.
#include "script/image/AnimationTable.h"

#include "core/GameErrorLog.h"
#include "core/TextLimits.h"
#include "graphics/DirectDrawSurface.h"
#include "graphics/image/AnimePreloadList.h"
#include "graphics/image/ImageLoaders.h"
#include "platform/Sjis.h"
#include "resource/FileNames.h"
#include "resource/FileSystem.h"
#include "resource/Tokenizer.h"

// Turns CSV text into a list of frames, finds each frame's picture and steps a caller's counters
// through the list. Load fetches the file for LoadFromText, which parses all rows first and looks
// up the pictures in a second pass. The table holds no playback position of its own: Advance
// changes the counters it is given. The constructor and destructor are defined here because a
// frame's unique_ptr needs the full surface type, which the header only forward-declares.
CAnimationTable::CAnimationTable() = default;
CAnimationTable::~CAnimationTable() = default;

int CAnimationTable::Load(std::string_view fileName, int loop, const CAnimePreloadList* preload) {
  Release();
  FileBuffer buffer;
  if (!Files().LoadFile(fileName, kKindData, buffer)) return 0;
  int result = LoadFromText(fileName, AsText(buffer), loop, preload);
  Files().FreeFile(buffer);
  return result;
}

int CAnimationTable::LoadFromText(std::string_view fileName, std::string_view text, int loop,
                                  const CAnimePreloadList* preload) {
  Release();
  m_fileName = CutSjis(fileName, 259);
  m_loop = loop;
  size_t position = SkipLine(text, 0);
  std::string line;
  while (position < text.size()) {
    position += ReadLine(text, position, line);
    // The first empty line ends the table, even if more rows follow.
    if (line.empty()) break;
    if (m_frames.size() >= kMaxFrames) {
      GameErrorLog().ReportDetail(sjis(u8"アニメーションの枚数が多すぎます"), m_fileName);
      break;
    }
    Frame frame;
    int duration = 0;
    // Field 0 is not used: a row "a,5,b.png" gives duration 5 and picture b.png.
    GetIntField(line, duration, ",", 1);
    frame.duration = duration;
    std::string picture;
    GetField(line, picture, ",", 2);
    frame.picture = CutSjis(picture, 259);
    m_frames.push_back(std::move(frame));
  }
  for (Frame& frame : m_frames) {
    if (frame.picture.empty()) continue;
    if (HasExtension(frame.picture, "bmp") || HasExtension(frame.picture, "png")) {
      frame.owned = std::make_unique<CDirectDrawSurface>();
      LoadSurface(frame.picture.c_str(), frame.owned.get());
      frame.surface = frame.owned.get();
    } else if (preload) {
      // This surface is not owned by the frame, so the pre-load list must outlive the table's use
      // of it.
      frame.surface = preload->GetSurface(preload->FindKey(frame.picture));
    }
  }
  return 1;
}

void CAnimationTable::Release() {
  m_frames.clear();
  m_fileName.clear();
  m_loop = 1;
}

CDirectDrawSurface* CAnimationTable::FrameSurface(int index) const {
  if (index < 0 || index >= FrameCount()) return nullptr;
  CDirectDrawSurface* surface = m_frames[size_t(index)].surface;
  return surface && surface->HasPixelMemory() ? surface : nullptr;
}

int32_t CAnimationTable::FrameDuration(int index) const {
  return index >= 0 && index < FrameCount() ? m_frames[size_t(index)].duration : 0;
}

bool CAnimationTable::Advance(AnimationCounters& counters) const {
  if (m_frames.empty()) return false;
  ++counters.tick;
  // With duration 3 the first two calls stay on the frame and the third moves on; with 0 or 1
  // every call moves on.
  if (counters.tick < FrameDuration(counters.frame)) return true;
  counters.tick = 0;
  ++counters.frame;
  // The counters are shared between tables, so the index may lie outside this one. FrameDuration
  // then gives 0, and the index is brought back to 0 here.
  if (counters.frame >= FrameCount() || counters.frame < 0) {
    counters.frame = 0;
    return m_loop == 1;
  }
  return true;
}
