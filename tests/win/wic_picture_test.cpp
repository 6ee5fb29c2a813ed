/*
 * Loads GIF and JPEG data built in memory into the picture classes and checks sizes, single
 * pixels, playback and the refusal of damaged data. The GIFs come from the test writer, and the
 * JPEG is encoded with the Windows Imaging Component, so no sample files are needed. Playback is
 * tested by pumping the thread's messages until the image has changed or stopped. The damage tests
 * also check that a TPicture still holds its earlier graphic after a failed load.
 */
#include <windows.h>

#include <wincodec.h>

#include "platform/application.h"
#include "platform/bitmap.h"
#include "platform/picture.h"
#include "platform/wic_picture.h"
#include "tests/unit/gif_test_writer.h"
#include "tests/win/ui_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

using namespace platform;
using giftest::Bytes;
using giftest::TDisposal;

// Two frames on a 4 x 3 screen: red, green and a clear row; then a blue 2 x 2 patch (one
// pixel clear) at (1, 1) that is cleared again after it showed.
giftest::TGif TwoFrames() {
    giftest::TGif G;
    G.Width = 4;
    G.Height = 3;
    // Index 3 is the transparent one in both frames, so its grey must never show up in a result.
    G.Palette = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {9, 9, 9}};
    G.LoopCount = 0;
    giftest::TFrame A;
    A.Width = 4;
    A.Height = 3;
    // The unit is a hundredth of a second, so each frame stands for 20 ms.
    A.DelayCentiseconds = 2;
    A.TransparentIndex = 3;
    A.Indices = {0, 0, 0, 0, 1, 1, 1, 1, 3, 3, 3, 3};
    giftest::TFrame B;
    B.Left = B.Top = 1;
    B.Width = B.Height = 2;
    B.DelayCentiseconds = 2;
    B.Disposal = TDisposal::Background;
    B.TransparentIndex = 3;
    // Row by row from (1, 1): blue, clear, then blue, blue. The clear pixel falls on (2, 1) of the
    // screen.
    B.Indices = {2, 3, 2, 2};
    G.Frames = {A, B};
    return G;
}

// Expects 4 bytes a pixel and a position inside the bitmap. The bytes lie as blue, green, red,
// alpha, so on this little-endian platform the number reads 0xAARRGGBB: opaque red is 0xFFFF0000.
std::uint32_t PixelOf(TBitmap& Bitmap, int X, int Y) {
    std::uint32_t P;
    std::memcpy(&P, Bitmap.ScanLine(Y) + X * 4, 4);
    return P;
}

// A JPEG of one colour, encoded by the imaging component itself.
Bytes EncodeJpeg(int Width, int Height, BYTE R, BYTE G, BYTE B) {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    IWICImagingFactory* Factory = nullptr;
    EXPECT_HRESULT_SUCCEEDED(CoCreateInstance(CLSID_WICImagingFactory, nullptr,
                                              CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&Factory)));
    IStream* Memory = nullptr;
    // TRUE makes the stream own its memory and free it on the last release, so the bytes have to
    // be copied out before that.
    CreateStreamOnHGlobal(nullptr, TRUE, &Memory);
    IWICBitmapEncoder* Encoder = nullptr;
    Factory->CreateEncoder(GUID_ContainerFormatJpeg, nullptr, &Encoder);
    Encoder->Initialize(Memory, WICBitmapEncoderNoCache);
    IWICBitmapFrameEncode* Frame = nullptr;
    IPropertyBag2* Options = nullptr;
    Encoder->CreateNewFrame(&Frame, &Options);
    Frame->Initialize(Options);
    Frame->SetSize(Width, Height);
    // The call takes the format by pointer because the encoder may put another one in its place.
    // This one has 3 bytes a pixel in the order blue, green, red, which the fill loop follows.
    WICPixelFormatGUID Format = GUID_WICPixelFormat24bppBGR;
    Frame->SetPixelFormat(&Format);
    // Rows are packed without padding: a width of 16 gives 48 bytes, and 8 such rows give 384.
    const UINT Stride = static_cast<UINT>(Width * 3);
    std::vector<BYTE> Pixels(static_cast<std::size_t>(Stride) * Height);
    for (std::size_t i = 0; i < Pixels.size(); i += 3) {
        Pixels[i] = B;
        Pixels[i + 1] = G;
        Pixels[i + 2] = R;
    }
    EXPECT_HRESULT_SUCCEEDED(
        Frame->WritePixels(Height, Stride, static_cast<UINT>(Pixels.size()), Pixels.data()));
    // The frame has to be committed before the encoder; the file is complete only after both.
    Frame->Commit();
    Encoder->Commit();
    HGLOBAL Global = nullptr;
    GetHGlobalFromStream(Memory, &Global);
    // The length is taken from the stream because the memory block behind it can be larger than
    // what was written.
    STATSTG Stat{};
    Memory->Stat(&Stat, STATFLAG_NONAME);
    const BYTE* Data = static_cast<const BYTE*>(GlobalLock(Global));
    Bytes Result(Data, Data + Stat.cbSize.QuadPart);
    GlobalUnlock(Global);
    Options->Release();
    Frame->Release();
    Encoder->Release();
    Memory->Release();
    Factory->Release();
    // Comes after the last release, since COM objects must not be used once COM is shut down.
    CoUninitialize();
    return Result;
}

