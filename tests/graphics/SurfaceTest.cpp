// Surfaces, alpha planes and DIBs: life cycle, registry, bookkeeping, conversions and clipping.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include "TestSupport.h"
#include "core/DebugLog.h"
#include "core/Settings.h"
#include "graphics/BlendTables.h"
#include "graphics/Clip.h"
#include "graphics/PixelTestUtil.h"
#include "graphics/RotationTables.h"
#include "graphics/SurfaceRegistry.h"
#include "platform/Messages.h"
#include "resource/FileSystem.h"

using namespace pixeltest;

namespace {

// Each format passes through the whole life cycle of one surface: Create, a refused second Create,
// Release, and a Create that fails on its arguments. The steps depend on one another, because the
// surface is not made anew between them.
TEST(Surface, CreateGivesABlankSurfaceOnce) {
  for (int format : kFormats) {
    SCOPED_TRACE(format);
    CDirectDrawSurface s;
    EXPECT_EQ(s.m_name, "CDirectDrawSurface");
    EXPECT_STREQ(s.DibFileName(), "none");
    EXPECT_EQ(s.Create(5, 3, DDSCAPS_SYSTEMMEMORY, format), 0);
    EXPECT_EQ(s.GetWidth(), 5);
    EXPECT_EQ(s.GetHeight(), 3);
    EXPECT_EQ(s.GetPixelFormat(), format);
    // Format 0 reports no alpha, yet the loop below still reads its alpha plane as zeros, so the
    // plane has storage in all five formats.
    EXPECT_EQ(s.HasAlpha(), format == 0 ? 0 : 1);
    // Rows are padded up to a multiple of 4 bytes. Five pixels take 10 bytes in 555 and give a
    // pitch of 12, 15 bytes in 888 give 16, and 20 bytes in 8888 need no padding.
    EXPECT_EQ(s.GetPitch(), (5 * Bpp(format) + 3) / 4 * 4);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 5; ++x) {
        EXPECT_EQ(Get(s, x, y), 0u);
        EXPECT_EQ(Alpha(s, x, y), 0);
      }
    // Two spare zero rows lie below the picture.
    const uint8_t* spare = s.Lock() + 3 * s.GetPitch();
    for (int k = 0; k < 2 * s.GetPitch(); ++k) ASSERT_EQ(spare[k], 0);
    s.Unlock();
    // The marker 0x1234 fits every format, having bit 15 clear for 555. It shows that the refused
    // Create below, which returns 1, leaves both the size and the pixels as they were.
    Set(s, 1, 1, 0x1234);
    EXPECT_EQ(s.Create(8, 8, DDSCAPS_SYSTEMMEMORY, format), 1);
    EXPECT_EQ(s.GetWidth(), 5);
    EXPECT_EQ(Get(s, 1, 1), 0x1234u);
    s.Release();
    EXPECT_FALSE(s.HasPixelMemory());
    EXPECT_STREQ(s.GetFileName(), "");
    // Comes after Release on purpose: while the surface holds memory, Create answers 1, as seen
    // above, so the error for a zero width could not be told apart from that.
    EXPECT_EQ(s.Create(0, 4, DDSCAPS_SYSTEMMEMORY, format), DDERR_INVALIDPARAMS);
  }
}

TEST(Surface, RegistryKeepsSurfacesMadeByName) {
  CSurfaceRegistry registry;
  registry.SetFormatCode(565);
  // Makes the local registry the current one, so that Create without a format takes its code, 565,
  // instead of the default 8888.
  CSurfaceRegistry::SetCurrent(&registry);
  {
    CDirectDrawSurface a, b;
    EXPECT_EQ(a.Create(4, 4), 0);
    EXPECT_EQ(a.GetPixelFormat(), 565);
    EXPECT_EQ(b.Create(2, 2, DDSCAPS_SYSTEMMEMORY, 8888), 0);  // made directly: not registered
    registry.AddSurface(&a);
    // The count is 1 although two surfaces exist, which shows that creating b did not enter it.
    EXPECT_EQ(registry.Surfaces().size(), 1u);
    registry.AddSurface(&b);
    EXPECT_TRUE(registry.Contains(&b));
    a.Release();
    EXPECT_FALSE(registry.Contains(&a));
    EXPECT_EQ(registry.Surfaces().size(), 1u);
  }
  EXPECT_TRUE(registry.Surfaces().empty());  // a destroyed surface leaves it
  // The current registry is a pointer to a local object, so it has to be cleared before the test
  // returns. After that SurfaceRegistry() yields another registry, whose code is 8888 and not the
  // 565 set above.
  CSurfaceRegistry::SetCurrent(nullptr);
  EXPECT_EQ(SurfaceRegistry().GetFormatCode(), 8888);
}

