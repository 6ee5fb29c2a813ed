// GIF frame layout with arbitrary screen sizes, frame places, sizes, disposals and pixel
// counts, and frame delays at any speed: no undefined behaviour, every picture the size of
// the screen, and no negative delay.
#include "fuzz/fuzz_input.h"
#include "platform/gif_frames.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    TFuzzInput In(Data, Size);
    const int Width = In.Take<std::uint8_t>();
    const int Height = In.Take<std::uint8_t>();
    platform::TGifComposer Screen(Width, Height);
    for (int Frame = 0; Frame < 4; ++Frame) {
        platform::TGifFrameInfo Info;
        Info.Left = In.Take<int>();
        Info.Top = In.Take<int>();
        Info.Width = In.Take<int>();
        Info.Height = In.Take<int>();
        Info.Disposal = static_cast<platform::TGifDisposal>(In.Take<std::uint8_t>() % 4);
        platform::TGifPixels Pixels(In.Take<std::uint16_t>() % 1024, In.Take<std::uint32_t>());
        if (Screen.Add(Info, Pixels).size() != static_cast<std::size_t>(Width) * Height)
            std::abort();
        if (platform::GifFrameDelayMs(In.Take<int>(), In.Take<int>()) < 0)
            std::abort();
    }
    return 0;
}
