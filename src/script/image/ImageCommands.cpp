// Arguments and effects of the image commands.
#include "script/image/ImageCommands.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/TextLimits.h"
#include "platform/Sjis.h"
#include "script/ScriptSource.h"
#include "script/image/ImageObjects.h"

namespace {

// Carries out the image commands. A short-lived runner is built for each tag, Run picks the
// method, and the method reads its arguments by position; apart from the create and init commands,
// argument 0 is the object number. Timed effects are only started here, with the animating flag
// set, and the value returned is the stop code. While effects are skipped, a move, a scale change
// or a fade goes straight to its end instead.
constexpr int32_t kMaxScale = CImageObjects::kMaxScale;

bool SwitchOn(std::string_view word) {
  return platform::SjisEqualNoCase(word, "ON");
}

// Clamped before narrowing: 300 becomes 255 and -5 becomes 0, where a plain cast would give 44 and
// 251.
uint8_t ColourByte(int32_t value) {
  return static_cast<uint8_t>(std::clamp(value, 0, 255));
}

// A decimal fraction such as "-0.5"; text that is not a number reads as 0.
double Fraction(std::string_view text) {
  // strtod needs a terminated string, which a string_view does not promise.
  std::string s(text);
  char* end = nullptr;
  double v = std::strtod(s.c_str(), &end);
  return end == s.c_str() ? 0.0 : v;
}

// Holds references to the objects and the tag, so it must not outlive the command it was built
// for.
class ImageCommandRunner {
 public:
  ImageCommandRunner(CImageObjects& images, const ParsedTag& tag) : m_images(images), m_tag(tag) {}

  int Run(Command command);

 private:
  std::string_view Arg(int i) const { return m_tag.Arg(i); }
  // Whole numbers are read by the host, which asks the interpreter; only the scroll speeds are
  // parsed in this file.
  int32_t Int(int i) const { return m_images.Host().IntArgument(Arg(i)); }
  bool Skipping() const { return m_images.Host().IsSkipping(); }
  // Null when there is no such object, so callers test it before use.
  ImageObject* Target() { return m_images.Object(Int(0)); }
  // The wait argument: "ON" waits frames x 1000 / 30 ms (no wait for 0 ms) and stops the step loop.
  int Wait(int i, int32_t frames);

  int Create();
  int Init();
  int ChrInit();
  int Load(bool alias);
  int Pos();
  int Visible();
  int Rgba();
  int Switch(int32_t DisplayParams::*field);
  int Rate();
  int Move();
  int MoveRate();
  int Fade();
  int Shake(bool wave);
  int Pry();
  int Parts(bool remove);
  int LoadEye();
  int MoveRotate();
  int Scroll();

