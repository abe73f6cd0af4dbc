// Exactness of the alpha blits, the cross-fade and the mask blend in every format and variant.
#include <gtest/gtest.h>

#include "core/DebugLog.h"
#include "graphics/PixelFormat.h"
#include "graphics/PixelReference.h"
#include "graphics/PixelSimd.h"
#include "platform/Sjis.h"

using namespace pixeltest;

namespace {

// ---- Hand-computed tables ----

TEST(AlphaBlend, OpaquePixelInsideMixedGroupIsOneStepDarkerOnlyInSimd8888) {
  // Source 0x00C86432 (a 255, then a 128) over 0x00204060.
  struct Case {
    Variant variant;
    // For red at alpha 128, plain gives (0xC8 + 0x20) / 2 = 0x74 and the other two rows expect one
    // less, 0x73. At alpha 255 plain returns the source 0xC8 itself, while the others give 200 *
    // 255 / 256 = 199 = 0xC7.
    uint32_t opaque, half;
  } cases[] = {
      {Variant::kPlain, 0x00C86432, 0x00745249},
      {Variant::kSse2, 0x00C76331, 0x00735148},
      {Variant::kPortable, 0x00C76331, 0x00735148},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Name(c.variant));
    VariantScope scope(c.variant);
    auto dst = MakeSurface(8888, 2, 1), src = MakeSurface(8888, 2, 1);
    for (int x = 0; x < 2; ++x) {
      Set(*dst, x, 0, 0x00204060);
      Set(*src, x, 0, 0x00C86432);
    }
    // Both weights have to sit side by side in one blit. A run of pixels that are all opaque is
    // copied exactly, as the next test shows, so it is the neighbour at 128 that brings out the
    // darker 0x00C76331.
    Alpha(*src, 0, 0) = 255;
    Alpha(*src, 1, 0) = 128;
    EXPECT_EQ(dst->InnerAlphaBlt(0, 0, 2, 1, src.get(), 0, 0), 0);
    EXPECT_EQ(Get(*dst, 0, 0), c.opaque);
    EXPECT_EQ(Get(*dst, 1, 0), c.half);
  }
}

// The counterpart of the mixed group above: with alpha 255 on all eight pixels, the SIMD variants
// too must return the source bit for bit. That includes the top byte, where 0xA0 has to replace
// the destination's 0x12.
TEST(AlphaBlend, WholeOpaqueGroupsAreCopiedExactlyInEveryVariant) {
  for (Variant v : kVariants) {
    VariantScope scope(v);
    auto dst = MakeSurface(8888, 8, 1), src = MakeSurface(8888, 8, 1);
    for (int x = 0; x < 8; ++x) {
      Set(*dst, x, 0, 0x12345678);
      // Adding x gives each pixel its own low byte, 0x01 to 0x08, so a swapped or repeated pixel
      // inside a group fails the comparison.
      Set(*src, x, 0, 0xA0FFC801u + x);
      Alpha(*src, x, 0) = 255;
    }
    dst->InnerAlphaBlt(0, 0, 8, 1, src.get(), 0, 0);
    for (int x = 0; x < 8; ++x) EXPECT_EQ(Get(*dst, x, 0), 0xA0FFC801u + x) << Name(v);
  }
}

TEST(AlphaBlend, Alpha1In565MovesTwoOf256) {
  // floor((2 * s + 254 * d) / 256): black over white gives 30, 62, 30.
  for (Variant v : kVariants) {
    VariantScope scope(v);
    auto dst = MakeSurface(565, 5, 1), src = MakeSurface(565, 5, 1);
    for (int x = 0; x < 5; ++x) {
      Set(*dst, x, 0, 0xFFFF);
      Alpha(*src, x, 0) = 1;
    }
    dst->InnerAlphaBlt(0, 0, 5, 1, src.get(), 0, 0);
    // Packed, this is 30 << 11 | 62 << 5 | 30 = 0xF7DE. Green comes from 254 * 63 / 256 = 62.5,
    // rounded down; red and blue from 254 * 31 / 256 = 30.8.
    for (int x = 0; x < 5; ++x) EXPECT_EQ(Get(*dst, x, 0), 0xF7DEu) << Name(v);
  }
}

