/*
 * Feeds frames to a composer and compares the whole screen returned after each one, then checks
 * how a frame delay turns into milliseconds. The composer carries its screen from one Add to the
 * next, so the expectations within a test depend on their order.
 */
#include "platform/gif_frames.h"

#include <gtest/gtest.h>

#include <climits>

using namespace platform;

namespace {

constexpr std::uint32_t R = 0xFFFF0000, G = 0xFF00FF00, B = 0xFF0000FF, _ = 0;

TGifFrameInfo Frame(int Left, int Top, int Width, int Height, TGifDisposal Disposal) {
    return {Left, Top, Width, Height, 10, Disposal};
}

} // namespace

TEST(GifFrames, DisposalDecidesWhatTheNextFrameDrawsOver) {
    TGifComposer Screen(3, 2);
    EXPECT_EQ(Screen.Add(Frame(0, 0, 3, 2, TGifDisposal::None), {R, R, R, G, _, G}),
              (TGifPixels{R, R, R, G, _, G}))
        << "clear pixels of the first frame stay clear";
    // Drawn over the first frame, then its area is cleared.
    EXPECT_EQ(Screen.Add(Frame(1, 0, 2, 1, TGifDisposal::Background), {B, _}),
              (TGifPixels{R, B, R, G, _, G}));
    // Drawn over the cleared area, then the screen from before it comes back.
    EXPECT_EQ(Screen.Add(Frame(0, 0, 2, 2, TGifDisposal::Previous), {B, B, B, B}),
              (TGifPixels{B, B, _, B, B, G}));
    // Shows what the third frame's disposal left: the restore gives back {R, _, _, G, _, G}, still
    // with the second frame's area cleared, and only the last pixel then becomes B.
    EXPECT_EQ(Screen.Add(Frame(2, 1, 1, 1, TGifDisposal::Unspecified), {B}),
              (TGifPixels{R, _, _, G, _, B}));
}

TEST(GifFrames, FramesReachingOutsideTheScreenOrShortOfPixelsAreCut) {
    TGifComposer Screen(2, 2);
    // Column -1 falls off the left and the second row off the bottom, so only G and B of the first
    // row land, at y = 1.
    EXPECT_EQ(Screen.Add(Frame(-1, 1, 3, 2, TGifDisposal::None), {R, G, B, R, G, B}),
              (TGifPixels{_, _, G, B}));
    EXPECT_EQ(Screen.Add(Frame(0, 0, 2, 2, TGifDisposal::None), {R}), (TGifPixels{R, _, G, B}))
        << "a frame with too few pixels draws those it has";
    EXPECT_EQ(Screen.Add(Frame(INT_MAX, INT_MAX, INT_MAX, INT_MAX, TGifDisposal::Background), {}),
              (TGifPixels{R, _, G, B}));
    TGifComposer Empty(0, -3);
    EXPECT_TRUE(Empty.Add(Frame(0, 0, 1, 1, TGifDisposal::None), {R}).empty());
}

TEST(GifFrames, DelaysFollowTheSpeedAndStandAtNoSpeed) {
    const struct {
        int Centiseconds, Speed, Ms;
    } Cases[] = {
        {10, 100, 100},       {10, 200, 50}, {10, 50, 200}, {0, 100, 100},
        {1, 100, 100},        {2, 100, 20},  {5, 1000, 5},  {1, 100000, 1},
        {65535, 1, 65535000}, {10, 0, 0},    {10, -40, 0},  {10, INT_MIN, 0},
    };
    // Delays of 0 and 1 cs count as 100 ms before the speed applies; 1 cs at 100000 % would then
    // be 0.1 ms and is raised to 1.
    for (const auto& C : Cases)
        EXPECT_EQ(GifFrameDelayMs(C.Centiseconds, C.Speed), C.Ms)
            << C.Centiseconds << " cs at " << C.Speed << " %";
}
