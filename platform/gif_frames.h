#pragma once
// The frame arithmetic of animated GIF pictures, free of any operating system: frames laid
// onto the logical screen with their disposal, and how long each one stays.

#include <cstdint>
#include <vector>

namespace platform {

enum class TGifDisposal { Unspecified, None, Background, Previous };

struct TGifFrameInfo {
    int Left = 0, Top = 0, Width = 0, Height = 0;
    int DelayCentiseconds = 0;
    TGifDisposal Disposal = TGifDisposal::Unspecified;
};

// Premultiplied 32-bit BGRA pixels, rows top first; 0 is fully clear.
using TGifPixels = std::vector<std::uint32_t>;

// Lays the frames of one picture onto a logical screen that starts fully clear. A frame
// draws its opaque pixels (the parts outside the screen are dropped); afterwards its
// disposal clears its area (Background) or brings back the screen from before it (Previous).
class TGifComposer {
public:
    TGifComposer(int Width, int Height);
    // The whole screen as it shows while Frame is on; Pixels holds Frame.Width * Frame.Height.
    TGifPixels Add(const TGifFrameInfo& Frame, const TGifPixels& Pixels);

private:
    void Fill(const TGifFrameInfo& Frame, const TGifPixels* Pixels);
    int FWidth, FHeight;
    TGifPixels FScreen;
};

// How many milliseconds a frame stays at SpeedPercent of its normal speed. Delays under
// 2 centiseconds count as 10, as browsers show them. 0 or less percent: 0, the animation
// stands still on its frame.
int GifFrameDelayMs(int DelayCentiseconds, int SpeedPercent);

} // namespace platform