TEST(GifPicture, FramesAreLaidOutWithTheirDisposal) {
    TPicture Picture;
    Picture.LoadFromBuffer(giftest::Encode(TwoFrames()));
    auto* Gif = dynamic_cast<TGifImage*>(Picture.GetGraphic());
    ASSERT_NE(Gif, nullptr);
    EXPECT_EQ(Gif->GetWidth(), 4);
    EXPECT_EQ(Gif->GetHeight(), 3);
    ASSERT_EQ(Gif->FrameCount(), 2);
    EXPECT_EQ(Gif->GetLoopCount(), 0);
    EXPECT_TRUE(Gif->GetTransparent());
    EXPECT_EQ(Gif->FrameInfo(1).Left, 1);
    EXPECT_EQ(Gif->FrameInfo(1).Disposal, TGifDisposal::Background);
    TBitmap& First = Gif->FrameBitmap(0);
    EXPECT_EQ(PixelOf(First, 0, 0), 0xFFFF0000u);
    EXPECT_EQ(PixelOf(First, 3, 1), 0xFF00FF00u);
    // The bottom row of the first frame is clear and nothing lies beneath it, so the pixel is all
    // zero, alpha included.
    EXPECT_EQ(PixelOf(First, 2, 2), 0u);
    TBitmap& Second = Gif->FrameBitmap(1);
    EXPECT_EQ(PixelOf(Second, 1, 1), 0xFF0000FFu);
    EXPECT_EQ(PixelOf(Second, 2, 1), 0xFF00FF00u) << "its clear pixel shows the first frame";
    EXPECT_EQ(PixelOf(Second, 2, 2), 0xFF0000FFu);
    // Lies outside the patch, so the first frame's red must still be there. The second frame's
    // disposal takes effect only after it has been shown.
    EXPECT_EQ(PixelOf(Second, 0, 0), 0xFFFF0000u);
}

