// CEasyLeaf: falling leaves as turning, animated sprites from sheets of frames, drawn far to near.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "graphics/DirectDrawSurface.h"
#include "graphics/particles/EasyEffect.h"

// One sheet: frames of frameWidth x frameHeight side by side from the left, each shown frameDelay
// (+ random(3)) frames.
struct LeafLayout {
  int frameWidth = 64;
  int frameHeight = 64;
  int frameCount = 1;
  int frameDelay = 0;
  bool operator==(const LeafLayout&) const = default;
};

struct Leaf {
  int active = 0;
  double x = 0.0;
  double y = 0.0;
  double depthSpeed = 0.0;
  double z = 0.0;
  double speedFactor = 0.0;
  double spin = 0.0;      // rotation units a frame
  double rotation = 0.0;  // 0 <= rotation < 1024, in 1024ths of a turn
  int image = 0;
  int direction = 0;
  int size = 0;
  int startDelay = 0;
  int frame = 0;
  int frameCount = 1;
  int frameTimer = 0;
  int frameDelay = 0;
};

class CEasyLeaf : public CEasyEffect {
 public:
  static constexpr int kImageCount = 3;
  static constexpr int kLayoutCount = 5;

  CEasyLeaf();

  // Stores the clamped values (size and zoom percent 1..100, depth speed 0..100), applies the angle and
  // switches the ground line on.
  void Setup(int count, int angle, double speed, int rand, int sizePercent, int zoomPercent, double depthSpeed,
             double spin);
  void SetSpeed(double speed) { m_speed = speed; }
  double Speed() const { return m_speed; }
  double Spin() const { return m_spin; }
  const Leaf& LeafAt(int index) const { return m_leaves[index]; }

  // The sheet layouts are kept across starts: set them before Start, so that the leaves of a start
  // with "Now" already animate. Width, height and count below 1 count as 1, a delay below 0 as 0.
  void SetLayout(int index, const LeafLayout& layout);
  const LeafLayout& Layout(int index) const { return m_layouts[index]; }
  // Every layout back to one 64 x 64 frame.
  void ResetLayouts();

  // The leaf sheets "chaha00.bmp", "chaha01.bmp", "chaha02.bmp".
  static std::string ImageName(int index);
  CDirectDrawSurface& Image(int index) { return m_images[index]; }
  // Loads each sheet not loaded yet; a missing one is reported and its leaves are not drawn.
  bool LoadImages();

 private:
  void ClearRecords() override;
  void Spawn(int index, particles::SpawnMode mode) override;
  void SetStartDelay(int index, int frames) override { m_leaves[index].startDelay = frames; }
  void SetDirection(int index, int direction) override { m_leaves[index].direction = direction; }
  void Frame(CDirectDrawSurface& target, particles::DirtyArea& dirty) override;
  void StepLeaf(int index, CDirectDrawSurface& target, particles::DirtyArea& dirty);

  double m_speed = 5.0;
  int m_sizePercent = 50;
  int m_zoomPercent = 80;
  double m_depthSpeed = 0.0;
  double m_spin = 0.2;
  bool m_groundLine = true;
  std::array<LeafLayout, kLayoutCount> m_layouts{};
  std::array<CDirectDrawSurface, kImageCount> m_images;
  std::array<Leaf, kRecordCount> m_leaves{};
  // The frame's drawing order: indices grouped by the depth band they had when the frame began.
  std::array<uint16_t, kRecordCount> m_order{};
};