TEST(Surface, DirtyRectangleGrowsToTheUnion) {
  CDirectDrawSurface s;
  // An empty rectangle must be ignored and not merged. Otherwise the union with 10,20,30,40 below
  // would start at 0,0.
  s.AddDirtyRect(0, 0, 0, 0);
  EXPECT_FALSE(s.HasDirtyRect());
  s.AddDirtyRect(10, 20, 30, 40);
  EXPECT_EQ(s.GetDirtyRect(), (pixel::SurfaceRect{10, 20, 30, 40}));
  s.AddDirtyRect(5, 25, 20, 50);
  // The four values are edges, not a position and a size: the smaller left and top and the larger
  // right and bottom of 10,20,30,40 and 5,25,20,50 give 5,20,30,50.
  EXPECT_EQ(s.GetDirtyRect(), (pixel::SurfaceRect{5, 20, 30, 50}));
  s.ClearDirtyRect();
  EXPECT_FALSE(s.HasDirtyRect());
}

// Lock returns a usable pointer for both placements, but only the video surface passes the lock on
// to its memory object and raises the count there. Each counted Lock therefore needs its Unlock.
TEST(Surface, OnlyVideoPlacementLocksTheMemory) {
  CDirectDrawSurface sys, video;
  sys.Create(4, 4, DDSCAPS_SYSTEMMEMORY, 8888);
  video.Create(4, 4, DDSCAPS_VIDEOMEMORY, 8888);
  ASSERT_NE(sys.Lock(), nullptr);
  EXPECT_EQ(sys.GetSurfaceMemory()->LockCount(), 0);
  ASSERT_NE(video.Lock(), nullptr);
  EXPECT_EQ(video.GetSurfaceMemory()->LockCount(), 1);
  video.Unlock();
  sys.Unlock();
  EXPECT_EQ(video.GetSurfaceMemory()->LockCount(), 0);
  // Operations bracket their accesses.
  CDirectDrawSurface other;
  other.Create(4, 4, DDSCAPS_VIDEOMEMORY, 8888);
  // Both surfaces are in video memory, so a lock left behind by the blit on either the source or
  // the destination would show as a count above 0.
  video.BitBlt(0, 0, 4, 4, &other, 0, 0, 2);
  video.FillRect(0, 0, 2, 2, 1, 2, 3);
  EXPECT_EQ(video.GetSurfaceMemory()->LockCount(), 0);
  EXPECT_EQ(other.GetSurfaceMemory()->LockCount(), 0);
}

TEST(Surface, RestoreLogsTheKnownErrors) {
  CDirectDrawSurface s;
  // Without memory there is nothing to restore and the answer is 1. With memory, Restore hands
  // back the result of the memory object unchanged, as the two error codes below show.
  EXPECT_EQ(s.Restore(), 1);
  s.Create(2, 2, DDSCAPS_SYSTEMMEMORY, 8888);
  EXPECT_EQ(s.Restore(), 0);
  s.GetSurfaceMemory()->SetRestoreResult(DDERR_WRONGMODE);
  EXPECT_EQ(s.Restore(), DDERR_WRONGMODE);
  EXPECT_EQ(DebugLog().GetLastMessage(), "Restore DDERR_WRONGMODE");
  // Overwrites the last message with a marker. Without it the text of the previous error would
  // still stand there, and the test could not tell whether DDERR_SURFACELOST was logged.
  DebugLog().Write("-");
  s.GetSurfaceMemory()->SetRestoreResult(DDERR_SURFACELOST);
  EXPECT_EQ(s.Restore(), DDERR_SURFACELOST);
  EXPECT_EQ(DebugLog().GetLastMessage(), "-");
}

TEST(Surface, AttachWrapsForeignMemory) {
  // Declared before the surface, so the memory outlives it. Attach only borrows the pointer; the
  // test keeps the ownership.
  auto memory = CSurfaceMemory::Create(6, 4, 4);
  CDirectDrawSurface s;
  EXPECT_EQ(s.Attach(nullptr), 1);
  EXPECT_EQ(s.Attach(memory.get()), 0);
  EXPECT_EQ(s.Attach(memory.get()), 1);
  EXPECT_EQ(s.Lock(), memory->Pixels());
  // Attach fills in the CDIB part, with a pitch of 6 * 4 = 24, but not the surface's own size.
  // GetWidth of the surface therefore stays 0 while the qualified base call returns 6.
  EXPECT_EQ(s.CDIB::GetWidth(), 6);
  EXPECT_EQ(s.CDIB::GetPitch(), 24);
  EXPECT_EQ(s.GetWidth(), 0);
  EXPECT_EQ(s.GetPixelFormat(), SurfaceRegistry().GetFormatCode());
  s.Release();
  EXPECT_NE(memory->Pixels(), nullptr);  // not ours to free
}