  CImageObjects& m_images;
  const ParsedTag& m_tag;
};

int ImageCommandRunner::Wait(int i, int32_t frames) {
  if (Skipping() || !SwitchOn(Arg(i))) return 0;
  // Worked out in 64 bits because frames x 1000 can exceed 32: 45 frames give 1500 ms, and a huge
  // count is cut to UINT32_MAX below.
  int64_t ms = frames > 0 ? int64_t(frames) * 1000 / 30 : 0;
  if (ms > 0) m_images.Host().SetTimedWait(static_cast<uint32_t>(std::min<int64_t>(ms, UINT32_MAX)));
  // Also reached with "ON" and 0 frames: no timed wait is set, but the step loop still stops.
  return 1;
}

int ImageCommandRunner::Create() {
  m_images.Create(Int(0));
  return 0;
}

int ImageCommandRunner::Init() {
  if (platform::SjisEqualNoCase(Arg(0), "ALL"))
    m_images.ResetAll();
  else
    m_images.Reset(Int(0));
  return 0;
}

int ImageCommandRunner::ChrInit() {
  // Starts at 1 because object 0 is the background, which kBgInit resets.
  for (int i = 1; i < m_images.Count(); ++i) m_images.Reset(i);
  return 0;
}

int ImageCommandRunner::Load(bool alias) {
  int n = Int(0);
  if (!m_images.Object(n)) return 0;
  if (alias) {
    // When the alias cannot be shown, the command ends before Place and the position arguments
    // have no effect.
    if (!m_images.ShowAlias(n, Arg(1))) return 0;
  } else {
    // Argument 2 is read twice: here for the word "STOP" and below as the first position argument.
    m_images.LoadFile(n, Arg(1), platform::SjisEqualNoCase(Arg(2), "STOP") ? 0 : 1);
  }
  m_images.Place(n, Arg(2), Arg(3), Arg(4));
  return 0;
}

int ImageCommandRunner::Pos() {
  m_images.Place(Int(0), Arg(1), Arg(2), Arg(3));
  return 0;
}

int ImageCommandRunner::Visible() {
  if (ImageObject* object = Target()) object->visible = SwitchOn(Arg(1)) ? 1 : 0;
  return 0;
}

int ImageCommandRunner::Rgba() {
  int n = Int(0);
  ImageObject* object = m_images.Object(n);
  if (!object) return 0;
  DisplayParams& d = object->display;
  if (platform::SjisEqualNoCase(Arg(1), "OFF")) {
    d.red = d.green = d.blue = d.level = 0;
  } else {
    // A "-" keeps the channel as it is, so "-", "-", "-", "128" changes the level alone.
    if (Arg(1) != "-") d.red = ColourByte(Int(1));
    if (Arg(2) != "-") d.green = ColourByte(Int(2));
    if (Arg(3) != "-") d.blue = ColourByte(Int(3));
    if (Arg(4) != "-") d.level = ColourByte(Int(4));
  }
  // Called once, after the whole block is up to date; Switch and Parts end the same way.
  m_images.ApplyDisplay(n);
  return 0;
}

// The member pointer lets one method serve reverse, negaposi and mono. Any word but "ON" clears
// the field.
int ImageCommandRunner::Switch(int32_t DisplayParams::*field) {
  int n = Int(0);
  ImageObject* object = m_images.Object(n);
  if (!object) return 0;
  object->display.*field = SwitchOn(Arg(1)) ? 1 : 0;
  m_images.ApplyDisplay(n);
  return 0;
}

int ImageCommandRunner::Rate() {
  if (ImageObject* object = Target()) object->surface->m_scale = std::clamp(Int(1), 0, kMaxScale);
  return 0;
}

int ImageCommandRunner::Move() {
  ImageObject* object = Target();
  // Of the commands here, only a move reports a missing object in its stop code; the others return
  // 0.
  if (!object) return StopCode::kNoObject;
  int32_t frames = Int(1);
  // A "-" keeps the present coordinate, so a move can run along one axis only.
  int32_t x = Arg(2) == "-" ? object->x : Int(2);
  int32_t y = Arg(3) == "-" ? object->y : Int(3);
  if (Skipping()) {
    // A move still running is cancelled, or it could carry the object away from the end position
    // set here.
    object->move.active = 0;
    object->x = x;
    object->y = y;
    m_images.RecomposeCache();
    return 0;
  }
  // Starts from the object's present position, so a new move given during an old one goes on from
  // there.
  object->move.Start(object->x, object->y, x, y, frames, EaseFromWord(Arg(5)), EaseFromWord(Arg(6)));
  m_images.SetAnimating(true);
  return Wait(4, frames);
}

int ImageCommandRunner::MoveRate() {
  ImageObject* object = Target();
  if (!object) return 0;
  int32_t frames = Int(1);
  int32_t percent = std::clamp(Int(2), 0, kMaxScale);
  if (Skipping()) {
    object->rate.active = 0;
    object->surface->m_scale = percent;
    m_images.RecomposeCache();
    return 0;
  }
  // Start takes pairs of values; the scale uses the first of each pair and the second stays 0.
  object->rate.Start(object->surface->m_scale, 0, percent, 0, frames, EaseFromWord(Arg(4)));
  m_images.SetAnimating(true);
  return Wait(3, frames);
}

int ImageCommandRunner::Fade() {
  ImageObject* object = Target();
  if (!object) return 0;
  int32_t frames = Int(1);
  bool in = SwitchOn(Arg(2));
  if (Skipping()) {
    object->fade.active = 0;
    object->visible = in ? 1 : 0;
    return 0;
  }
  object->fade.Start(in ? 0 : 255, 0, in ? 255 : 0, 0, frames);
  // The starting alpha is set at once, so the object does not keep its old alpha until the fade's
  // first step.
  object->alpha = in ? 0 : 255;
  // The flag takes its final value at the start, so it is already 0 while a fade out runs.
  object->visible = in ? 1 : 0;
  m_images.SetAnimating(true);
  return Wait(3, frames);
}

int ImageCommandRunner::Shake(bool wave) {
  ImageObject* object = Target();
  // While skipping, no shake is started and no end state is set.
  if (!object || Skipping()) return 0;
  int32_t frames = Int(1);
  if (wave)
    object->shake.StartWave(frames, Int(2), Int(3), Int(4) * 0.1, Int(5) * 0.1);
  else
    object->shake.StartRandom(frames, Int(2), Int(3));
  m_images.SetAnimating(true);
  // The wave form has two more values, which moves its wait word from argument 4 to argument 6.
  return Wait(wave ? 6 : 4, frames);
}

int ImageCommandRunner::Pry() {
  // Without a number the stacking order stays as it is.
  if (Arg(1).empty() || Arg(1) == "-") return 0;
  m_images.SetStack(Int(0), Int(1));
  return 0;
}

int ImageCommandRunner::Parts(bool remove) {
  int n = Int(0);
  ImageObject* object = m_images.Object(n);
  if (!object) return 0;
  DisplayParams& d = object->display;
  if (remove) {
    d.partsFile[0] = 0;
    d.partsX = d.partsY = 0;
  } else {
    // Cut to 259 bytes, which leaves room for the terminator copied with it.
    std::string file = CutSjis(Arg(1), sizeof d.partsFile - 1);
    std::memcpy(d.partsFile, file.c_str(), file.size() + 1);
    d.partsX = Int(2);
    d.partsY = Int(3);
  }
  m_images.ApplyDisplay(n);
  return 0;
}

int ImageCommandRunner::LoadEye() {
  ImageObject* object = Target();
  if (!object) return 0;
  CEyeAnimation& eye = object->surface->Eye();
  if (platform::SjisEqualNoCase(Arg(1), "OFF")) {
    eye.Stop();
    return 0;
  }
  int x = Arg(2) == "-" ? object->x : Int(2);
  int y = Arg(3) == "-" ? object->y : Int(3);
  // Start stops any earlier eye animation first, so a file that cannot be loaded leaves none
  // running.
  eye.Start(Arg(1), x, y);
  return 0;
}

int ImageCommandRunner::MoveRotate() {
  ImageObject* object = Target();
  if (!object) return 0;
  RotationState& r = object->rotation;
  r.mode = RotationModeFromWord(Arg(1));
  // The speed is given in hundredths: 150 means 1.5.
  r.speed = Int(2) * 0.01;
  r.amplitude = Int(3);
  r.pivotX = Int(4);
  r.pivotY = Int(5);
  // With this word the angle and phase reached so far are kept, so a change of speed or mode does
  // not make the picture jump back.
  if (Arg(6) != sjis(u8"角度維持")) {
    if (r.mode == kRotatePendulum) {
      r.phase = 0;
      r.angle = 0;
    } else if (r.mode == kRotateLeft || r.mode == kRotateRight) {
      // A left or right turn uses the amplitude argument as its starting angle.
      r.angle = r.amplitude;
    }
  }
  // Mode kRotateNone also puts the object back to plain drawing.
  object->drawMode = r.mode == kRotateNone ? kDrawPicture : kDrawRotating;
  m_images.SetAnimating(true);
  return 0;
}

int ImageCommandRunner::Scroll() {
  ImageObject* object = Target();
  if (!object) return 0;
  ScrollState& s = object->surface->Scroll();
  if (SwitchOn(Arg(1))) {
    s.on = 1;
    // Read as fractions so that slow speeds such as 0.5 are possible; "-" is not a number and
    // gives 0.
    s.speedX = Fraction(Arg(2));
    s.speedY = Fraction(Arg(3));
    m_images.SetAnimating(true);
  } else {
    // The speeds stay stored, but switching on again always reads them anew from the arguments.
    s.on = 0;
  }
  return 0;
}

int ImageCommandRunner::Run(Command command) {
  switch (command) {
    case Command::kImageCreate:
      return Create();
    case Command::kImageInit:
      return Init();
    case Command::kBgInit:
      m_images.Reset(0);
      return 0;
    case Command::kChrInit:
      return ChrInit();
    case Command::kImage:
      return Load(true);
    case Command::kImageLoad:
    // Both load commands take the same path.
    case Command::kImageLoadInit:
      return Load(false);
    case Command::kImageLoadEye:
      return LoadEye();
    case Command::kImagePos:
      return Pos();
    case Command::kImageVisible:
      return Visible();
    case Command::kImageRGBA:
      return Rgba();
    case Command::kImageReverse:
      return Switch(&DisplayParams::reverse);
    case Command::kImageNegaposi:
      return Switch(&DisplayParams::negaposi);
    case Command::kImageMono:
      return Switch(&DisplayParams::mono);
    case Command::kImageRate:
      return Rate();
    case Command::kImageMove:
      return Move();
    case Command::kImageMoveRate:
      return MoveRate();
    case Command::kImageFade:
      return Fade();
    case Command::kImageShake:
      return Shake(false);
    case Command::kImageShake2:
      return Shake(true);
    case Command::kImagePry:
      return Pry();
    case Command::kImageParts:
      return Parts(false);
    case Command::kImagePartsDel:
      return Parts(true);
    case Command::kImageMoveRotate:
      return MoveRotate();
    case Command::kImageScroll:
      return Scroll();
    // A command with no case here does nothing and lets the script go on.
    default:
      return 0;
  }
}

}  // namespace

int ExecuteImageCommand(CImageObjects& images, Command command, const ParsedTag& tag) {
  return ImageCommandRunner(images, tag).Run(command);
}