// Fading white into white shows the rounding loss alone, since an exact mix would stay white. 555
// loses a step only in the plain variant (0x7BDE is 30 in each channel instead of 31), 888 and
// 8888 only in SIMD, 565 and format 0 in neither.
TEST(AlphaBlend, CrossFadeOfTwoWhitePictures) {
  struct Case {
    int format;
    uint32_t plain, simd;
  } cases[] = {
      {555, 0x7BDE, 0x7FFF},      {565, 0xFFFF, 0xFFFF},   {888, 0xFFFFFF, 0xFEFEFE},
      {8888, 0xFFFFFF, 0xFEFEFE}, {0, 0xFFFFFF, 0xFFFFFF},
  };
  for (const Case& c : cases) {
    for (Variant v : kVariants) {
      SCOPED_TRACE(Label(c.format, v));
      VariantScope scope(v);
      auto dst = MakeSurface(c.format, 7, 2), a = MakeSurface(c.format, 7, 2), b = MakeSurface(c.format, 7, 2);
      a->Fill(255, 255, 255);
      b->Fill(255, 255, 255);
      // The loss must be the same at both ends of the range and in the middle. Levels 0 and 255
      // are left out because they do not mix at all; the next test covers them.
      for (int level : {1, 128, 254}) {
        pixel::SurfaceRect r = dst->CrossFadeBlt(a.get(), 0, 0, 7, 2, b.get(), 0, 0, level);
        EXPECT_EQ(r, (pixel::SurfaceRect{0, 0, 7, 2}));
        for (int x = 0; x < 7; ++x) EXPECT_EQ(Get(*dst, x, 1), IsSimd(v) ? c.simd : c.plain) << level;
      }
    }
  }
}

// Level 0 does not copy the first picture: it returns an empty rectangle and leaves pixels and
// dirty rectangle alone. Level 255 must equal the second picture exactly, without the rounding
// loss that 254 shows on white.
TEST(AlphaBlend, CrossFadeLevelsZeroAnd255) {
  for (int format : kFormats) {
    for (Variant v : kVariants) {
      SCOPED_TRACE(Label(format, v));
      VariantScope scope(v);
      std::mt19937 rng(format);
      auto dst = MakeSurface(format, 6, 3), a = MakeSurface(format, 6, 3), b = MakeSurface(format, 6, 3);
      FillRandom(*dst, rng);
      FillRandom(*a, rng);
      FillRandom(*b, rng);
      auto before = Pixels(*dst);
      EXPECT_TRUE(dst->CrossFadeBlt(a.get(), 0, 0, 6, 3, b.get(), 0, 0, 0).IsEmpty());
      EXPECT_EQ(Pixels(*dst), before);
      // This has to be asked before the fade at 255, which marks the whole surface dirty.
      EXPECT_FALSE(dst->HasDirtyRect());
      EXPECT_EQ(dst->CrossFadeBlt(a.get(), 0, 0, 6, 3, b.get(), 0, 0, 255), (pixel::SurfaceRect{0, 0, 6, 3}));
      EXPECT_EQ(Pixels(*dst), Pixels(*b));
      EXPECT_EQ(dst->GetDirtyRect(), (pixel::SurfaceRect{0, 0, 6, 3}));
    }
  }
}

TEST(AlphaBlend, BitBltAlphaOpacityEdges) {
  for (int format : kNonDibFormats) {
    for (Variant v : kVariants) {
      SCOPED_TRACE(Label(format, v));
      VariantScope scope(v);
      std::mt19937 rng(format + 7);
      auto dst = MakeSurface(format, 9, 3), src = MakeSurface(format, 9, 3);
      FillRandom(*dst, rng);
      FillRandom(*src, rng);
      auto before = Pixels(*dst);
      // Opacity 0 still reports success, 0, although no pixel changes. The destination therefore
      // keeps its random start for the comparison below.
      EXPECT_EQ(dst->BitBltAlpha(0, 0, 9, 3, src.get(), 0, 0, 0), 0);
      EXPECT_EQ(Pixels(*dst), before);
      if (format == 555 || format == 565) {
        // At opacity 255 the effective weight is a+ itself.
        auto same = MakeSurface(format, 9, 3);
        // The copy has to be taken before dst is blended, so that both blits start from the same
        // pixels and differ only in the call used.
        same->BitBlt(0, 0, 9, 3, dst.get(), 0, 0, 0);
        dst->BitBltAlpha(0, 0, 9, 3, src.get(), 0, 0, 255);
        same->InnerAlphaBlt(0, 0, 9, 3, src.get(), 0, 0);
        EXPECT_EQ(Pixels(*dst), Pixels(*same));
      }
      // A surface cannot be its own source here: the call answers 4, a code of its own, whereas a
      // plain BitBlt onto itself is allowed and scrolls.
      EXPECT_EQ(dst->BitBltAlpha(0, 0, 9, 3, dst.get(), 0, 0, 128), 4);
    }
  }
}