// The paint message reaches the present callback through the registry the surface was added to,
// which is never made the current one here. Only a surface flagged as back buffer triggers it, and
// it then marks its whole area dirty.
TEST(Surface, PaintOnTheBackBufferAsksForAPresent) {
  CSurfaceRegistry registry;
  int presents = 0;
  registry.SetPresentCallback([&] { ++presents; });
  CDirectDrawSurface s;
  s.Create(8, 6, DDSCAPS_SYSTEMMEMORY, 8888);
  registry.AddSurface(&s);
  s.OnWindowMessage(nullptr, platform::WM_PAINT, 0, 0);
  EXPECT_EQ(presents, 0);
  s.SetBackBuffer(1);
  s.OnWindowMessage(nullptr, platform::WM_PAINT, 0, 0);
  EXPECT_EQ(presents, 1);
  EXPECT_EQ(s.GetDirtyRect(), (pixel::SurfaceRect{0, 0, 8, 6}));
}

// A 3 x 2 24-bit BMP, optionally with the attached alpha plane (reserved 1 = 1).
void WriteBmp(const std::filesystem::path& path, bool withAlpha) {
  // Three pixels of 3 bytes make 9, padded to 12 because BMP rows end on a multiple of 4. The
  // headers take 14 + 40 = 54 bytes, so the file has 78 bytes, or 84 with the 6 alpha bytes.
  const int w = 3, h = 2, rowBytes = 12;
  std::vector<uint8_t> f(54 + rowBytes * h + (withAlpha ? w * h : 0));
  auto put32 = [&](int at, uint32_t v) {
    for (int k = 0; k < 4; ++k) f[size_t(at + k)] = uint8_t(v >> (8 * k));
  };
  f[0] = 'B', f[1] = 'M';
  put32(2, uint32_t(f.size()));
  f[6] = withAlpha ? 1 : 0;
  put32(10, 54);
  put32(14, 40);
  // The height is stored as a positive number, which in a BMP means that the bottom row comes
  // first. Header fields left at 0 include the compression, so the pixels are plain.
  put32(18, w);
  put32(22, h);
  f[26] = 1, f[28] = 24;
  // Row 0 of the picture is stored last: (200, 100, 50), (0, 255, 0), (255, 255, 255) on top,
  // black below.
  const uint8_t top[] = {50, 100, 200, 0, 255, 0, 255, 255, 255};
  std::copy(std::begin(top), std::end(top), f.begin() + 54 + rowBytes);
  // The alpha rows follow the pixel data directly, from byte 78, and are not padded: 3 bytes per
  // row against 12 for the colours.
  if (withAlpha) {
    const uint8_t alpha[] = {1, 2, 3, 10, 20, 30};  // bottom row first
    std::copy(std::begin(alpha), std::end(alpha), f.begin() + 54 + rowBytes * h);
  }
  // The stream is a temporary, so it is flushed and closed at the end of this statement and the
  // file is complete when the function returns.
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(f.data()), std::streamsize(f.size()));
}

// Puts both pictures into a temporary directory and makes a file system based there the current
// one, so that the tests can load by bare file name. TearDown clears the current pointer before
// m_files is destroyed.
class SurfaceLoad : public testing::Test {
 protected:
  void SetUp() override {
    WriteBmp(m_dir / "plain.bmp", false);
    WriteBmp(m_dir / "alpha.bmp", true);
    m_files.SetBaseDirectory(m_dir.path());
    CFileSystem::SetCurrent(&m_files);
  }
  void TearDown() override { CFileSystem::SetCurrent(nullptr); }
  testsupport::TempDir m_dir;
  CFileSystem m_files;
};

