// Every command name the dispatcher knows, its family and the stop code it usually returns.
#pragma once

#include <cstdint>
#include <string_view>

// The command families; each is executed by its family object (script/CommandFamily.h), held by the
// game-main task in a table indexed by this value.
enum class CommandFamily : uint8_t {
  // The dispatcher casts these values to an index into the game-main task's family table, so they
  // must stay consecutive from 0: kVariable is 0, kFlow 1, kScene 2, up to kEffect 10, which makes
  // kCount 11. Moving or inserting a family requires the same change in the order of the table.
  kVariable,
  kFlow,
  kScene,   // scene and system commands
  kImage,   // image objects
  kWindow,  // message windows, KW and TW
  kChoice,  // text and mask choices, the zap bar
  kSound,
  kTransition,  // Update
  kZoom,        // the zoom windows
  kMovie,
  kEffect,  // particle effects
  kCount,
};

// Stop codes returned by the dispatcher to the step loop.
namespace StopCode {
// The step loop goes straight on to the next token within the same frame. The dispatcher also
// returns this for a name that FindCommand does not know, so unknown tags are passed over.
constexpr int kContinue = 0;
// Ends the frame after the step loop has applied the text settings and rendered the current page.
// If the tag is KW or TW and read flags are wired, the page is also marked as read there.
constexpr int kFrame = 1;       // a wait has been set up
// The step loop returns at once, without rendering the page. It has no return value of its own, so
// this 2 never reaches FrameUpdate; the 2 tested there comes from ScriptFrame and means that a
// timed wait is still running.
constexpr int kHandedOver = 2;  // another task has the screen, or the game is leaving
// Besides ending the frame, this makes the step loop switch off skip and auto mode, so neither is
// still running while the player has to answer.
constexpr int kChoiceOpen = 3;  // a choice, the zap bar or the save screen opened
constexpr int kZapClosed = 4;
// Handled by the step loop exactly like kChoiceOpen, including the end of skip and auto mode.
constexpr int kMaskChoice = 5;
constexpr int kWindowSettings = 6;  // re-apply the window's text settings and go on
constexpr int kMovie = 7;
constexpr int kNoObject = 8;  // ImageMove on a missing object; go on
}  // namespace StopCode