// ---- Every pixel against the formulas ----

TEST(AlphaBlend, InnerAlphaBltMatchesTheFormulas) {
  for (int format : kFormats) {
    for (Variant v : kVariants) {
      CheckBlit(
          format, v,
          [](CDirectDrawSurface& d, CDirectDrawSurface& s, const Geometry& g) {
            return d.InnerAlphaBlt(g.dx, g.dy, g.w, g.h, &s, g.sx, g.sy);
          },
          [v](int f, const Row& d, const Row& s, const std::vector<uint8_t>& a) {
            // The reference works on one row at a time from the old destination, the source and
            // the weights. It knows the variant only through IsSimd(v), so variants on the same
            // side of that test must agree to the bit.
            return RefAlpha(f, IsSimd(v), d, s, a);
          });
    }
  }
}

TEST(AlphaBlend, BitBltMode2IsTheAlphaBlit) {
  for (int format : kFormats) {
    // Mode 2 shares its reference with InnerAlphaBlt above, so a change to the rounding of one
    // entry point without the other fails here.
    for (Variant v : {Variant::kPlain, Variant::kSse2}) {
      CheckBlit(
          format, v,
          [](CDirectDrawSurface& d, CDirectDrawSurface& s, const Geometry& g) {
            return d.BitBlt(g.dx, g.dy, g.w, g.h, &s, g.sx, g.sy, 2);
          },
          [v](int f, const Row& d, const Row& s, const std::vector<uint8_t>& a) {
            return RefAlpha(f, IsSimd(v), d, s, a);
          });
    }
  }
}

TEST(AlphaBlend, BitBltAlphaMatchesTheFormulas) {
  for (int format : kNonDibFormats) {
    for (Variant v : kVariants) {
      // Opacity 0 has its own test above, because it leaves the destination as it is; these values
      // all go through the formula.
      for (int opacity : {1, 77, 200, 255}) {
        SCOPED_TRACE(opacity);
        CheckBlit(
            format, v,
            [opacity](CDirectDrawSurface& d, CDirectDrawSurface& s, const Geometry& g) {
              return d.BitBltAlpha(g.dx, g.dy, g.w, g.h, &s, g.sx, g.sy, opacity);
            },
            [v, opacity](int f, const Row& d, const Row& s, const std::vector<uint8_t>& a) {
              return RefAlphaOpacity(f, IsSimd(v), d, s, a, opacity);
            });
      }
    }
  }
}

