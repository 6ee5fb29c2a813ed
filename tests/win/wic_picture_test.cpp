/*
 * Loads GIF and JPEG pictures built in memory and checks their pixels, their progress reports, GIF
 * playback and the refusal of damaged data. The GIFs come from TwoFrames through giftest::Encode,
 * the JPEGs from EncodeJpeg; both go in through LoadFromBuffer, on a TPicture or on the graphic
 * itself. Progress listeners run inside that call, so a half-loaded graphic is examined from
 * within the listener, while the finished one is examined after the call returns.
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
#include <functional>
#include <stdexcept>
#include <string>
#include <tuple>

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
    // Index 3 has a colour here, yet it must not show up in a result: both frames name it as their
    // transparent index.
    G.Palette = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {9, 9, 9}};
    G.LoopCount = 0;
    giftest::TFrame A;
    A.Width = 4;
    A.Height = 3;
    // Nominally 20 ms a frame, so the four changes the playback test waits for fit easily into its
    // limit of 3000 ms.
    A.DelayCentiseconds = 2;
    A.TransparentIndex = 3;
    A.Indices = {0, 0, 0, 0, 1, 1, 1, 1, 3, 3, 3, 3};
    giftest::TFrame B;
    B.Left = B.Top = 1;
    B.Width = B.Height = 2;
    B.DelayCentiseconds = 2;
    B.Disposal = TDisposal::Background;
    B.TransparentIndex = 3;
    // Read row by row from (1, 1): blue at (1, 1), clear at (2, 1), blue at (1, 2) and (2, 2).
    B.Indices = {2, 3, 2, 2};
    G.Frames = {A, B};
    return G;
}

// Reads a pixel as one number. The bytes lie blue, green, red, alpha, which on little-endian
// Windows makes opaque red 0xFFFF0000. The bitmap must hold four bytes a pixel, and X is not
// checked here.
std::uint32_t PixelOf(TBitmap& Bitmap, int X, int Y) {
    std::uint32_t P;
    std::memcpy(&P, Bitmap.ScanLine(Y) + X * 4, 4);
    return P;
}

// A JPEG of one colour, encoded by the imaging component itself.
Bytes EncodeJpeg(int Width, int Height, BYTE R, BYTE G, BYTE B) {
    // The imaging factory needs COM on this thread. The matching CoUninitialize stands after the
    // last Release, since no interface may be used once COM is gone.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    IWICImagingFactory* Factory = nullptr;
    EXPECT_HRESULT_SUCCEEDED(CoCreateInstance(CLSID_WICImagingFactory, nullptr,
                                              CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&Factory)));
    IStream* Memory = nullptr;
    // TRUE lets the stream own its memory block, which goes with the last Release; the bytes are
    // therefore copied out before Memory is released.
    CreateStreamOnHGlobal(nullptr, TRUE, &Memory);
    IWICBitmapEncoder* Encoder = nullptr;
    Factory->CreateEncoder(GUID_ContainerFormatJpeg, nullptr, &Encoder);
    Encoder->Initialize(Memory, WICBitmapEncoderNoCache);
    IWICBitmapFrameEncode* Frame = nullptr;
    IPropertyBag2* Options = nullptr;
    Encoder->CreateNewFrame(&Frame, &Options);
    Frame->Initialize(Options);
    Frame->SetSize(Width, Height);
    WICPixelFormatGUID Format = GUID_WICPixelFormat24bppBGR;
    // The encoder may write back another format if it does not support the one asked for. The
    // pixel loop below relies on 24-bit blue, green, red being kept.
    Frame->SetPixelFormat(&Format);
    // Rows are packed without padding: a width of 16 gives 48 bytes a row, and 8 rows give 384
    // bytes.
    const UINT Stride = static_cast<UINT>(Width * 3);
    std::vector<BYTE> Pixels(static_cast<std::size_t>(Stride) * Height);
    for (std::size_t i = 0; i < Pixels.size(); i += 3) {
        Pixels[i] = B;
        Pixels[i + 1] = G;
        Pixels[i + 2] = R;
    }
    EXPECT_HRESULT_SUCCEEDED(
        Frame->WritePixels(Height, Stride, static_cast<UINT>(Pixels.size()), Pixels.data()));
    // The frame must be committed before the encoder; the stream holds a complete file only after
    // both.
    Frame->Commit();
    Encoder->Commit();
    HGLOBAL Global = nullptr;
    GetHGlobalFromStream(Memory, &Global);
    STATSTG Stat{};
    // The length comes from the stream, because the memory block behind it can be larger than the
    // data written.
    Memory->Stat(&Stat, STATFLAG_NONAME);
    const BYTE* Data = static_cast<const BYTE*>(GlobalLock(Global));
    Bytes Result(Data, Data + Stat.cbSize.QuadPart);
    GlobalUnlock(Global);
    Options->Release();
    Frame->Release();
    Encoder->Release();
    Memory->Release();
    Factory->Release();
    CoUninitialize();
    return Result;
}

// FrameBitmap gives the whole screen as it looks while that frame shows, not the bare patch. So
// the second one is red at (0, 0), although its own patch starts at (1, 1).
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
    // A clear pixel is zero in all four bytes, colour as well as alpha.
    EXPECT_EQ(PixelOf(First, 2, 2), 0u);
    TBitmap& Second = Gif->FrameBitmap(1);
    EXPECT_EQ(PixelOf(Second, 1, 1), 0xFF0000FFu);
    EXPECT_EQ(PixelOf(Second, 2, 1), 0xFF00FF00u) << "its clear pixel shows the first frame";
    EXPECT_EQ(PixelOf(Second, 2, 2), 0xFF0000FFu);
    EXPECT_EQ(PixelOf(Second, 0, 0), 0xFFFF0000u);
}

// One step a loading graphic reported.
struct TStep {
    TProgressStage Stage;
    int Percent;
    bool RedrawNow;
    TRect Rect;
};

TEST(GifPicture, LoadsFrameByFrameAndCanBeShownOnceTheFirstIsIn) {
    TPicture Picture;
    std::vector<TStep> Steps;
    int Checked = 0;
    Picture.OnProgress = [&](TGraphic* Sender, TProgressStage Stage, std::uint8_t Percent,
                             bool RedrawNow, const TRect& R, const std::wstring&) {
        Steps.push_back({Stage, Percent, RedrawNow, R});
        if (!RedrawNow)
            return;
        ++Checked;
        auto* Loading = dynamic_cast<TGifImage*>(Sender);
        // A failed ASSERT inside a lambda leaves the lambda, not the test, which is why Checked is
        // compared after the load.
        ASSERT_NE(Loading, nullptr);
        EXPECT_EQ(Picture.GetGraphic(), nullptr) << "the picture takes it once it is loaded";
        EXPECT_EQ(Loading->FrameCount(), 1);
        EXPECT_EQ(Loading->GetWidth(), 4);
        ASSERT_NE(Loading->CurrentBitmap(), nullptr);
        EXPECT_EQ(PixelOf(*Loading->CurrentBitmap(), 0, 0), 0xFFFF0000u);
    };
    Picture.LoadFromBuffer(giftest::Encode(TwoFrames()));
    EXPECT_EQ(Checked, 1);
    using S = TProgressStage;
    // One frame of two gives 50 percent. Right and bottom edges are exclusive, so the 2 x 2 patch
    // at (1, 1) is reported as {1, 1, 3, 3}.
    const std::vector<std::tuple<S, int, bool, TRect>> Expected = {
        {S::psStarting, 0, false, {0, 0, 4, 3}},
        {S::psRunning, 50, true, {0, 0, 4, 3}},
        {S::psRunning, 100, false, {1, 1, 3, 3}}, // the second frame is not on show
        {S::psEnding, 100, false, {0, 0, 4, 3}},
    };
    // The loop below indexes both lists by the same number, so a difference in length has to stop
    // the test here.
    ASSERT_EQ(Steps.size(), Expected.size());
    for (std::size_t I = 0; I < Steps.size(); ++I)
        EXPECT_EQ(std::tuple(Steps[I].Stage, Steps[I].Percent, Steps[I].RedrawNow, Steps[I].Rect),
                  Expected[I])
            << "step " << I;

    // Loaded again in place, the graphic still reports through the picture; a load broken
    // off after its first frame (here by the listener) leaves the graphic as it was.
    auto* Gif = dynamic_cast<TGifImage*>(Picture.GetGraphic());
    ASSERT_NE(Gif, nullptr);
    // A frame other than the first, so that a current frame reset by the failed load would be
    // noticed.
    Gif->SetCurrentFrame(1);
    giftest::TGif Other = TwoFrames();
    Other.Width = Other.Frames[0].Width = 3;
    // Shrinks the 12 indices to 3 x 3 = 9; the fill value 2 is not used when a vector gets
    // shorter.
    Other.Frames[0].Indices.resize(9, 2);
    int Frames = 0;
    Picture.OnProgress = [&](TGraphic*, TProgressStage, std::uint8_t, bool RedrawNow, const TRect&,
                             const std::wstring&) {
        if (RedrawNow) {
            // Read in mid-load: the graphic already shows the one new frame, so the old two have
            // to be brought back after the throw.
            Frames = Gif->FrameCount();
            throw std::runtime_error("stop");
        }
    };
    EXPECT_THROW(Gif->LoadFromBuffer(giftest::Encode(Other)), std::runtime_error);
    EXPECT_EQ(Frames, 1);
    EXPECT_EQ(Gif->GetWidth(), 4);
    EXPECT_EQ(Gif->FrameCount(), 2);
    EXPECT_EQ(Gif->GetCurrentFrame(), 1);
    // The broken-off picture is 3 pixels wide and has no x of 3, so green here must come from the
    // old frame.
    EXPECT_EQ(PixelOf(Gif->FrameBitmap(0), 3, 1), 0xFF00FF00u);
}

TEST(GifPicture, AnimationPlaysLoopsAndStands) {
    TGifImage Gif;
    Gif.LoadFromBuffer(giftest::Encode(TwoFrames()));
    int Changes = 0;
    Gif.OnChange = [&] { ++Changes; };
    Gif.SetAnimate(true);
    // With two frames a single pass has one step, so four changes need playback to start over.
    EXPECT_TRUE(testing_support::PumpUntil([&] { return Changes >= 4; }, 3000))
        << "frames step and wrap round";

    Gif.SetAnimationSpeed(0);
    EXPECT_FALSE(Gif.Playing()) << "no speed holds the frame";
    Gif.SetAnimationSpeed(-20);
    EXPECT_FALSE(Gif.Playing());
    // Animate was left on throughout; a positive speed alone sets playback going again.
    Gif.SetAnimationSpeed(100);
    EXPECT_TRUE(Gif.Playing());

    Gif.SetAnimate(false);
    // Rewound while stopped, so that the single pass starts at the first frame and has a step to
    // make.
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
    // The first case keeps 13 bytes, the length of a GIF signature and screen descriptor; the
    // second loses its last 12. The third keeps its length and its last byte and is wrong only in
    // between.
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
            // rfind with position 0 can match only at the start, so a result of 0 means the
            // message begins with this prefix.
            EXPECT_EQ(std::string(E.what()).rfind("Invalid GIF image: ", 0), 0u) << E.what();
        }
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
    // JPEG is lossy, hence the allowance of 8 in each channel.
    const TColor C = Image->GetBitmap().GetCanvas().GetPixel(5, 5);
    EXPECT_NEAR(GetRValue(C), 200, 8);
    EXPECT_NEAR(GetGValue(C), 40, 8);
    EXPECT_NEAR(GetBValue(C), 10, 8);

    const Bytes Half(Jpeg.begin(), Jpeg.begin() + static_cast<std::ptrdiff_t>(Jpeg.size() / 2));
    EXPECT_THROW(Picture.LoadFromBuffer(Half), EJpegError);
    try {
        TJpegImage Other;
        Other.LoadFromBuffer(Bytes(Jpeg.begin(), Jpeg.begin() + 20));
        ADD_FAILURE() << "a truncated JPEG loaded";
    } catch (const EJpegError& E) {
        EXPECT_EQ(std::string(E.what()).rfind("Invalid JPEG image: ", 0), 0u) << E.what();
    }
    EXPECT_EQ(Picture.GetGraphic(), Image);
}

TEST(JpegPicture, LoadsBandByBandAndCanBeShownAsTheRowsComeIn) {
    const int W = 256, H = 600;
    const int Band = static_cast<int>(JpegBandPixels) / W;
    // Guarantees at least three bands, so there is one that is neither first nor last.
    ASSERT_LT(2 * Band, H);
    const Bytes Jpeg = EncodeJpeg(W, H, 200, 40, 10);
    TPicture Picture;
    TBitmap Old(2, 2, TPixelFormat::pf24bit);
    Picture.SetGraphic(&Old);
    // Read back from the picture instead of using &Old, so the comparison holds whether or not the
    // picture keeps a copy.
    TGraphic* Before = Picture.GetGraphic();
    std::vector<TRect> Bands;
    std::vector<int> Percents;
    Picture.OnProgress = [&](TGraphic* Sender, TProgressStage Stage, std::uint8_t Percent,
                             bool RedrawNow, const TRect& R, const std::wstring&) {
        // Recorded before the stage is tested, so the list also holds the starting and ending
        // reports, two more than there are bands.
        Percents.push_back(Percent);
        if (Stage != TProgressStage::psRunning)
            return;
        EXPECT_TRUE(RedrawNow);
        EXPECT_EQ(Picture.GetGraphic(), Before);
        if (Bands.empty()) {
            // The first band is in; the rows below it are still black.
            TBitmap& Rows = dynamic_cast<TJpegImage&>(*Sender).GetBitmap();
            EXPECT_LE(
                testing_support::Distance(Rows.GetCanvas().GetPixel(9, Band - 1), RGB(200, 40, 10)),
                24);
            EXPECT_EQ(Rows.GetCanvas().GetPixel(9, Band), RGB(0, 0, 0));
        }
        Bands.push_back(R);
    };
    Picture.LoadFromBuffer(Jpeg);
    EXPECT_NE(Picture.GetGraphic(), Before);
    // Rounds up so that a partial last band counts. With bands of 256 rows, say, 600 rows give
    // (600 + 255) / 256 = 3, and the last ends at 600, not 768.
    const int Count = (H + Band - 1) / Band;
    ASSERT_EQ(static_cast<int>(Bands.size()), Count);
    for (int I = 0; I < Count; ++I)
        EXPECT_EQ(Bands[I], (TRect{0, I * Band, W, std::min(H, (I + 1) * Band)}));
    EXPECT_EQ(Percents.front(), 0);
    EXPECT_EQ(Percents.back(), 100);
    EXPECT_TRUE(std::is_sorted(Percents.begin(), Percents.end()));
    EXPECT_EQ(static_cast<int>(Percents.size()), Count + 2) << "starting, the bands, ending";
}

} // namespace
