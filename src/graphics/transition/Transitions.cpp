// CTransitions: choosing the task of a kind and lending it its inputs.
#include "graphics/transition/Transitions.h"

#include <array>
#include <cctype>

#include "core/Random.h"
#include "graphics/image/ImageLoaders.h"
#include "resource/FileSystem.h"

namespace {

// Maps a transition's name to a kind and the kind to one of ten reusable tasks, then lends that
// task its inputs. Start stops whatever runs, frees the previous mask and pattern, prepares the
// mask plane or work surface the kind needs and then starts the task; a failed preparation ends in
// a plain copy of the new picture. A finish hook set in the constructor frees mask and pattern
// when a task ends, while the work surface stays for reuse. Names match through SameWord, whose
// casts keep tolower defined for bytes above 127.
bool SameWord(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

struct KindName {
  const char* name;
  TransitionKind kind;
};
constexpr KindName kKindNames[] = {
    {"Cross", TransitionKind::kCross},
    {"MaskCross", TransitionKind::kMaskCross},
    {"MaskCrossR", TransitionKind::kMaskCrossReverse},
    {"Waip", TransitionKind::kWaip},
    {"Circle", TransitionKind::kCircle},
    {"Blind", TransitionKind::kBlind},
    {"Water", TransitionKind::kWater},
    {"NoiseC", TransitionKind::kNoise},
    {"ImageCross", TransitionKind::kImageCross},
    {"ImageBlind", TransitionKind::kImageBlind},
    {"Pattern", TransitionKind::kPattern},
};

}  // namespace

// The whole word must match, lengths included, so "MaskCross" is not taken for "MaskCrossR"
// whatever the order of the table.
std::optional<TransitionKind> TransitionKindFromName(std::string_view name) {
  for (const KindName& k : kKindNames)
    if (SameWord(name, k.name)) return k.kind;
  return std::nullopt;
}

// The position in the array is the direction's number, so the order of the words must stay as it
// is.
int TransitionDirectionFromName(std::string_view word) {
  constexpr std::array<const char*, 4> kWords = {"left", "top", "right", "bottom"};
  for (size_t i = 0; i < kWords.size(); ++i)
    if (SameWord(word, kWords[i])) return int(i);
  return -1;
}

bool TransitionNeedsMask(TransitionKind kind) {
  return kind == TransitionKind::kMaskCross || kind == TransitionKind::kMaskCrossReverse ||
         kind == TransitionKind::kImageCross || kind == TransitionKind::kImageBlind;
}

// The tasks receive the address of m_tables, which is declared before them and so is constructed
// first and destroyed last. The hooks hold this, which is one reason the object must not be
// copied.
CTransitions::CTransitions(CRandom* random)
    : m_circle(&m_tables), m_water(&m_tables), m_noise(random ? random : &EngineRandom()) {
  for (CUpdateTransition* task : All()) task->SetFinishHook([this] { ReleaseInputs(); });
}

// The tasks are members, so one still linked is taken out of the manager before its memory goes
// away. Stop is not called here.
CTransitions::~CTransitions() {
  for (CUpdateTransition* task : All()) {
    if (CTask::Manager().Contains(task)) CTask::Manager().Unlink(task);
  }
}

// Kinds that differ only in a start argument share a task: both mask crosses, and Waip with
// Circle. The direction matters to ImageCross alone.
CUpdateTransition& CTransitions::Task(TransitionKind kind, int direction) {
  switch (kind) {
    case TransitionKind::kCross:
      return m_cross;
    case TransitionKind::kMaskCross:
    case TransitionKind::kMaskCrossReverse:
      return m_maskCross;
    case TransitionKind::kWaip:
    case TransitionKind::kCircle:
      return m_circle;
    case TransitionKind::kBlind:
      return m_blind;
    case TransitionKind::kWater:
      return m_water;
    case TransitionKind::kNoise:
      return m_noise;
    case TransitionKind::kImageCross:
      if (direction >= 0) return m_imageCrossDirection;
      return m_imageCross;
    case TransitionKind::kImageBlind:
      return m_imageBlind;
    case TransitionKind::kPattern:
      break;
  }
  return m_pattern;
}

// The constructor, destructor, Stop, Start and IsRunning all work through this list, so a new task
// has to be added here too or it would get no finish hook and would not be stopped.
std::array<CUpdateTransition*, 10> CTransitions::All() {
  return {&m_cross,      &m_maskCross,           &m_circle,     &m_blind,  &m_water, &m_noise,
          &m_imageCross, &m_imageCrossDirection, &m_imageBlind, &m_pattern};
}

bool CTransitions::IsRunning() const {
  // All() is not const because it hands out mutable pointers; the cast is used here just to read
  // each task's state.
  for (const CUpdateTransition* task : const_cast<CTransitions*>(this)->All())
    if (task->IsActive()) return true;
  return false;
}

void CTransitions::Stop() {
  for (CUpdateTransition* task : All()) task->Stop();
}

bool CTransitions::LoadMask(const TransitionRequest& request, int width, int height) {
  CAlphaPlane loaded;
  // A plane given by the caller wins over a file name.
  const CAlphaPlane* source = request.mask;
  if (!source && request.maskFile) {
    (void)LoadPlane(request.maskFile, &loaded, request.archive);
    source = &loaded;
  }
  // The loader's result is ignored above; whether the chosen plane has storage decides. The copy
  // below must finish before the local plane goes out of scope.
  if (!source || !source->HasStorage()) return false;
  if (m_mask.Create(width, height) != 0) return false;
  // A smaller picture fills the top-left corner; the rest of the screen reads 0.
  (void)m_mask.Blt(0, 0, width, height, *source, 0, 0, 0);
  return true;
}

bool CTransitions::PrepareWork(const CDirectDrawSurface& destination) {
  const int w = destination.GetWidth(), h = destination.GetHeight(), format = destination.GetPixelFormat();
  // Size and format must all match for the surface to be reused; after a change of any of them it
  // is made anew.
  if (m_work.HasPixelMemory() && m_work.GetWidth() == w && m_work.GetHeight() == h && m_work.GetPixelFormat() == format)
    return true;
  m_work.Release();
  return m_work.Create(w, h, DDSCAPS_SYSTEMMEMORY, format) == 0;
}

// The work surface is left out on purpose of reuse: PrepareWork checks it at the next start.
void CTransitions::ReleaseInputs() {
  m_mask.Destroy();
  m_patternSurface.Release();
}

TransitionStart CTransitions::Start(TransitionRequest request) {
  const TransitionTarget& target = request.target;
  CDirectDrawSurface* dst = target.destination;
  // This test comes before anything is stopped, so a request refused here leaves a running
  // transition and its inputs alone. Pattern may come without an old picture.
  if (!dst || !target.newPicture || (request.kind != TransitionKind::kPattern && !target.oldPicture))
    return TransitionStart::kNoScreen;
  // One transition at a time: one still running ends here (its caller is called back).
  for (CUpdateTransition* task : All()) task->Stop();
  ReleaseInputs();
  const int w = dst->GetWidth(), h = dst->GetHeight();
  // For failures after the old transition has been ended: the inputs are freed and the new picture
  // is put on the destination, so the screen still arrives at its final state.
  auto refuse = [&](TransitionStart why) {
    ReleaseInputs();
    dst->BitBlt(0, 0, w, h, target.newPicture, 0, 0, 0);
    return why;
  };
  if (TransitionNeedsMask(request.kind) && !LoadMask(request, w, h)) return refuse(TransitionStart::kMaskUnreadable);
  const bool needsWork = request.kind == TransitionKind::kBlind || request.kind == TransitionKind::kWater ||
                         request.kind == TransitionKind::kNoise;
  // Unlike the first check, this kNoScreen comes after the new picture has been copied.
  if (needsWork && !PrepareWork(*dst)) return refuse(TransitionStart::kNoScreen);

  const uint32_t d = request.duration;
  TransitionCaller& caller = request.caller;
  switch (request.kind) {
    case TransitionKind::kCross:
      m_cross.Start(target, d, std::move(caller));
      break;
    case TransitionKind::kMaskCross:
    case TransitionKind::kMaskCrossReverse:
      m_maskCross.Start(target, d, &m_mask, request.kind == TransitionKind::kMaskCrossReverse, std::move(caller));
      break;
    case TransitionKind::kWaip:
    case TransitionKind::kCircle:
      // One task serves both kinds: Waip reads as radial, Circle as angular.
      m_circle.Start(target, d,
                     request.kind == TransitionKind::kWaip ? CUpdateCircle::kRadial : CUpdateCircle::kAngular,
                     std::move(caller));
      break;
    case TransitionKind::kBlind:
      m_blind.Start(target, d, &m_work, std::move(caller));
      break;
    case TransitionKind::kWater:
      m_water.Start(target, &m_work, std::move(caller));
      break;
    case TransitionKind::kNoise:
      m_noise.Start(target, d, &m_work, std::move(caller));
      break;
    case TransitionKind::kImageCross:
      if (request.direction >= 0)
        m_imageCrossDirection.Start(target, d, &m_mask, request.direction, std::move(caller));
      else
        m_imageCross.Start(target, d, &m_mask, std::move(caller));
      break;
    case TransitionKind::kImageBlind:
      m_imageBlind.Start(target, d, &m_mask, std::move(caller));
      break;
    case TransitionKind::kPattern: {
      // Checked before any file is read. A count of 0 is accepted and means a single frame.
      if (request.patternCount < 0 || request.tileWidth <= 0 || request.tileHeight <= 0)
        return refuse(TransitionStart::kBadArguments);
      // The caller's surface wins over a file. With neither, the task is started with a null
      // pattern.
      CDirectDrawSurface* pattern = request.pattern;
      if (!pattern && request.patternFile) {
        // A picture that cannot be read leaves the surface empty: the tiles then show the new picture.
        CArchive* archive = request.archive ? request.archive : Files().FindImageArchive(request.patternFile);
        (void)m_patternSurface.Load(request.patternFile, DDSCAPS_SYSTEMMEMORY, dst->GetPixelFormat(), archive);
        // The task keeps using the picture after this call returns, so it is loaded into a member,
        // which the finish hook releases.
        pattern = &m_patternSurface;
      }
      // Pattern's Start can itself refuse; the loaded picture is then released and the new picture
      // copied.
      if (!m_pattern.Start(target, d, pattern, request.patternCount, request.tileWidth, request.tileHeight,
                           std::move(caller)))
        return refuse(TransitionStart::kBadArguments);
      break;
    }
  }
  return TransitionStart::kStarted;
}
