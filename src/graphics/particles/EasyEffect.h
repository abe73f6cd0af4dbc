// CEasyEffect: what the three weather effects share. Each effect is a task made once at start-up and
// started and stopped as often as the script asks; while it runs, its draw-pass callback moves every
// particle one step and draws it into the target (the back buffer), over the composed scene.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "core/Task.h"
#include "graphics/particles/ParticleMath.h"

class CDirectDrawSurface;
class CRandom;

namespace particles {

// How a particle enters: on the spawn line, or (a start with "Now") spread up to 1000 pixels further
// along the direction of travel, as if the effect had been running for a while.
enum class SpawnMode { kNormal = 0, kSpread = 1 };

// The union of what one frame drew, added to the target's dirty rectangle at the end of the frame.
class DirtyArea {
 public:
  void Add(int64_t left, int64_t top, int64_t right, int64_t bottom);
  void ApplyTo(CDirectDrawSurface& target) const;

 private:
  bool m_any = false;
  int64_t m_left = 0, m_top = 0, m_right = 0, m_bottom = 0;
};

}  // namespace particles

class CEasyEffect : public CTask {
 public:
  static constexpr int kRecordCount = 2000;
  static constexpr int kMaxCount = kRecordCount - 1;
  static constexpr int kMaxRand = 360;
  static constexpr int kStartDelayFrames = 800;
  static constexpr int kGroundY = 300;

  ~CEasyEffect() override;
  CEasyEffect(const CEasyEffect&) = delete;
  CEasyEffect& operator=(const CEasyEffect&) = delete;

  // Links the task at `priority` (or keeps it linked) drawing into `target`, and clears every record.
  // With `now` every particle below the count is spawned at once, spread along the direction of
  // travel; otherwise each one waits random(800) frames first. A start after a Stop in the same pass
  // cancels that stop, so the effect runs on (restarted).
  void Start(CDirectDrawSurface* target, uint32_t priority, bool now, bool enabled = true);
  // Ends the task: no particle is moved or drawn any more. The pictures stay loaded.
  void Stop();
  // Linked and not ending.
  bool IsOn() const;

  // Recomputes the spawn line and gives every particle below the count a new direction
  // angle + random(rand), so that particles in flight turn too.
  void SetAngle(int degrees);
  // 0..1999; particles that come to take part spawn on their first frame.
  void SetCount(int count);
  // The spread of the direction, 1..360 (random(rand) is added to the angle).
  void SetRand(int rand);

  // While paused (a shell screen is open over the story) the effect neither moves nor draws.
  void SetPaused(bool paused) { m_paused = paused; }
  bool IsPaused() const { return m_paused; }

  int Count() const { return m_count; }
  int Angle() const { return m_angle; }
  int Rand() const { return m_rand; }
  bool IsEnabled() const { return m_enabled; }
  CDirectDrawSurface* Target() const { return m_target; }
  const particles::SpawnLine& Line() const { return m_line; }

  // One frame: every particle below the count moved one step and drawn (the draw-pass callback).
  // Nothing happens while disabled or paused, or when the target has no pixels.
  void Update();

 protected:
  CEasyEffect(const char* name, const std::string& description, int count, int angle, int rand);

  virtual void ClearRecords() = 0;
  virtual void Spawn(int index, particles::SpawnMode mode) = 0;
  virtual void SetStartDelay(int index, int frames) = 0;
  virtual void SetDirection(int index, int direction) = 0;
  virtual void Frame(CDirectDrawSurface& target, particles::DirtyArea& dirty) = 0;

  // The engine's generator, the one --seed sets, so that a seeded run repeats exactly.
  static CRandom& Random();
  // Random().Below(n), for the templates here (which see CRandom only declared).
  static int RandomBelow(int n);
  // angle + random(rand), in 0..359.
  int RandomDirection();
  // The depth of a new flake or leaf: 5 % near (90..99), 35 % middle (30..69), 60 % far (0..29).
  static double RandomDepth();
  // Steps 1 and 2 of a spawn: a point on the spawn line, moved along the direction when spreading.
  particles::Vec2 SpawnPosition(particles::SpawnMode mode);
  // Loads a picture through the image loaders unless the surface already holds one; a picture that
  // cannot be loaded is reported, naming the file, and leaves the surface empty. True when loaded.
  static bool LoadImage(const std::string& name, CDirectDrawSurface& surface);
  // Every picture of a set, named by nameOf(index); true when all were loaded.
  template <size_t N>
  static bool LoadImages(std::array<CDirectDrawSurface, N>& images, std::string (*nameOf)(int)) {
    bool all = true;
    for (size_t i = 0; i < N; ++i) all = LoadImage(nameOf(int(i)), images[i]) && all;
    return all;
  }
  // The start a flake and a leaf share, in the order the random numbers are drawn: the point it enters
  // at, its depth, its picture, its direction.
  template <class Particle>
  void SpawnFalling(Particle& p, particles::SpawnMode mode, double depthSpeed, int imageCount) {
    p.active = 1;
    const particles::Vec2 at = SpawnPosition(mode);
    p.x = at.x;
    p.y = at.y;
    p.depthSpeed = depthSpeed * 0.2;
    p.z = RandomDepth();
    p.image = RandomBelow(imageCount);
    p.direction = RandomDirection();
  }

 private:
  int m_count;
  int m_angle;
  int m_rand;
  bool m_enabled = false;
  bool m_paused = false;
  CDirectDrawSurface* m_target = nullptr;
  particles::SpawnLine m_line;
};
