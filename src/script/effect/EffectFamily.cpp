// The particle-effect commands.
#include "script/effect/EffectFamily.h"

#include "graphics/particles/ParticleEffects.h"
#include "platform/Sjis.h"
#include "script/GameMain.h"

namespace {

// Runs the rain, snow and leaf commands by looking each one up in a table that splits it into a
// particle kind and one of five operations. Execute writes the new value into m_state first and
// then passes it to the effects object when one is set, so the settings stay complete without any
// effects. RestoreState works in the same order for the whole block: the settings are read, tidied
// and stored before the effects are restored from them.
enum class Operation { kSwitch, kStrength, kSpeed, kAngle, kRandomness };

struct EffectCommand {
  Command command;
  ParticleKind kind;
  Operation operation;
};

// One row per command, for example kEasySnowAngle gives kSnow and kAngle. A command without a row
// changes nothing in Execute, which still returns its stop code.
constexpr EffectCommand kCommands[] = {
    {Command::kEasyRain, ParticleKind::kRain, Operation::kSwitch},
    {Command::kEasyRainPow, ParticleKind::kRain, Operation::kStrength},
    {Command::kEasyRainSpeed, ParticleKind::kRain, Operation::kSpeed},
    {Command::kEasyRainAngle, ParticleKind::kRain, Operation::kAngle},
    {Command::kEasyRainRand, ParticleKind::kRain, Operation::kRandomness},
    {Command::kEasySnow, ParticleKind::kSnow, Operation::kSwitch},
    {Command::kEasySnowPow, ParticleKind::kSnow, Operation::kStrength},
    {Command::kEasySnowSpeed, ParticleKind::kSnow, Operation::kSpeed},
    {Command::kEasySnowAngle, ParticleKind::kSnow, Operation::kAngle},
    {Command::kEasySnowRand, ParticleKind::kSnow, Operation::kRandomness},
    {Command::kEasyLeaf, ParticleKind::kLeaf, Operation::kSwitch},
    {Command::kEasyLeafPow, ParticleKind::kLeaf, Operation::kStrength},
    {Command::kEasyLeafSpeed, ParticleKind::kLeaf, Operation::kSpeed},
    {Command::kEasyLeafAngle, ParticleKind::kLeaf, Operation::kAngle},
    {Command::kEasyLeafRand, ParticleKind::kLeaf, Operation::kRandomness},
};

// The pointer leads into the constant table, so it stays valid; null means the command has no row.
const EffectCommand* Lookup(Command command) {
  for (const EffectCommand& c : kCommands)
    if (c.command == command) return &c;
  return nullptr;
}

}  // namespace

int CEffectFamily::Execute(Command command, const ParsedTag& tag) {
  const int code = CommandInfoOf(command).stopCode;
  const EffectCommand* found = Lookup(command);
  if (!found) return code;
  const EffectCommand& c = *found;
  ParticleEffectSetting& setting = m_state[c.kind];
  if (c.operation == Operation::kSwitch) {
    // ON, optionally with "Now" (fully developed at once); any other word switches the effect off.
    const bool on = CGameMain::IsOn(tag.Arg(0));
    // "Now" counts only together with ON, so an effect being switched off is never passed now =
    // true.
    const bool now = on && platform::SjisEqualNoCase(tag.Arg(1), "Now");
    setting.on = on ? 1 : 0;
    if (m_effects) m_effects->Switch(c.kind, on, now);
    return code;
  }
  // Stored as read, with no range check here, so the state and a save made from it hold the
  // script's own number.
  const int32_t value = m_game.IntArgument(tag.Arg(0));
  switch (c.operation) {
    case Operation::kStrength:
      setting.strength = value;
      if (m_effects) m_effects->SetStrength(c.kind, value);
      break;
    case Operation::kSpeed:
      setting.speed = value;
      if (m_effects) m_effects->SetSpeed(c.kind, value);
      break;
    case Operation::kAngle:
      setting.angle = value;
      if (m_effects) m_effects->SetAngle(c.kind, value);
      break;
    case Operation::kRandomness:
      setting.randomness = value;
      if (m_effects) m_effects->SetRandomness(c.kind, value);
      break;
    // Handled by the early return above; the case is listed so that the switch names every
    // operation.
    case Operation::kSwitch:
      break;
  }
  return code;
}

void CEffectFamily::StartGame() {
  m_state = ParticleEffectSettings::GameStart();
  if (m_effects) m_effects->ResetForNewGame();
}

void CEffectFamily::EndGame() {
  if (m_effects) m_effects->StopAll();
}

bool CEffectFamily::RestoreState(StateReader& in) {
  ParticleEffectSettings state;
  // The same template writes the save, so the order of the fields cannot differ between saving and
  // loading.
  Fields(in, state);
  // Outside data: an on flag is 0 or 1; the other values are the script's, which the effects clamp.
  for (ParticleEffectSetting& effect : state.effects) effect.on = effect.on ? 1 : 0;
  m_state = state;
  if (m_effects) m_effects->Restore(m_state);
  return in.Ok();
}