TEST_F(SurfaceLoad, ConvertsToTheFormatAndTakesTheAlpha) {
  // The expected values come from dropping low bits. In 555 the pixel (200, 100, 50) becomes 200
  // >> 3 = 25, 100 >> 3 = 12 and 50 >> 3 = 6; in 565 green keeps 6 bits, so it is 100 >> 2 = 25.
  // The full green of the second pixel fills exactly the green field.
  struct Case {
    int format;
    uint32_t first, key, white;
  } cases[] = {
      {555, (25u << 10) | (12u << 5) | 6u, 0x03E0, 0x7FFF},
      {565, (25u << 11) | (25u << 5) | 6u, 0x07E0, 0xFFFF},
      {888, 0xC86432, 0x00FF00, 0xFFFFFF},
      {8888, 0xC86432, 0x00FF00, 0xFFFFFF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    CDirectDrawSurface plain, alpha;
    EXPECT_EQ(plain.Load("plain.bmp", DDSCAPS_SYSTEMMEMORY, c.format, nullptr), 0);
    ASSERT_TRUE(plain.HasPixelMemory());
    EXPECT_EQ(plain.GetWidth(), 3);
    EXPECT_EQ(plain.GetHeight(), 2);
    EXPECT_STREQ(plain.GetFileName(), "plain.bmp");
    EXPECT_EQ(plain.HasAlpha(), 1);
    EXPECT_EQ(Get(plain, 0, 0), c.first);
    EXPECT_EQ(Get(plain, 1, 0), c.key);
    EXPECT_EQ(Get(plain, 2, 0), c.white);
    EXPECT_EQ(Get(plain, 0, 1), 0u);
    // A file without alpha loads as fully opaque, unlike Create, which leaves the plane at 0. The
    // pure green pixel gets 255 as well.
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 3; ++x) EXPECT_EQ(Alpha(plain, x, y), 255);
    EXPECT_EQ(plain.Load("plain.bmp", DDSCAPS_SYSTEMMEMORY, c.format, nullptr), 1);
    EXPECT_EQ(alpha.Load("alpha.bmp", DDSCAPS_SYSTEMMEMORY, c.format, nullptr), 0);
    // The file holds its alpha rows bottom first, so the second triple, 10, 20, 30, becomes row 0
    // and the 3 ends up at the right of row 1.
    EXPECT_EQ(Alpha(alpha, 0, 0), 10);
    EXPECT_EQ(Alpha(alpha, 2, 1), 3);
  }
}

TEST_F(SurfaceLoad, DibModeReadsIntoItsOwnImage) {
  CDirectDrawSurface s;
  EXPECT_EQ(s.Load("plain.bmp", DDSCAPS_SYSTEMMEMORY, 0, nullptr), 0);
  EXPECT_EQ(s.GetPixelFormat(), 0);
  EXPECT_EQ(Get(s, 0, 0), 0xC86432u);
  EXPECT_STREQ(s.GetFileName(), "plain.bmp");
}

TEST_F(SurfaceLoad, AMissingFileLeavesTheSurfaceEmptyAndSaysSo) {
  CSurfaceRegistry registry;
  CSurfaceRegistry::SetCurrent(&registry);
  CDirectDrawSurface s;
  EXPECT_NE(s.Load("missing.bmp"), 0);
  EXPECT_FALSE(s.HasPixelMemory());
  EXPECT_FALSE(registry.Contains(&s));
  // The failed Load must leave the surface reusable, so the same object loads an existing file
  // here. Only this success enters it in the registry.
  EXPECT_EQ(s.Load("plain.bmp"), 0);
  EXPECT_TRUE(registry.Contains(&s));
  EXPECT_EQ(s.GetPixelFormat(), 8888);
  CSurfaceRegistry::SetCurrent(nullptr);
}

