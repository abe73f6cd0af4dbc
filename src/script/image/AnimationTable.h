// An animation table: a CSV list of frames (duration, picture) that an image object plays in turn.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CAnimePreloadList;
class CDirectDrawSurface;

// The one frame index and tick counter that every animation table shares (scripts animate one object at
// a time).
struct AnimationCounters {
  int32_t frame = 0;
  int32_t tick = 0;
};

class CAnimationTable {
 public:
  static constexpr size_t kMaxFrames = 1000;

  CAnimationTable();
  ~CAnimationTable();
  CAnimationTable(const CAnimationTable&) = delete;
  CAnimationTable& operator=(const CAnimationTable&) = delete;

  // Reads the table from the data archive. Frames whose picture ends in "bmp" or "png" load that picture;
  // any other name is a key of `preload` (no frame picture when it is absent). 0 when the file cannot be
  // loaded (the table is then empty).
  int Load(std::string_view fileName, int loop, const CAnimePreloadList* preload);
  // The same from the table's text (header line first).
  int LoadFromText(std::string_view fileName, std::string_view text, int loop, const CAnimePreloadList* preload);
  void Release();

  bool IsLoaded() const { return !m_frames.empty(); }
  int FrameCount() const { return static_cast<int>(m_frames.size()); }
  int Loop() const { return m_loop; }
  const std::string& FileName() const { return m_fileName; }
  // The picture of frame `index`, or null (out of range, or a picture that could not be loaded).
  CDirectDrawSurface* FrameSurface(int index) const;
  int32_t FrameDuration(int index) const;

  // After a frame has been drawn: counts the tick and moves to the next frame when the frame's duration is
  // reached. Past the last frame it starts again when looping; otherwise it returns false and the table is
  // to be released.
  bool Advance(AnimationCounters& counters) const;

 private:
  struct Frame {
    int32_t duration = 0;
    std::string picture;
    std::unique_ptr<CDirectDrawSurface> owned;  // a picture of its own
    CDirectDrawSurface* surface = nullptr;      // owned, or a pre-loaded one
  };
  std::vector<Frame> m_frames;
  std::string m_fileName;
  int m_loop = 1;
};
