// The family table and the state structs: every command reaches a family object, the byte form of the
// state fields, each state struct's round trip, and damaged state brought back into range.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>

#include "ScriptTestUtil.h"
#include "image/ImageTestUtil.h"
#include "script/SceneFamily.h"
#include "script/choice/ChoiceFamily.h"
#include "script/image/ImageFamily.h"
#include "script/movie/MovieFamily.h"

using namespace scripttest;

namespace {

// The same Fields call serves the writer here and the reader in RoundTrip, so the order of the
// fields is the order of the bytes.
template <class State>
std::vector<uint8_t> Bytes(const State& state) {
  StateWriter out;
  Fields(out, state);
  return out.Bytes();
}

// Writes the state, reads it into a fresh struct and writes that again: the same bytes, and nothing left.
template <class State>
State RoundTrip(const State& state) {
  std::vector<uint8_t> bytes = Bytes(state);
  StateReader in(bytes);
  State back;
  Fields(in, back);
  EXPECT_TRUE(in.Ok());
  EXPECT_EQ(in.Remaining(), 0u);
  // The structs are compared through their bytes, so they need no equality operator. A field that
  // Fields leaves out would be missing on both sides and go unnoticed, which is why the callers
  // also check single values.
  EXPECT_EQ(Bytes(back), bytes);
  return back;
}

// The fields follow each other without padding: 4 + 4 + 1 + 8 + 4 = 21 bytes. The double is stored
// as its IEEE 754 bits, lowest byte first, so 1.0 ends in F0 3F.
TEST(StateStream, LittleEndianFieldsAndShortInput) {
  StateWriter out;
  out.Field(int32_t{-2});
  out.Field(uint32_t{0x01020304});
  out.Field(uint8_t{7});
  out.Field(1.0);
  // The buffer is full and has no terminator. The writer stores all four bytes, and the reader
  // gives up the last one, 'd', for the zero.
  char text[4] = {'a', 'b', 'c', 'd'};
  out.Field(text);
  EXPECT_EQ(out.Bytes(), (std::vector<uint8_t>{0xFE, 0xFF, 0xFF, 0xFF, 4,    3,    2,   1,   7,   0,  0,
                                               0,    0,    0,    0,    0xF0, 0x3F, 'a', 'b', 'c', 'd'}));

  StateReader in(out.Bytes());
  int32_t i = 0;
  uint32_t u = 0;
  uint8_t b = 0;
  double d = 0;
  char back[4];
  in.Field(i);
  in.Field(u);
  in.Field(b);
  in.Field(d);
  in.Field(back);
  EXPECT_TRUE(in.Ok());
  EXPECT_EQ(i, -2);
  EXPECT_EQ(u, 0x01020304u);
  EXPECT_EQ(b, 7);
  EXPECT_EQ(d, 1.0);
  EXPECT_STREQ(back, "abc") << "a text buffer read back is always terminated";

  // Past the end: zeros, and the reader says so.
  StateReader shortInput(out.Bytes().data(), 6);
  shortInput.Field(i);
  shortInput.Field(u);
  shortInput.Field(b);
  EXPECT_FALSE(shortInput.Ok());
  EXPECT_EQ(i, -2);
  EXPECT_EQ(u, 0u);
  EXPECT_EQ(b, 0);
  // A null pointer counts as no input whatever length comes with it, so the read fails instead of
  // touching memory.
  StateReader nothing(nullptr, 100);
  nothing.Field(i);
  EXPECT_FALSE(nothing.Ok());
}

// The fields get values that differ from a fresh struct, so one that is lost on the way shows up
// as its default. A new field in a state struct should get a value and a check here as well.
TEST(FamilyState, EachStateStructRoundTrips) {
  InterpreterState interpreter;
  interpreter.position = 1234;
  ASSERT_TRUE(interpreter.callStack.Push("other.txt", 56));
  ASSERT_TRUE(interpreter.callStack.Push("main.txt", 78));
  interpreter.currentWindow = 2;
  // The start time lies above 2147483647, so it must come back as an unsigned 32-bit value. A
  // signed reading would make it negative.
  interpreter.timedWait = {1, 4000000000u, 900};
  interpreter.clickWait = 1;
  interpreter.autoOn = 1;
  interpreter.autoStart = 77;
  interpreter.windowHidden = 1;
  interpreter.sceneType = 7;
  InterpreterState interpreterBack = RoundTrip(interpreter);
  EXPECT_EQ(interpreterBack.position, 1234);
  ASSERT_EQ(interpreterBack.callStack.Depth(), 2);
  // At counts from the oldest call: the entry pushed first is at 0 and the latest at Depth() - 1.
  EXPECT_STREQ(interpreterBack.callStack.At(0).script, "other.txt");
  EXPECT_EQ(interpreterBack.callStack.At(1).position, 78);
  EXPECT_EQ(interpreterBack.timedWait.start, 4000000000u);
  EXPECT_EQ(interpreterBack.sceneType, 7);

  SceneState scene;
  std::strcpy(scene.sceneTitle, "title");
  scene.demoReturn.active = 1;
  std::strcpy(scene.demoReturn.label, "back");
  scene.systemIconsOn = 1;
  scene.rightClickOff = 1;
  std::strcpy(scene.faceFile, "face01.bmp");
  SceneState sceneBack = RoundTrip(scene);
  EXPECT_STREQ(sceneBack.sceneTitle, "title");
  EXPECT_STREQ(sceneBack.demoReturn.label, "back");
  EXPECT_STREQ(sceneBack.faceFile, "face01.bmp");
  EXPECT_EQ(sceneBack.rightClickOff, 1);

  ChoiceState choice;
  choice.zapOpen = 1;
  EXPECT_EQ(RoundTrip(choice).zapOpen, 1);
  MovieState movie;
  movie.record.looping = 1;
  movie.record.paused = 1;
  std::strcpy(movie.record.file, "movie\\op.bmp");
  std::strcpy(movie.record.picture, "frame.bmp");
  movie.playing = 1;
  // This pins the record's length in the byte form. Adding a field or resizing one of its text
  // buffers changes the layout, and bytes written before such a change would no longer line up.
  EXPECT_EQ(Bytes(movie.record).size(), 72u);
  MovieState movieBack = RoundTrip(movie);
  EXPECT_STREQ(movieBack.record.file, "movie\\op.bmp");
  EXPECT_STREQ(movieBack.record.picture, "frame.bmp");
  EXPECT_EQ(movieBack.record.paused, 1);
  EXPECT_EQ(movieBack.playing, 1);
  EXPECT_EQ(RoundTrip(ImageFamilyState{1, {1, 200}}).letterbox.level, 200);

  ImageObjectRecord record;
  std::strcpy(record.fileName, "a.bmp");
  record.scale = 150;
  record.display.red = 9;
  std::strcpy(record.display.partsFile, "part.bmp");
  record.rotation.speed = 0.25;
  record.scroll.offsetY = -3.5;
  record.eyeActive = 1;
  record.eyeY = -4;
  ImageObjectRecord recordBack = RoundTrip(record);
  EXPECT_STREQ(recordBack.display.partsFile, "part.bmp");
  EXPECT_EQ(recordBack.rotation.speed, 0.25);
  EXPECT_EQ(recordBack.scroll.offsetY, -3.5);
  EXPECT_EQ(recordBack.eyeY, -4);
}

TEST(FamilyState, EveryCommandReachesAFamilyObject) {
  World world({{"main.txt", ""}});
  world.Start();
  // The families not built yet answer with the table's stop code; the others only must not fail.
  std::vector<std::string> differing;
  for (int i = 0; i < CommandCount(); ++i) {
    const CommandInfo& info = CommandInfoOf(static_cast<Command>(i));
    // The tags go out bare, without arguments, so the command handlers must also cope with missing
    // ones.
    int code = world.game.Dispatch("<" + std::string(info.name) + ">");
    bool pending = info.family == CommandFamily::kSound || info.family == CommandFamily::kTransition ||
                   info.family == CommandFamily::kZoom || info.family == CommandFamily::kEffect;
    if (pending && code != info.stopCode) differing.push_back(std::string(info.name));
  }
  // The message is evaluated only when the check fails, so differing[0] is not read while the list
  // is empty.
  EXPECT_TRUE(differing.empty()) << differing[0];
}

// One world runs the script and saves, and a second one with an empty script restores. Whatever
// the second world then shows can only come from the saved bytes and the bitmap on disk.
TEST(FamilyState, ImageObjectsComeBackFromTheirState) {
  const std::string script =
      S(u8"<ImageLoad 1, a.bmp, 10, 20, 3>\r\n"
        u8"<ImageRGBA 1, 10, 20, 30, 40>\r\n"
        u8"<ImageRate 1, 150>\r\n"
        // Still speeds: restoring composes the objects once, which steps them.
        u8"<ImageScroll 1, ON, 0, 0>\r\n"
        u8"<ImageMoveRotate 2, 右, 0, 0, 5, 6>\r\n"
        u8"<RkoScope ON, ON>\r\n");
  std::string bmp = imgtest::SolidBmp(40, 30, {1, 2, 3, 255});
  StateWriter out;
  std::vector<std::vector<uint8_t>> records;
  {
    World world({{"main.txt", script}});
    std::ofstream(world.data.path() / "a.bmp", std::ios::binary) << bmp;
    world.Start();
    world.RunToEnd();
    CImageFamily& images = world.game.Get<CImageFamily>();
    // The state and the single records are taken before the block ends, because the world and its
    // objects are destroyed there. The byte copies outlive it.
    images.SaveState(out);
    for (int n = 0; n < images.Objects().Count(); ++n) records.push_back(Bytes(images.Objects().Record(n)));
  }

  World other({{"main.txt", ""}});
  // The record holds a file name and not the pixels, so the second world needs its own a.bmp. The
  // pixel memory checked further down shows that the restore loaded it.
  std::ofstream(other.data.path() / "a.bmp", std::ios::binary) << bmp;
  other.Start();
  CImageFamily& images = other.game.Get<CImageFamily>();
  StateReader in(out.Bytes());
  ASSERT_TRUE(images.RestoreState(in));
  EXPECT_EQ(in.Remaining(), 0u);
  CImageObjects& objects = images.Objects();
  ASSERT_EQ(objects.Count(), static_cast<int>(records.size()));
  for (int n = 0; n < objects.Count(); ++n) EXPECT_EQ(Bytes(objects.Record(n)), records[size_t(n)]) << n;
  ImageObject& object = *objects.Object(1);
  EXPECT_TRUE(object.surface->Picture().HasPixelMemory());
  EXPECT_EQ(object.effectsOn, 1) << "the display block is applied again";
  // Object 1 was loaded with 3 as its last argument and is found at place 3 of the draw order
  // again.
  EXPECT_EQ(objects.DrawOrder()[3], 1);
  EXPECT_EQ(images.State().letterbox.level, 255);
  EXPECT_EQ(images.State().animating, 1) << "scrolling and rotation run on";

  // Cut short: false, and the table still holds what could be read.
  StateReader cut(out.Bytes().data(), out.Bytes().size() / 2);
  EXPECT_FALSE(images.RestoreState(cut));
  EXPECT_EQ(objects.Count(), static_cast<int>(records.size()));
}

TEST(FamilyState, DamagedStateIsBroughtIntoRange) {
  World world({{"main.txt", "<Inc a>\r\n"}});
  InterpreterState damaged;
  // The field is set directly because Push refuses to go beyond the limit. On restore the depth
  // comes down to kDepth, while the window number and the negative position fall back to 0.
  damaged.callStack.m_top = 5000;
  damaged.currentWindow = 9;
  damaged.position = -40;
  StateWriter out;
  Fields(out, damaged);
  StateReader in(out.Bytes());
  ASSERT_TRUE(world.game.RestoreState(in));
  EXPECT_EQ(world.game.State().callStack.Depth(), CallStack::kDepth);
  EXPECT_EQ(world.game.State().currentWindow, 0);
  EXPECT_EQ(world.game.State().position, 0);

  ImageObjectRecord record;
  record.drawMode = 99;
  record.scale = -5;
  record.rotation.mode = 42;
  // Comparisons with NaN are false, so a simple range check would let it pass. Infinity and NaN
  // both have to come back as 0.0, since later steps would carry them into every position computed
  // from them.
  record.rotation.angle = std::numeric_limits<double>::infinity();
  record.scroll.on = 1;
  record.scroll.speedX = std::nan("");
  StateWriter image;
  // The inner braces are the letterbox target and level. The target is a flag, so 7 becomes 1, and
  // the level 9000 is cut to its upper end, 255.
  const ImageFamilyState outOfRange{0, {7, 9000}};
  Fields(image, outOfRange);
  // The stream is built by hand in the order RestoreState reads it: the family's state, a 32-bit
  // object count, then that many records.
  image.Field(int32_t{1});
  Fields(image, record);
  StateReader imageIn(image.Bytes());
  CImageFamily& images = world.game.Get<CImageFamily>();
  // Values out of range are repaired and the restore still succeeds. An unknown draw or rotation
  // mode falls back to a default one, and the negative scale becomes 0.
  ASSERT_TRUE(images.RestoreState(imageIn));
  ImageObject& object = *images.Objects().Object(0);
  EXPECT_EQ(object.drawMode, kDrawPicture);
  EXPECT_EQ(object.surface->m_scale, 0);
  EXPECT_EQ(object.rotation.mode, kRotateNone);
  EXPECT_EQ(object.rotation.angle, 0.0);
  EXPECT_EQ(object.surface->Scroll().speedX, 0.0);
  EXPECT_EQ(images.State().letterbox.target, 1);
  EXPECT_EQ(images.State().letterbox.level, 255);
}

}  // namespace