TEST(Surface, ConvertingCopies) {
  // One pixel (200, 100, 50) and white through each format, out to XRGB and back into a DIB.
  struct Case {
    // Narrow channels are widened so that full scale stays full scale. In 555 red 25 becomes (25
    // << 3) | (25 >> 2) = 206 = 0xCE, and white comes back as 255 in each channel. In 565 green 25
    // has 6 bits and gives (25 << 2) | (25 >> 4) = 101 = 0x65.
    int format;
    uint32_t xrgb;
  } cases[] = {{555, 0xCE6331}, {565, 0xCE6531}, {888, 0xC86432}, {8888, 0xC86432}, {0, 0xC86432}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    CDIB dib;
    ASSERT_EQ(dib.Create(2, 1), 0);
    const uint8_t pixels[] = {50, 100, 200, 255, 255, 255};
    std::copy(std::begin(pixels), std::end(pixels), dib.Bits());
    auto s = MakeSurface(c.format, 2, 1);
    EXPECT_EQ(s->CopyFromDIB(dib), 0);
    EXPECT_EQ(s->GetDirtyRect(), (pixel::SurfaceRect{0, 0, 2, 1}));
    // Starts at 1 and not 0, so that the comparison of whole words also proves that the unused top
    // byte is written as 0.
    uint32_t out[2] = {1, 1};
    EXPECT_EQ(s->CopyToXrgb(reinterpret_cast<uint8_t*>(out), 8), 0);
    EXPECT_EQ(out[0], c.xrgb);
    EXPECT_EQ(out[1], 0xFFFFFFu);
    CDIB back;
    back.Create(2, 1);
    EXPECT_EQ(back.CopyFromSurface(*s), 0);
    // Byte 2 is the red of the first pixel, since a DIB pixel is stored blue, green, red.
    EXPECT_EQ(back.Bits()[2], uint8_t(c.xrgb >> 16));
    CDIB other;
    other.Create(3, 1);
    // Sizes must match exactly in both directions. A DIB of 3 x 1 against a surface of 2 x 1 is
    // refused with 1, not clipped.
    EXPECT_EQ(s->CopyFromDIB(other), 1);
    EXPECT_EQ(other.CopyFromSurface(*s), 1);
  }
  // The fourth byte of 8888 never reaches the window; an area copies only its pixels.
  auto s = MakeSurface(8888, 3, 2);
  Set(*s, 1, 1, 0xAB102030);
  Set(*s, 2, 1, 0x00445566);
  uint32_t out[6] = {7, 7, 7, 7, 7, 7};
  // Right and bottom are exclusive and are cut to the surface. Only pixel (1, 1) remains of this
  // area; it goes to word 1 * 3 + 1 = 4, its place in the full picture, and the neighbours keep
  // their 7.
  const pixel::SurfaceRect area{1, 1, 2, 5};
  EXPECT_EQ(s->CopyToXrgb(reinterpret_cast<uint8_t*>(out), 12, &area), 0);
  EXPECT_EQ(out[4], 0x102030u);
  EXPECT_EQ(out[5], 7u);
  EXPECT_EQ(out[3], 7u);
  const pixel::SurfaceRect outside{3, 0, 5, 2};
  EXPECT_EQ(s->CopyToXrgb(reinterpret_cast<uint8_t*>(out), 12, &outside), 1);
  // Memory whose pixel size is not the format's is never drawn on.
  s->SetPixelFormat(565);
  // SetPixelFormat changes only the label. The memory still has 4 bytes per pixel where 565 needs
  // 2, so drawing is refused, yet the memory is still held and the Create below answers 1.
  EXPECT_FALSE(s->HasPixelMemory());
  EXPECT_EQ(s->FillRect(0, 0, 3, 2, 255, 255, 255), 1);
  EXPECT_EQ(s->Create(3, 2, DDSCAPS_SYSTEMMEMORY, 565), 1);
}

// The surface is 10 x 8. A clipped rectangle carries, after its position and size, the offset cut
// off at the left and top: a 5 x 5 rectangle at -3, -2 keeps 2 x 3 pixels at 0, 0 with offset 3,
// 2. A rectangle that only touches an edge, such as width 5 at -5, is not drawn.
TEST(Clip, OneSurface) {
  struct Case {
    int x, y, w, h;
    bool drawn;
    pixel::Clip1 out;
  } cases[] = {
      {0, 0, 10, 8, true, {0, 0, 10, 8, 0, 0}},
      {-3, -2, 5, 5, true, {0, 0, 2, 3, 3, 2}},
      {8, 6, 5, 5, true, {8, 6, 2, 2, 0, 0}},
      {-5, 0, 5, 1, false, {}},
      {10, 0, 1, 1, false, {}},
      {0, 8, 1, 1, false, {}},
      {2, 2, 0, 3, false, {}},
      {2, 2, 3, -1, false, {}},
      {-100, -100, 300, 300, true, {0, 0, 10, 8, 100, 100}},
  };
  for (const Case& c : cases) {
    pixel::Clip1 out{};
    ASSERT_EQ(pixel::ClipToSurface(c.x, c.y, c.w, c.h, 10, 8, &out), c.drawn) << c.x << "," << c.y;
    if (c.drawn) {
      EXPECT_EQ(std::tie(out.x, out.y, out.w, out.h, out.ox, out.oy),
                std::tie(c.out.x, c.out.y, c.out.w, c.out.h, c.out.ox, c.out.oy));
    }
  }
  pixel::Clip1 out;
  EXPECT_FALSE(pixel::ClipToSurface(0, 0, 4, 4, 0, 8, &out));
}