TEST(AlphaBlend, TransparentMarginsAnywhereInARowChangeNothingOfTheFormulas) {
  // The blits leave out the transparent sides of each row: rows with margins of any width (odd ones
  // move the groups of the SIMD mixes), and rows with nothing at all.
  int trial = 0;
  // The lambda holds trial by reference, so the loop below changes the margins without building a
  // new shape. That is why trial is declared outside the loop and must outlive every CheckBlit
  // call that uses margins.
  const AlphaShape margins = [&trial](CDirectDrawSurface& src, std::mt19937& rng) {
    // Skipping 13 more numbers per trial gives each trial its own margins even when the generator
    // arrives in the same state.
    rng.discard(unsigned(trial) * 13);
    for (int y = 0; y < src.GetHeight(); ++y) {
      // Each side is 0 to 7 pixels wide and about one row in five is wholly transparent. The three
      // draws happen in the order written, which keeps the shapes reproducible.
      const int left = int(rng() % 8), right = int(rng() % 8), empty = rng() % 5 == 0;
      for (int x = 0; x < src.GetWidth(); ++x)
        if (empty || x < left || x >= src.GetWidth() - right) Alpha(src, x, y) = 0;
    }
  };
  for (int format : kFormats) {
    for (Variant v : kVariants) {
      for (trial = 0; trial < 4; ++trial) {
        CheckBlit(
            format, v,
            [](CDirectDrawSurface& d, CDirectDrawSurface& s, const Geometry& g) {
              return d.InnerAlphaBlt(g.dx, g.dy, g.w, g.h, &s, g.sx, g.sy);
            },
            [v](int f, const Row& d, const Row& s, const std::vector<uint8_t>& a) {
              return RefAlpha(f, IsSimd(v), d, s, a);
            },
            margins);
        // BitBltAlpha does not draw format 0; the log test at the end expects it to return 1
        // there.
        if (format == 0) continue;
        CheckBlit(
            format, v,
            [](CDirectDrawSurface& d, CDirectDrawSurface& s, const Geometry& g) {
              return d.BitBltAlpha(g.dx, g.dy, g.w, g.h, &s, g.sx, g.sy, 200);
            },
            [v](int f, const Row& d, const Row& s, const std::vector<uint8_t>& a) {
              return RefAlphaOpacity(f, IsSimd(v), d, s, a, 200);
            },
            margins);
      }
    }
  }
}

TEST(AlphaBlend, The555SimdMixClearsTheUnusedBitEvenAtWeight0) {
  // So its rows are blended whole, transparent sides and all, while the plain variant leaves them.
  for (Variant v : kVariants) {
    VariantScope scope(v);
    auto dst = MakeSurface(555, 12, 1), src = MakeSurface(555, 12, 1);
    // The value is 0x9234. Its top bit belongs to no 555 channel, so it shows whether a pixel was
    // written back even though its colour did not change.
    for (int x = 0; x < 12; ++x) Set(*dst, x, 0, 0x8000 | 0x1234);
    Alpha(*src, 6, 0) = 255;
    EXPECT_EQ(dst->InnerAlphaBlt(0, 0, 12, 1, src.get(), 0, 0), 0);
    // Column 0 has weight 0: SIMD writes it back as 0x1234, plain leaves 0x9234. Narrowing the
    // SIMD rows to their visible part would keep the bit and fail here.
    EXPECT_EQ(Get(*dst, 0, 0), IsSimd(v) ? 0x1234u : 0x9234u) << Name(v);
    EXPECT_EQ(Get(*dst, 6, 0), 0u) << Name(v);
  }
}

TEST(AlphaBlend, CrossFadeMatchesTheFormulas) {
  for (int format : kFormats) {
    for (Variant v : kVariants) {
      for (int level : {1, 64, 128, 254}) {
        SCOPED_TRACE(level);
        // The first picture is the destination's own copy, so the reference row d is A.
        CheckBlit(
            format, v,
            [level](CDirectDrawSurface& d, CDirectDrawSurface& s, const Geometry& g) {
              // The copy has to be made before the fade overwrites d, and it must be as large as d
              // so that g.dx and g.dy mean the same place in both pictures.
              auto first = MakeSurface(d.GetPixelFormat(), d.GetWidth(), d.GetHeight());
              first->BitBlt(0, 0, d.GetWidth(), d.GetHeight(), &d, 0, 0, 0);
              // Clearing first makes the dirty rectangle describe this fade alone, so it can be
              // compared with the returned one.
              d.ClearDirtyRect();
              pixel::SurfaceRect r = d.CrossFadeBlt(first.get(), g.dx, g.dy, g.w, g.h, &s, g.sx, g.sy, level);
              EXPECT_EQ(r, d.GetDirtyRect());
              // CrossFadeBlt returns a rectangle and not a status, so the lambda supplies the 0
              // that stands for success in the other blits.
              return 0;
            },
            [v, level](int f, const Row& d, const Row& s, const std::vector<uint8_t>&) {
              return RefCrossFade(f, IsSimd(v), d, s, level);
            });
      }
    }
  }
}

