// The transition tests' fixture: a task list and a virtual clock of their own, three pictures, the
// runner, and a caller task that counts its callbacks.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "core/EngineClock.h"
#include "core/Random.h"
#include "core/Task.h"
#include "graphics/PixelTestUtil.h"
#include "graphics/transition/Transitions.h"
#include "platform/Clock.h"

namespace transitiontest {

using pixeltest::Get;
using pixeltest::MakeSurface;
using pixeltest::Set;

constexpr uint32_t kStart = 50000;

// A picture whose every pixel tells its column: byte formats (x, y, x ^ y) in blue, green, red; 16-bit
// formats the low bits of x and y in the fields.
inline uint32_t Coded(int format, int x, int y, int salt) {
  const uint32_t b = uint32_t(x + salt) & 255, g = uint32_t(y * 3 + salt) & 255, r = uint32_t((x ^ y) + salt) & 255;
  if (format == 555) return (b >> 3) | ((g >> 3) << 5) | ((r >> 3) << 10);
  if (format == 565) return (b >> 3) | ((g >> 2) << 5) | ((r >> 3) << 11);
  return b | (g << 8) | (r << 16);
}

inline void Paint(CDirectDrawSurface& s, int salt) {
  for (int y = 0; y < s.GetHeight(); ++y)
    for (int x = 0; x < s.GetWidth(); ++x) Set(s, x, y, Coded(s.GetPixelFormat(), x, y, salt));
}

// Every pixel of the two pictures the same.
inline bool SamePixels(CDirectDrawSurface& a, CDirectDrawSurface& b) {
  if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight() || a.GetPixelFormat() != b.GetPixelFormat())
    return false;
  const size_t bytes = size_t(a.GetWidth()) * size_t(pixeltest::Bpp(a.GetPixelFormat()));
  const uint8_t *pa = a.Lock(), *pb = b.Lock();
  bool same = pa && pb;
  for (int y = 0; same && y < a.GetHeight(); ++y)
    same = std::memcmp(pa + size_t(y) * size_t(a.GetPitch()), pb + size_t(y) * size_t(b.GetPitch()), bytes) == 0;
  a.Unlock();
  b.Unlock();
  return same;
}

class TransitionTest : public testing::Test {
 protected:
  void SetUp() override {
    CTask::SetContext(&tasks, &hooks);
    SetEngineClock(&clock);
  }
  void TearDown() override {
    runner.reset();
    CTask::SetContext(nullptr, nullptr);
    SetEngineClock(nullptr);
  }

  // Old and new pictures painted differently, the destination black. A transition still running on
  // the pictures they replace is ended first.
  void MakeScreen(int format, int w, int h) {
    runner->Stop();
    dst = MakeSurface(format, w, h);
    old = MakeSurface(format, w, h);
    neu = MakeSurface(format, w, h);
    Paint(*old, 0);
    Paint(*neu, 101);
  }

  TransitionRequest Request(TransitionKind kind, uint32_t duration) {
    TransitionRequest r;
    r.kind = kind;
    r.duration = duration;
    r.target = {dst.get(), old.get(), neu.get()};
    r.caller = {&caller, [this] { ++resumed; }};
    return r;
  }
  void Begin(const TransitionRequest& request) {
    clock.Set(kStart);
    ASSERT_EQ(runner->Start(request), TransitionStart::kStarted);
  }

  // One frame, t ms after the start.
  void FrameAt(uint32_t t) {
    clock.Set(kStart + t);
    tasks.RunPass(0);
    tasks.RunPass(1);
  }

  bool Is(CDirectDrawSurface& picture, int x, int y) { return Get(*dst, x, y) == Get(picture, x, y); }
  bool Running() { return runner->IsRunning(); }

  CTaskManager tasks;
  CHookList hooks;
  platform::VirtualClock clock{kStart};
  CRandom random{7};
  CTask caller;
  int resumed = 0;
  std::unique_ptr<CDirectDrawSurface> dst, old, neu;
  std::unique_ptr<CTransitions> runner = std::make_unique<CTransitions>(&random);
};

}  // namespace transitiontest