// The destination is 10 x 8 and the source 6 x 4. A cut on one side moves the other side along:
// with dx -2, sx 1 and width 6, offsets 0 and 1 miss the destination and offset 5 misses the
// source, which leaves 3 pixels from source column 3 to column 0.
TEST(Clip, TwoSurfacesDrawExactlyTheOffsetsInsideBoth) {
  struct Case {
    int dx, dy, w, h, sx, sy;
    bool drawn;
    pixel::Clip2 out;
  } cases[] = {
      {0, 0, 4, 3, 0, 0, true, {0, 0, 0, 0, 4, 3}},
      {2, 1, 4, 3, -1, 0, true, {3, 1, 0, 0, 3, 3}},
      {-2, 0, 6, 3, 1, 1, true, {0, 0, 3, 1, 3, 3}},
      {9, 0, 4, 3, 0, 0, true, {9, 0, 0, 0, 1, 3}},
      {0, 0, 4, 3, 6, 0, false, {}},
      {0, 7, 4, 3, 0, 0, true, {0, 7, 0, 0, 4, 1}},
      {0, 0, 4, 3, 0, -3, false, {}},
  };
  for (const Case& c : cases) {
    pixel::Clip2 out{};
    ASSERT_EQ(pixel::ClipBlit(c.dx, c.dy, c.w, c.h, 10, 8, c.sx, c.sy, 6, 4, &out), c.drawn) << c.dx << "," << c.sx;
    if (c.drawn) {
      EXPECT_EQ(std::tie(out.dx, out.dy, out.sx, out.sy, out.w, out.h),
                std::tie(c.out.dx, c.out.dy, c.out.sx, c.out.sy, c.out.w, c.out.h));
    }
  }
  // Against the definition over a range of positions.
  for (int dx = -7; dx <= 11; dx += 3)
    for (int sx = -7; sx <= 7; sx += 2)
      for (int w = 1; w <= 12; w += 5) {
        pixel::Clip2 out{};
        bool drawn = pixel::ClipBlit(dx, 0, w, 1, 10, 1, sx, 0, 6, 1, &out);
        for (int i = 0; i < w; ++i) {
          bool inside = dx + i >= 0 && dx + i < 10 && sx + i >= 0 && sx + i < 6;
          // Being inside the drawn span is not enough. The distance between source and destination
          // must also be the one asked for, or the right columns would be filled from the wrong
          // pixels.
          bool covered = drawn && dx + i >= out.dx && dx + i < out.dx + out.w && out.sx - out.dx == sx - dx;
          ASSERT_EQ(inside, covered) << dx << " " << sx << " " << w << " " << i;
        }
      }
}

TEST(AlphaPlaneTest, StorageAndFills) {
  CAlphaPlane plane;
  EXPECT_EQ(plane.Row(0), nullptr);
  EXPECT_EQ(plane.Fill(1), 1);
  EXPECT_EQ(plane.Create(0, 3), 2);
  EXPECT_EQ(plane.Create(5, 3), 0);
  EXPECT_EQ(plane.Create(5, 3), 1);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(plane.Data()) % 8, 0u);
  // Rows lie directly behind one another without padding, so the step equals the width. The 8-byte
  // alignment holds for the start of the storage, not for each row.
  EXPECT_EQ(plane.Row(1) - plane.Row(0), 5);
  EXPECT_EQ(plane.Row(3), nullptr);
  EXPECT_EQ(plane.Row(2)[4], 0);
  // Row -1 and columns 5 and 6 fall outside the 5 x 3 plane, so only columns 3 and 4 of row 0 are
  // written.
  EXPECT_EQ(plane.FillRect(3, -1, 4, 2, 9), 0);
  EXPECT_EQ(plane.Row(0)[3], 9);
  EXPECT_EQ(plane.Row(0)[4], 9);
  EXPECT_EQ(plane.Row(1)[3], 0);
  EXPECT_EQ(plane.FillRect(5, 0, 1, 1, 9), 1);
  const uint8_t bytes[6] = {1, 2, 3, 4, 5, 6};
  // The byte count has to equal width times height; 6 bytes against 15 are refused with 2.
  EXPECT_EQ(plane.CopyBytes(bytes, 6), 2);
  CAlphaPlane flipped;
  // CreateFlipped takes the rows bottom first, so 4, 5, 6 becomes row 0. CopyBytes below keeps the
  // given order, which puts the 4 into row 1.
  EXPECT_EQ(flipped.CreateFlipped(3, 2, bytes), 0);
  EXPECT_EQ(flipped.Row(0)[0], 4);
  EXPECT_EQ(flipped.Row(1)[2], 3);
  EXPECT_EQ(flipped.CopyBytes(bytes, 6), 0);
  EXPECT_EQ(flipped.Row(1)[0], 4);
}

