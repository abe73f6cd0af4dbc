// Row kernels of the SIMD variants' arithmetic for the byte formats, each as SSE2 code and as its
// portable scalar form; both give exactly the same bytes.
#pragma once

#include <cstdint>

namespace pixel::kernels {

// The grouped mix of the 24/32-bit alpha and mask blends. Bytes are taken in groups of 8 from the
// start of the row, each byte weighted by its pixel's weight w: a group whose 8 weights are all 0 is
// `a`, all 255 is `b`, otherwise every byte is floor((a * (255 - w) + b * w) / 256); the bytes left
// after the last whole group get the table blend R[a][w] + P[b][w]. With `inPlace` (out == a) groups
// of weight 0 are not written at all.
//
// 8888 rows: one weight per pixel (`pixels` of them).
void GroupMix8888(uint8_t* out, const uint8_t* a, const uint8_t* b, const uint8_t* weights, int pixels, bool inPlace,
                  bool sse2);
// Any byte row with one weight per byte (888 rows after ExpandWeights).
void GroupMixBytes(uint8_t* out, const uint8_t* a, const uint8_t* b, const uint8_t* byteWeights, int bytes,
                   bool inPlace, bool sse2);
// Spreads one weight per pixel to one per byte.
void ExpandWeights(const uint8_t* weights, int pixels, int bytesPerPixel, uint8_t* out);

// The effective weights of an alpha blit with opacity: min(255, floor(b+ * a+ / 256)) per pixel,
// b+ the expanded opacity (0..256) and a+ the expanded alpha.
void OpacityWeights(const uint8_t* alpha, int n, uint32_t opacityPlus, uint8_t* out, bool sse2);

// The 16-bit blend of the SIMD variants: every field of out[i] = floor((a * (256 - w[i]) + b * w[i]) / 256),
// w[i] in 0..256; the fields are blue 5 bits at 0, green `greenBits` at 5 and red 5 at `redShift`.
void MixFields16(uint8_t* out, const uint8_t* a, const uint8_t* b, const uint16_t* weights, int pixels, int redShift,
                 int greenBits, bool sse2);

// The cross-fade of the SIMD variant: floor((a * (255 - level) + b * level) / 256) for every byte.
void FadeBytes(uint8_t* out, const uint8_t* a, const uint8_t* b, int bytes, int level, bool sse2);

// The bilinear sample of 8888 pixels through the product table, in two passes done with arithmetic
// that equals the table exactly (floor(x * y / 255)). Across: out[k] = P[a][255 - fx[k]] + P[b][fx[k]]
// per byte, a the pixel xs[k] of `row` and b its right neighbour xs[k] + 1 (the caller keeps both
// inside the row); `weights` holds 8 values per column made by PrepareAcross. Down:
// out = P[top][255 - fy] + P[bottom][fy] per byte.
void PrepareAcross(const uint8_t* fx, int count, int16_t* weights);
void BilinearAcross8888(uint8_t* out, const uint8_t* row, const int* xs, const uint8_t* fx, const int16_t* weights,
                        int count, bool sse2);
void BilinearDown(uint8_t* out, const uint8_t* top, const uint8_t* bottom, int fy, int bytes, bool sse2);
// The same across pass on a plane of single bytes (alpha): out[k] = P[a][255 - fx[k]] + P[b][fx[k]]
// with a = row[xs[k]] and b = row[xs[k] + 1] (the caller keeps both inside the row); a is also
// stored in first[k].
void BilinearAcrossBytes(uint8_t* out, uint8_t* first, const uint8_t* row, const int* xs, const uint8_t* fx, int count,
                         bool sse2);

// Kernels of the alpha scalers on 8888 rows (one arithmetic in both variants, so sse2 only picks the
// form). The table blend: every byte of d becomes P[s][w] + R[d][w] with its pixel's weight w, so
// weight 0 leaves d and 255 gives s.
void TableBlend8888(uint8_t* d, const uint8_t* s, const uint8_t* weights, int pixels, bool sse2);
// The screen of a weighted colour: d + floor(P[s][w] * (255 - d) / 256) per byte.
void ScreenWeighted8888(uint8_t* d, const uint8_t* s, const uint8_t* weights, int pixels, bool sse2);
// out[i] = keep[i] != 0 ? w[i] : 0 (out may be w).
void KeepWeights(uint8_t* out, const uint8_t* w, const uint8_t* keep, int n, bool sse2);
// The colour fade of the byte formats: every byte becomes P[c][f] + R[d][f], c the byte of `colour` at
// its place in the pattern of `period` (3 or 4) bytes that starts the row.
void ColorFadeBytes(uint8_t* d, int bytes, const uint8_t* colour, int period, uint32_t f, bool sse2);
// d[i] = min(255, d[i] + w[i]).
void AddSaturated(uint8_t* d, const uint8_t* w, int n, bool sse2);

}  // namespace pixel::kernels