TEST(GifPicture, AnimationPlaysLoopsAndStands) {
    TGifImage Gif;
    Gif.LoadFromBuffer(giftest::Encode(TwoFrames()));
    int Changes = 0;
    Gif.OnChange = [&] { ++Changes; };
    Gif.SetAnimate(true);
    // A single pass through two frames has just one step, so four changes prove that playback
    // wrapped round. The limit of 3 seconds is far above the 20 ms a frame asks for.
    EXPECT_TRUE(testing_support::PumpUntil([&] { return Changes >= 4; }, 3000))
        << "frames step and wrap round";

    // Animation stays switched on here; the speed alone decides whether it plays, and a positive
    // speed sets it going again.
    Gif.SetAnimationSpeed(0);
    EXPECT_FALSE(Gif.Playing()) << "no speed holds the frame";
    Gif.SetAnimationSpeed(-20);
    EXPECT_FALSE(Gif.Playing());
    Gif.SetAnimationSpeed(100);
    EXPECT_TRUE(Gif.Playing());

    // Stops and rewinds before the loop mode is changed, so that the single pass starts at frame
    // 0. The mode overrules the file's own loop count of 0, which means endless.
    Gif.SetAnimate(false);
    Gif.SetCurrentFrame(0);
    Gif.SetAnimateLoop(TGifLoop::glDisabled);
    Gif.SetAnimate(true);
    EXPECT_TRUE(testing_support::PumpUntil([&] { return !Gif.Playing(); }, 3000))
        << "played once, it stops";
    EXPECT_EQ(Gif.GetCurrentFrame(), 1) << "on its last frame";
}

TEST(GifPicture, DamagedFilesAreRefusedAndThePictureKeepsItsGraphic) {
    const Bytes Good = giftest::Encode(TwoFrames());
    TPicture Picture;
    Picture.LoadFromBuffer(Good);
    TGraphic* Before = Picture.GetGraphic();
    // The first case keeps just the 13 bytes of signature and screen description, and the second
    // loses the end of the file. The third keeps its length, its first 40 bytes and its last one,
    // so a check of the size alone would not catch it.
    const Bytes Cases[] = {
        Bytes(Good.begin(), Good.begin() + 13),
        Bytes(Good.begin(), Good.end() - 12),
        [&] {
            Bytes B = Good; // image data overwritten
            std::fill(B.begin() + 40, B.end() - 1, std::uint8_t{0xA5});
            return B;
        }(),
    };
    for (const Bytes& Damaged : Cases) {
        try {
            Picture.LoadFromBuffer(Damaged);
            ADD_FAILURE() << "a damaged GIF of " << Damaged.size() << " bytes loaded";
        } catch (const EGifError& E) {
            EXPECT_EQ(std::string(E.what()).rfind("Invalid GIF image: ", 0), 0u) << E.what();
        }
        // The same pointer shows that the new graphic replaces the old one only after it has
        // loaded completely.
        EXPECT_EQ(Picture.GetGraphic(), Before);
    }
}

TEST(JpegPicture, DecodesThroughTheImagingComponentAndRefusesDamage) {
    const Bytes Jpeg = EncodeJpeg(16, 8, 200, 40, 10);
    TPicture Picture;
    Picture.LoadFromBuffer(Jpeg);
    auto* Image = dynamic_cast<TJpegImage*>(Picture.GetGraphic());
    ASSERT_NE(Image, nullptr);
    EXPECT_EQ(Image->GetWidth(), 16);
    EXPECT_EQ(Image->GetHeight(), 8);
    EXPECT_FALSE(Image->GetTransparent());
    const TColor C = Image->GetBitmap().GetCanvas().GetPixel(5, 5);
    // JPEG is lossy, so a deviation of 8 is allowed each way: red may lie between 192 and 208.
    EXPECT_NEAR(GetRValue(C), 200, 8);
    EXPECT_NEAR(GetGValue(C), 40, 8);
    EXPECT_NEAR(GetBValue(C), 10, 8);

    const Bytes Half(Jpeg.begin(), Jpeg.begin() + static_cast<std::ptrdiff_t>(Jpeg.size() / 2));
    EXPECT_THROW(Picture.LoadFromBuffer(Half), EJpegError);
    try {
        // Loads into the image class directly, so the error is shown to come from there and not
        // from TPicture.
        TJpegImage Other;
        Other.LoadFromBuffer(Bytes(Jpeg.begin(), Jpeg.begin() + 20));
        ADD_FAILURE() << "a truncated JPEG loaded";
    } catch (const EJpegError& E) {
        EXPECT_EQ(std::string(E.what()).rfind("Invalid JPEG image: ", 0), 0u) << E.what();
    }
    EXPECT_EQ(Picture.GetGraphic(), Image);
}

} // namespace
