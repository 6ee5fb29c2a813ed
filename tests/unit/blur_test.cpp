#include "toolkit/drawing/graphics_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

using namespace quill;

TEST(BlurKernel, NormalisedSymmetricAndTrimmed) {
    for (double Radius : {0.5, 2.0, 10.0, 40.0}) {
        const auto K = GaussianKernel(Radius);
        ASSERT_EQ(K.size() % 2, 1u);
        EXPECT_LE(K.size(), 101u);
        EXPECT_NEAR(std::accumulate(K.begin(), K.end(), 0.0), 1.0, 1e-5);
        // The walk stops before the middle weight, so K[I + 1] reaches the peak at most. A
        // one-element kernel skips the loop.
        for (std::size_t I = 0; I < K.size() / 2; ++I) {
            EXPECT_DOUBLE_EQ(K[I], K[K.size() - 1 - I]);
            EXPECT_LT(K[I], K[I + 1]);
        }
    }
    EXPECT_LT(GaussianKernel(2).size(), GaussianKernel(10).size());
    EXPECT_EQ(GaussianKernel(0).size(), 1u) << "no radius, no blur";
}

TEST(BlurPixels, SpreadsAPointAndKeepsFlatAreas) {
    // A row holds 21 * 3 = 63 bytes of pixels, so byte 63 is the single padding byte of the
    // 64-byte stride.
    constexpr int W = 21, H = 9, Stride = 64;
    std::vector<std::uint8_t> Pixels(Stride * H, 0);
    for (int Y = 0; Y < H; ++Y)
        for (int X = 0; X < W; ++X)
            Pixels[Y * Stride + X * 3 + 1] = 200; // green everywhere
    Pixels[4 * Stride + 10 * 3] = 255;            // one red dot in the middle
    Pixels[0 * Stride + 63] = 77;                 // row padding must stay untouched
    GaussianBlurPixels(Pixels.data(), W, H, Stride, 1.5);

    EXPECT_EQ(Pixels[63], 77);
    for (int Y = 0; Y < H; ++Y)
        for (int X = 0; X < W; ++X)
            EXPECT_NEAR(Pixels[Y * Stride + X * 3 + 1], 200, 1) << X << "," << Y;
    const int Centre = Pixels[4 * Stride + 10 * 3];
    const int Near = Pixels[4 * Stride + 11 * 3];
    const int Far = Pixels[4 * Stride + 16 * 3];
    EXPECT_GT(Centre, Near);
    EXPECT_GT(Near, Far);
    EXPECT_LT(Centre, 255);
    EXPECT_GT(Pixels[3 * Stride + 10 * 3], 0) << "the vertical pass runs too";
    EXPECT_EQ(Pixels[4 * Stride + 10 * 3 + 2], 0) << "channels stay apart";
}

TEST(Downsample, AveragesBlocksPerChannel) {
    // 2x1 target from 4x2 source: left block half covered by opaque red, right block empty.
    const std::uint32_t Red = 0xFFFF0000;
    const std::uint32_t Source[8] = {Red, 0, 0, 0, Red, 0, 0, 0};
    // Non-zero start values show that the empty right block is really written as 0.
    std::uint32_t Dest[2] = {1, 1};
    DownsamplePixels(Source, 2, 1, 2, Dest);
    // Two of the four pixels are opaque: 2 * 255 / 4 = 127.5, which rounds up to 0x80 in alpha and
    // red alike.
    EXPECT_EQ(Dest[0], 0x80800000u);
    EXPECT_EQ(Dest[1], 0u);
    const std::uint32_t Full[4] = {0x40102030, 0x40102030, 0x40102030, 0x40102030};
    DownsamplePixels(Full, 1, 1, 2, Dest);
    EXPECT_EQ(Dest[0], 0x40102030u) << "uniform blocks stay as they are";
}

TEST(BlendPixels, PremultipliedSourceOverRoundsEachChannelToNearest) {
    // Every alpha against every destination value, with source channels at, below and at
    // zero of their alpha.
    for (std::uint32_t A = 0; A < 256; ++A)
        for (std::uint32_t D = 0; D < 256; ++D) {
            const std::uint32_t Source = A << 24 | A << 16 | (A / 2) << 8;
            const std::uint32_t Dest = 0x01010101u * D;
            std::uint32_t Out = Dest;
            BlendPremultipliedRow(&Source, &Out, 1);
            // Kept is at most 255 - A, so no sum below carries into the next channel. With A = 128
            // and D = 200 it is round(99.6) = 100, giving alpha and red 228, green 164 and blue
            // 100.
            const std::uint32_t Kept =
                static_cast<std::uint32_t>(std::lround(D * (255 - A) / 255.0));
            const std::uint32_t Expected =
                (A + Kept) << 24 | (A + Kept) << 16 | (A / 2 + Kept) << 8 | Kept;
            ASSERT_EQ(Out, Expected) << "alpha " << A << ", dest " << D;
        }
}