TEST(AlphaBlend, MaskBlendMatchesTheFormulas) {
  for (int format : kFormats) {
    for (Variant v : kVariants) {
      SCOPED_TRACE(Label(format, v));
      VariantScope scope(v);
      std::mt19937 rng(uint32_t(format + 3));
      const int w = 21, h = 3;
      auto dst = MakeSurface(format, w, h), a = MakeSurface(format, w, h), b = MakeSurface(format, w, h);
      // The old destination is filled with noise although it is no input of the blend: a pixel the
      // blend missed would keep a value the reference does not expect.
      FillRandom(*dst, rng);
      FillRandom(*a, rng);
      FillRandom(*b, rng);
      std::vector<uint8_t> mask;
      for (int y = 0; y < h; ++y) {
        auto row = RandomWeights(rng, w);
        // The mask is one byte per pixel, row after row without padding, so row y starts at y * w:
        // 21 for the second row, 42 for the third.
        mask.insert(mask.end(), row.begin(), row.end());
      }
      EXPECT_EQ(dst->MaskBlend(a.get(), b.get(), mask.data()), 0);
      EXPECT_EQ(dst->GetDirtyRect(), (pixel::SurfaceRect{0, 0, w, h}));
      for (int y = 0; y < h; ++y) {
        Row ra, rb, out;
        for (int x = 0; x < w; ++x) {
          ra.push_back(Get(*a, x, y));
          rb.push_back(Get(*b, x, y));
          out.push_back(Get(*dst, x, y));
        }
        std::vector<uint8_t> m(mask.begin() + y * w, mask.begin() + (y + 1) * w);
        EXPECT_EQ(out, RefMask(format, IsSimd(v), ra, rb, m)) << "row " << y;
      }
      // Blending in place (destination = first) gives the same.
      auto copy = MakeSurface(format, w, h);
      copy->BitBlt(0, 0, w, h, a.get(), 0, 0, 0);
      // Each pixel of the first picture must be read before its result is stored, and nothing
      // already written may be read again, or the two surfaces would differ.
      copy->MaskBlend(copy.get(), b.get(), mask.data());
      EXPECT_EQ(Pixels(*copy), Pixels(*dst));
    }
  }
}

TEST(AlphaBlend, MaskBlendRefusesOtherSizes) {
  auto dst = MakeSurface(8888, 4, 4), a = MakeSurface(8888, 4, 4), b = MakeSurface(8888, 5, 4);
  // A raw mask carries no size of its own. Twenty bytes cover even the 5 by 4 picture, so the
  // refusal below is about the surfaces and not the mask.
  std::vector<uint8_t> mask(20, 128);
  EXPECT_EQ(dst->MaskBlend(a.get(), b.get(), mask.data()), 1);
  CAlphaPlane small;
  small.Create(3, 4);
  // An alpha plane does know its size, so 3 by 4 against 4 by 4 is refused with the same code 1 as
  // a surface of another size, and so is a null mask. A surface without pixels gets 3.
  EXPECT_EQ(dst->MaskBlend(a.get(), a.get(), small), 1);
  EXPECT_EQ(dst->MaskBlend(a.get(), a.get(), nullptr), 1);
  CDirectDrawSurface empty;
  EXPECT_EQ(dst->MaskBlend(a.get(), &empty, mask.data()), 3);
}

// ---- An opaque picture is copied ----