TEST(AlphaPlaneTest, KnowsWhetherItIsOpaqueAndWhereEachRowIsAndForgetsOnEveryWrite) {
  CAlphaPlane plane, other;
  EXPECT_FALSE(plane.IsOpaque()) << "no storage";
  ASSERT_EQ(plane.Create(9, 3), 0);
  ASSERT_EQ(other.Create(9, 3), 0);
  EXPECT_FALSE(plane.IsOpaque()) << "created all 0";
  struct Case {
    const char* write;
    std::function<void()> apply;
    bool opaque;
  };
  const uint8_t bytes255[27] = {255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255,
                                255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255};
  // The cases run in order on one plane, each building on the bytes the last one left. The 255
  // written through Data(), for example, lands on index 9 + 4, the very byte of row 1 that the
  // case before it set to 0.
  const Case cases[] = {
      {"Fill 255", [&] { plane.Fill(255); }, true},
      {"FillRect 7", [&] { plane.FillRect(8, 2, 1, 1, 7); }, false},  // the very last byte
      {"FillRect 255 over it", [&] { plane.FillRect(6, 1, 5, 5, 255); }, true},
      {"a writable row", [&] { plane.Row(1)[4] = 0; }, false},
      {"the writable data", [&] { plane.Data()[9 + 4] = 255; }, true},
      {"Blt of a plane of 0", [&] { plane.Blt(0, 0, 1, 1, other, 0, 0, 0); }, false},
      {"a row of 0", [&] { plane.FillRect(0, 1, 9, 1, 0); }, false},
      {"CopyBytes", [&] { plane.CopyBytes(bytes255, 27); }, true},
      {"CopyReplace", [&] { plane.CopyReplace(0, 0, 1, 1, other, 0, 0, 255, 7); }, false},
      {"Blt adding 255", [&] { plane.Blt(0, 0, 1, 1, plane, 1, 0, 1); }, true},
      {"Destroy", [&] { plane.Destroy(); }, false},
  };
  for (const Case& c : cases) {
    // Asked before each write, so that a kept answer would show.
    (void)plane.IsOpaque();
    (void)plane.RowExtents();
    c.apply();
    EXPECT_EQ(plane.IsOpaque(), c.opaque) << c.write;
    if (!plane.HasStorage()) {
      EXPECT_EQ(plane.RowExtents(), nullptr);
      continue;
    }
    for (int y = 0; y < plane.Height(); ++y) {
      // Reads through the const overload, so that the check does not itself take a writable row,
      // which is one of the writes under test.
      const uint8_t* row = static_cast<const CAlphaPlane&>(plane).Row(y);
      // A row without any non-zero byte is expected as first = width and last = -1, so a loop from
      // first to last does nothing.
      int first = plane.Width(), last = -1;
      for (int x = 0; x < plane.Width(); ++x) {
        if (row[x] == 0) continue;
        first = std::min(first, x);
        last = x;
      }
      EXPECT_EQ(plane.RowExtents()[y].first, first) << c.write << " row " << y;
      EXPECT_EQ(plane.RowExtents()[y].last, last) << c.write << " row " << y;
    }
  }
}

