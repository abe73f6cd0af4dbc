// The one place where the command families are registered: a new family is a folder of its own and a
// line here, in the slot of its CommandFamily value.
#include "script/CommandFamily.h"
#include "script/FlowFamily.h"
#include "script/SceneFamily.h"
#include "script/VariableFamily.h"
#include "script/choice/ChoiceFamily.h"
#include "script/effect/EffectFamily.h"
#include "script/image/ImageFamily.h"
#include "script/message/WindowFamily.h"
#include "script/movie/MovieFamily.h"
#include "script/sound/SoundFamily.h"
#include "script/transition/TransitionFamily.h"
#include "script/zoom/ZoomFamily.h"

namespace {

// A family object in the slot its class names (Family::kFamily), so CGameMain::Get finds it there.
template <class Family, class... Args>
void Register(CommandFamilyTable& table, Args&... args) {
  table[static_cast<size_t>(Family::kFamily)] = std::make_unique<Family>(args...);
}

}  // namespace

CommandFamilyTable MakeCommandFamilies(CGameMain& game) {
  CommandFamilyTable table;
  Register<CVariableFamily>(table, game);
  Register<CFlowFamily>(table, game);
  Register<CSceneFamily>(table, game);
  Register<CImageFamily>(table, game);
  Register<CWindowFamily>(table, game);
  Register<CChoiceFamily>(table, game);
  Register<CSoundFamily>(table, game);
  Register<CTransitionFamily>(table, game);
  Register<CZoomFamily>(table, game);
  Register<CMovieFamily>(table, game);
  Register<CEffectFamily>(table, game);
  return table;
}