TEST(AlphaBlend, AnOpaquePictureIsCopiedToTheBytesOfTheBlendAt255) {
  // The same pixels twice: once with a plane all 255 (the copy), once with one more column of 254 that
  // the blit leaves out (the blend, every weight 255). Pixels take every bit, 555's unused top one too.
  std::mt19937 rng(1255);
  for (int format : kFormats) {
    for (Variant v : kVariants) {
      VariantScope scope(v);
      for (int trial = 0; trial < 12; ++trial) {
        SCOPED_TRACE(Label(format, v) + " trial " + std::to_string(trial));
        // Widths run from 1 to 70, so the copy meets short rows as well as long ones that do not
        // end on a group.
        const int w = 1 + int(rng() % 70), h = 1 + int(rng() % 5);
        auto opaque = MakeSurface(format, w, h), blended = MakeSurface(format, w + 1, h);
        for (int y = 0; y < h; ++y) {
          for (int x = 0; x < w; ++x) {
            const uint32_t p = format == 555 ? rng() & 0xFFFF : RandomPixel(format, rng);
            Set(*opaque, x, y, p);
            Set(*blended, x, y, p);
          }
        }
        opaque->GetAlphaPlane().Fill(255);
        blended->GetAlphaPlane().Fill(255);
        // The extra column x = w has 254 and lies outside the w columns blitted. It only stops the
        // plane from counting as opaque; no drawn pixel has a weight other than 255.
        blended->GetAlphaPlane().FillRect(w, 0, 1, h, 254);
        // Without these two checks both blits could take the same path and the comparison would
        // prove nothing.
        ASSERT_TRUE(opaque->GetAlphaPlane().IsOpaque());
        ASSERT_FALSE(blended->GetAlphaPlane().IsOpaque());
        // Anywhere on the frame, clipped at its edges too.
        const int dx = int(rng() % 90) - 10, dy = int(rng() % 8) - 2, mode = int(rng() % 2);
        auto copyFrame = MakeSurface(format, 80, 8), blendFrame = MakeSurface(format, 80, 8);
        FillRandom(*copyFrame, rng, false);
        // Both frames must start from identical pixels, because the clipped parts outside the blit
        // are compared as well.
        ASSERT_EQ(blendFrame->BitBlt(0, 0, 80, 8, copyFrame.get(), 0, 0, 0), 0);
        auto blit = [&](CDirectDrawSurface& frame, CDirectDrawSurface& src) {
          return mode ? frame.BitBlt(dx, dy, w, h, &src, 0, 0, 2) : frame.InnerAlphaBlt(dx, dy, w, h, &src, 0, 0);
        };
        // The return codes must agree too: with dx = -10 and w = 5, for example, the picture lies
        // wholly left of the frame.
        EXPECT_EQ(blit(*copyFrame, *opaque), blit(*blendFrame, *blended));
        EXPECT_EQ(Pixels(*copyFrame), Pixels(*blendFrame));
      }
    }
  }
}

// ---- Formats the alpha blits cannot draw ----

TEST(AlphaBlend, UnknownFormatsAreLoggedPerVariant) {
  // The text belongs to the code path and not just to the call: BitBltAlpha is expected to log its
  // own name in the plain variant and InnerAlphaBlt's in the SIMD one. Format 0 is listed only for
  // BitBltAlpha, since InnerAlphaBlt draws it.
  struct Case {
    Variant variant;
    bool bitBltAlpha;
    int format;
    const char8_t* text;
  } cases[] = {
      {Variant::kSse2, false, 1234, u8"CDirectDrawSurface::InnerAlphaBlt(MMX on)で謎のピクセルフォーマットが…"},
      {Variant::kPlain, false, 1234, u8"CDirectDrawSurface::InnerAlphaBlt(MMX off)で謎のピクセルフォーマットが…"},
      {Variant::kSse2, true, 0, u8"CDirectDrawSurface::InnerAlphaBlt(MMX on)で謎のピクセルフォーマットが…"},
      {Variant::kPlain, true, 0, u8"CDirectDrawSurface::BitBltAlpha(MMX off)で謎のピクセルフォーマットが…"},
      {Variant::kPlain, true, 1234, u8"CDirectDrawSurface::BitBltAlpha(MMX off)で謎のピクセルフォーマットが…"},
  };
  for (const Case& c : cases) {
    VariantScope scope(c.variant);
    auto dst = MakeSurface(c.format, 4, 4), src = MakeSurface(c.format, 4, 4);
    src->GetAlphaPlane().Fill(255);
    // Several rows expect the same text, the last two for instance. The marker replaces the
    // previous message, so a blit that logs nothing cannot pass on the one before.
    DebugLog().Write("-");
    int result = c.bitBltAlpha ? dst->BitBltAlpha(0, 0, 4, 4, src.get(), 0, 0, 255)
                               : dst->InnerAlphaBlt(0, 0, 4, 4, src.get(), 0, 0);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(DebugLog().GetLastMessage(), sjis(std::u8string_view(c.text)));
  }
}

}  // namespace
