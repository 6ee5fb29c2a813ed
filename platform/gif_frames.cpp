/*
 * Builds each picture of an animation by drawing a frame onto a persistent screen, copying the
 * result and then applying the frame's disposal. Since the screen carries over between calls,
 * frames must be added in playing order, starting from the first.
 */
#include "platform/gif_frames.h"

#include <algorithm>
#include <climits>
#include <cstddef>

namespace platform {

TGifComposer::TGifComposer(int Width, int Height)
    : FWidth(std::max(Width, 0)), FHeight(std::max(Height, 0)),
      FScreen(static_cast<std::size_t>(FWidth) * FHeight, 0) {}

// Copies the frame's opaque pixels onto the screen, or clears its area without Pixels.
void TGifComposer::Fill(const TGifFrameInfo& Frame, const TGifPixels* Pixels) {
    // The frame is clipped to the screen in 64-bit arithmetic, so Left + Width cannot overflow an
    // int.
    const long long X0 = std::max<long long>(Frame.Left, 0);
    const long long Y0 = std::max<long long>(Frame.Top, 0);
    const long long X1 =
        std::min<long long>(static_cast<long long>(Frame.Left) + Frame.Width, FWidth);
    const long long Y1 =
        std::min<long long>(static_cast<long long>(Frame.Top) + Frame.Height, FHeight);
    for (long long Y = Y0; Y < Y1; ++Y)
        for (long long X = X0; X < X1; ++X) {
            std::uint32_t& Target = FScreen[static_cast<std::size_t>(Y * FWidth + X)];
            if (!Pixels) {
                Target = 0;
                continue;
            }
            // Counts from the unclipped frame corner: with Left -2, screen column 0 reads frame
            // column 2. Pixels missing from a short buffer are skipped.
            const std::size_t From =
                static_cast<std::size_t>((Y - Frame.Top) * Frame.Width + (X - Frame.Left));
            if (From < Pixels->size() && ((*Pixels)[From] >> 24) != 0)
                Target = (*Pixels)[From];
        }
}

TGifPixels TGifComposer::Add(const TGifFrameInfo& Frame, const TGifPixels& Pixels) {
    const TGifPixels Before = Frame.Disposal == TGifDisposal::Previous ? FScreen : TGifPixels{};
    Fill(Frame, &Pixels);
    // Copied before the disposal, which affects only what later frames are drawn on.
    TGifPixels Shown = FScreen;
    if (Frame.Disposal == TGifDisposal::Background)
        Fill(Frame, nullptr);
    else if (Frame.Disposal == TGifDisposal::Previous)
        FScreen = Before;
    return Shown;
}

int GifFrameDelayMs(int DelayCentiseconds, int SpeedPercent) {
    if (SpeedPercent <= 0)
        return 0;
    const long long Centiseconds = DelayCentiseconds < 2 ? 10 : DelayCentiseconds;
    // 5 centiseconds at 200 percent give 5 * 1000 / 200 = 25 ms. The lower clamp keeps very high
    // speeds from yielding 0, which means standing still.
    const long long Ms = Centiseconds * 10 * 100 / SpeedPercent;
    return static_cast<int>(std::clamp<long long>(Ms, 1, INT_MAX));
}

} // namespace platform