// Each entry gives an identifier, the name in scripts, the family and the usual stop code.
// Identifier and name are separate because a name such as "/WinFontColor" cannot be part of a C++
// identifier. The family is a bare enumerator, so a user of the list has to qualify it with
// CommandFamily::, and the code is the plain number of a StopCode constant, as 6 for
// kWindowSettings. A new entry also needs a case in its family's Execute; CFlowFamily, for one,
// silently ignores commands it has no case for.
#define NVX_SCRIPT_COMMANDS(X)                      \
  X(Mov, "Mov", kVariable, 0)                       \
  X(Add, "Add", kVariable, 0)                       \
  X(Sub, "Sub", kVariable, 0)                       \
  X(Mul, "Mul", kVariable, 0)                       \
  X(Div, "Div", kVariable, 0)                       \
  X(Mod, "Mod", kVariable, 0)                       \
  X(Inc, "Inc", kVariable, 0)                       \
  X(Dec, "Dec", kVariable, 0)                       \
  X(Rnd, "Rnd", kVariable, 0)                       \
  X(If, "If", kFlow, 0)                             \
  X(Jump, "Jump", kFlow, 0)                         \
  X(JumpR, "JumpR", kFlow, 0)                       \
  X(JumpClear, "JumpClear", kFlow, 0)               \
  X(Return, "Return", kFlow, 0)                     \
  X(ImageCreate, "ImageCreate", kImage, 0)          \
  X(ImageInit, "ImageInit", kImage, 0)              \
  X(BgInit, "BgInit", kImage, 0)                    \
  X(ChrInit, "ChrInit", kImage, 0)                  \
  X(Image, "Image", kImage, 0)                      \
  X(ImageLoad, "ImageLoad", kImage, 0)              \
  X(ImageLoadInit, "ImageLoadInit", kImage, 0)      \
  X(ImageLoadEye, "ImageLoadEye", kImage, 0)        \
  X(ImagePos, "ImagePos", kImage, 0)                \
  X(ImageVisible, "ImageVisible", kImage, 0)        \
  X(ImageRGBA, "ImageRGBA", kImage, 0)              \
  X(ImageReverse, "ImageReverse", kImage, 0)        \
  X(ImageNegaposi, "ImageNegaposi", kImage, 0)      \
  X(ImageMono, "ImageMono", kImage, 0)              \
  X(ImageRate, "ImageRate", kImage, 0)              \
  X(ImageMove, "ImageMove", kImage, 0)              \
  X(ImageMoveRate, "ImageMoveRate", kImage, 0)      \
  X(ImageFade, "ImageFade", kImage, 0)              \
  X(ImageShake, "ImageShake", kImage, 0)            \
  X(ImageShake2, "ImageShake2", kImage, 0)          \
  X(ImagePry, "ImagePry", kImage, 0)                \
  X(ImageParts, "ImageParts", kImage, 0)            \
  X(ImagePartsDel, "ImagePartsDel", kImage, 0)      \
  X(ImageMoveRotate, "ImageMoveRotate", kImage, 0)  \
  X(ImageScroll, "ImageScroll", kImage, 0)          \
  X(Update, "Update", kTransition, 2)               \
  X(ZoomCreate, "ZoomCreate", kZoom, 0)             \
  X(ZoomInit, "ZoomInit", kZoom, 0)                 \
  X(ZoomVisible, "ZoomVisible", kZoom, 0)           \
  X(ZoomDst, "ZoomDst", kZoom, 0)                   \
  X(ZoomSrc, "ZoomSrc", kZoom, 0)                   \
  X(ZoomMove, "ZoomMove", kZoom, 0)                 \
  X(ZoomFade, "ZoomFade", kZoom, 0)                 \
  X(ImageMovieLoad, "ImageMovieLoad", kMovie, 7)    \
  X(ImageMovieStop, "ImageMovieStop", kMovie, 0)    \
  X(ImageMoviePause, "ImageMoviePause", kMovie, 0)  \
  X(ImageMovieRun, "ImageMovieRun", kMovie, 0)      \
  X(ImageMovieLoop, "ImageMovieLoop", kMovie, 0)    \
  X(EasyRain, "EasyRain", kEffect, 0)               \
  X(EasyRainPow, "EasyRainPow", kEffect, 0)         \
  X(EasyRainSpeed, "EasyRainSpeed", kEffect, 0)     \
  X(EasyRainAngle, "EasyRainAngle", kEffect, 0)     \
  X(EasyRainRand, "EasyRainRand", kEffect, 0)       \
  X(EasySnow, "EasySnow", kEffect, 0)               \
  X(EasySnowPow, "EasySnowPow", kEffect, 0)         \
  X(EasySnowSpeed, "EasySnowSpeed", kEffect, 0)     \
  X(EasySnowAngle, "EasySnowAngle", kEffect, 0)     \
  X(EasySnowRand, "EasySnowRand", kEffect, 0)       \
  X(EasyLeaf, "EasyLeaf", kEffect, 0)               \
  X(EasyLeafPow, "EasyLeafPow", kEffect, 0)         \
  X(EasyLeafSpeed, "EasyLeafSpeed", kEffect, 0)     \
  X(EasyLeafAngle, "EasyLeafAngle", kEffect, 0)     \
  X(EasyLeafRand, "EasyLeafRand", kEffect, 0)       \
  X(SoundInit, "SoundInit", kSound, 0)              \
  X(SoundLoad, "SoundLoad", kSound, 0)              \
  X(SoundPlay, "SoundPlay", kSound, 0)              \
  X(Bgm, "Bgm", kSound, 0)                          \
  X(Se, "Se", kSound, 0)                            \
  X(Voice, "Voice", kSound, 0)                      \
  X(SysSoundPlay, "SysSoundPlay", kSound, 0)        \
  X(SoundRun, "SoundRun", kSound, 0)                \
  X(SoundLoop, "SoundLoop", kSound, 0)              \
  X(SoundDir, "SoundDir", kSound, 0)                \
  X(SoundMute, "SoundMute", kSound, 0)              \
  X(SoundVolume, "SoundVolume", kSound, 0)          \
  X(SoundLoopPos, "SoundLoopPos", kSound, 0)        \
  X(SoundFade, "SoundFade", kSound, 0)              \
  X(WinCurrent, "WinCurrent", kWindow, 6)           \
  X(WinImage, "WinImage", kWindow, 0)               \
  X(WinMsgLength, "WinMsgLength", kWindow, 6)       \
  X(WinDefFontColor, "WinDefFontColor", kWindow, 6) \
  X(WinDefFontSize, "WinDefFontSize", kWindow, 6)   \
  X(WinFrame, "WinFrame", kWindow, 6)               \
  X(WinPos, "WinPos", kWindow, 6)                   \
  X(WinMsgHome, "WinMsgHome", kWindow, 6)           \
  X(WinClear, "WinClear", kWindow, 0)               \
  X(WinFontColor, "WinFontColor", kWindow, 6)       \
  X(EndWinFontColor, "/WinFontColor", kWindow, 6)   \
  X(WinFontSize, "WinFontSize", kWindow, 6)         \
  X(EndWinFontSize, "/WinFontSize", kWindow, 6)     \
  X(WinNumber, "WinNumber", kWindow, 0)             \
  X(WinString, "WinString", kWindow, 0)             \
  X(WinRubi, "WinRubi", kWindow, 0)                 \
  X(WinEmo, "WinEmo", kWindow, 0)                   \
  X(WinAlign, "WinAlign", kWindow, 0)               \
  X(WinOn, "WinOn", kWindow, 6)                     \
  X(WinOff, "WinOff", kWindow, 6)                   \
  X(KW, "KW", kWindow, 1)                           \
  X(TW, "TW", kWindow, 1)                           \
  X(SltAdd, "SltAdd", kChoice, 0)                   \
  X(SltDel, "SltDel", kChoice, 0)                   \
  X(SltRun, "SltRun", kChoice, 3)                   \
  X(SltRunCD3, "SltRunCD3", kChoice, 3)             \
  X(SltRunCD5, "SltRunCD5", kChoice, 3)             \
  X(SltMaskHitSet, "SltMaskHitSet", kChoice, 0)     \
  X(SltMaskOverSet, "SltMaskOverSet", kChoice, 0)   \
  X(SltMaskDel, "SltMaskDel", kChoice, 0)           \
  X(SltMaskAdd, "SltMaskAdd", kChoice, 0)           \
  X(SltMaskRun, "SltMaskRun", kChoice, 5)           \
  X(ZapAdd, "ZapAdd", kChoice, 0)                   \
  X(ZapDel, "ZapDel", kChoice, 0)                   \
  X(ZapRun, "ZapRun", kChoice, 3)                   \
  X(ZapEnd, "ZapEnd", kChoice, 4)                   \
  X(SceneSet, "SceneSet", kScene, 0)                \
  X(TitleReturn, "TitleReturn", kScene, 2)          \
  X(SystemIcon, "SystemIcon", kScene, 2)            \
  X(DemoRun, "DemoRun", kScene, 0)                  \
  X(DemoEnd, "DemoEnd", kScene, 0)                  \
  X(RkoScope, "RkoScope", kScene, 0)                \
  X(Face, "Face", kScene, 0)                        \
  X(SaveRun, "SaveRun", kScene, 3)                  \
  X(WebJump, "WebJump", kScene, 0)                  \
  X(SystemR, "SystemR", kScene, 0)                  \
  X(SystemUseCut, "SystemUseCut", kScene, 0)