TEST(AlphaPlaneTest, BltCopiesAndAddsClipped) {
  CAlphaPlane dst, src, none;
  dst.Create(4, 2);
  src.Create(3, 2);
  const uint8_t d[] = {56, 55, 55, 0, 7, 7, 7, 7};
  const uint8_t s[] = {200, 200, 100, 1, 2, 3};
  dst.CopyBytes(d, 8);
  src.CopyBytes(s, 6);
  // Mode 1 adds and stops at 255: 56 + 200 = 256 is held at 255, 55 + 200 just reaches it, and 55
  // + 100 gives 155. Mode 0, used below, copies.
  EXPECT_EQ(dst.Blt(0, 0, 3, 1, src, 0, 0, 1), 0);
  EXPECT_EQ(dst.Row(0)[0], 255);
  EXPECT_EQ(dst.Row(0)[1], 255);
  EXPECT_EQ(dst.Row(0)[2], 155);
  EXPECT_EQ(dst.Blt(2, 1, 5, 5, src, 0, 1, 0), 0);  // clipped to 2 x 1
  EXPECT_EQ(dst.Row(1)[1], 7);
  EXPECT_EQ(dst.Row(1)[2], 1);
  EXPECT_EQ(dst.Row(1)[3], 2);
  // Each refusal has its own code: 2 for a destination without storage, 3 for a source without
  // storage, 4 when clipping leaves nothing, and 1 for an unknown mode.
  EXPECT_EQ(none.Blt(0, 0, 1, 1, src, 0, 0, 0), 2);
  EXPECT_EQ(dst.Blt(0, 0, 1, 1, none, 0, 0, 0), 3);
  EXPECT_EQ(dst.Blt(4, 0, 1, 1, src, 0, 0, 0), 4);
  EXPECT_EQ(dst.Blt(0, 0, 1, 1, src, 0, 0, 2), 1);
  // Copies the source but writes 77 wherever it holds 200; the 100 passes through unchanged.
  EXPECT_EQ(dst.CopyReplace(0, 0, 3, 2, src, 0, 0, 77, 200), 0);
  EXPECT_EQ(dst.Row(0)[0], 77);
  EXPECT_EQ(dst.Row(0)[2], 100);
  // Onto itself, shifted down a row, every row is read before it is overwritten.
  CAlphaPlane tall;
  tall.Create(1, 3);
  const uint8_t t[] = {1, 2, 3};
  tall.CopyBytes(t, 3);
  // A plain copy from the top down would spread the 1 into every row. The expected 1, 1, 2 needs
  // the lower row moved first, or a buffer between.
  tall.Blt(0, 1, 1, 2, tall, 0, 0, 0);
  EXPECT_EQ(tall.Row(1)[0], 1);
  EXPECT_EQ(tall.Row(2)[0], 2);
}

TEST(SimdFlag, SettingAndEnvironment) {
  // The flag is process-wide, so it is saved here and put back at the end. The variable is unset
  // before the first check because one inherited from the shell would override the setting, as the
  // last check shows.
  bool saved = pixel::SimdEnabled();
  AppSettings().Set("simd", "1");
  unsetenv("NVX_NO_SIMD");
  pixel::ConfigureSimd();
  EXPECT_TRUE(pixel::SimdEnabled());
  AppSettings().Set("simd", "0");
  pixel::ConfigureSimd();
  EXPECT_FALSE(pixel::SimdEnabled());
  AppSettings().Set("simd", "1");
  setenv("NVX_NO_SIMD", "1", 1);
  pixel::ConfigureSimd();
  EXPECT_FALSE(pixel::SimdEnabled());
  unsetenv("NVX_NO_SIMD");
  pixel::SetSimdEnabled(saved);
}

// Both tables are flat, indexed x * 256 + y. The product is x * y / 255 rounded down, so a factor
// of 255 leaves x unchanged, and the remainder is what is missing to x. Steps of 17 still reach
// both ends, 0 and 255.
TEST(Tables, BlendAndRotationTables) {
  const pixel::BlendTables& t = pixel::Tables();
  for (uint32_t x = 0; x < 256; ++x) {
    EXPECT_EQ(t.product[x * 256 + 255], x);
    EXPECT_EQ(t.product[x * 256], 0);
    for (uint32_t y = 0; y < 256; y += 17) {
      ASSERT_EQ(t.product[x * 256 + y], t.product[y * 256 + x]);
      ASSERT_EQ(t.product[x * 256 + y] + t.remainder[x * 256 + y], x);
    }
  }
  EXPECT_EQ(t.product[128 * 256 + 128], 64);  // floor(16384 / 255)
  // A full circle has 1024 steps and the value 1024 stands for 1.0, so index 256 is a quarter
  // turn.
  const int16_t* sine = pixel::SinTable();
  const int16_t* cosine = pixel::CosTable();
  EXPECT_EQ(sine[0], 0);
  EXPECT_EQ(cosine[0], 1024);
  EXPECT_EQ(sine[256], 1024);
  EXPECT_EQ(cosine[256], 0);
  EXPECT_EQ(cosine[512], -1024);
  EXPECT_EQ(sine[768], -1024);
  EXPECT_EQ(sine[1], 6);  // 6.28: truncated
  // Truncation goes towards zero: -6.28 becomes -6, where rounding down would give -7.
  EXPECT_EQ(sine[1023], -6);
  EXPECT_EQ(cosine[128], 724);  // 724.08
}

}  // namespace