// The values follow the order of the list from 0: kMov is 0, kAdd 1, kIf 9. Inserting an entry in
// the middle renumbers all that follow it, so the numbers are not fit to be stored anywhere that
// outlives a build.
enum class Command : uint16_t {
// Uses only the identifier and puts a k before it: the entry for "/WinFontColor" becomes
// kEndWinFontColor.
#define NVX_COMMAND_ENUM(id, name, family, code) k##id,
  NVX_SCRIPT_COMMANDS(NVX_COMMAND_ENUM)
#undef NVX_COMMAND_ENUM
      kCount,
  // The largest uint16_t value, set by hand so that it stays clear of the numbered commands
  // however the list grows. It is no index and lies far above kCount.
  kUnknown = 0xFFFF,
};

// The name is a view and owns nothing, so the characters it refers to must live at least as long
// as the record. The string literals of the command list meet this, as they last for the whole
// run.
struct CommandInfo {
  Command command;
  std::string_view name;  // as scripts write it
  CommandFamily family;
  // Descriptive only for the dispatcher, which hands on whatever the family's Execute returns and
  // does not read this field. Changing a number here therefore does not change how the step loop
  // reacts.
  int stopCode;  // the code it returns when nothing makes it differ
};

// The entry of a command name, compared without regard to ASCII case; null for unknown names.
const CommandInfo* FindCommand(std::string_view name);
// Returns a reference and so, unlike FindCommand, has no null result for "not found"; pass a
// command from the list, not kCount or kUnknown.
const CommandInfo& CommandInfoOf(Command command);
int CommandCount();
