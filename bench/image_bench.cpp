// Time of one paint of the image control: the wizard's cover (343 x 615, with alpha) in its
// 225 x 433 column, smoothed and not, and a small picture tiled over a 458 x 359 control,
// painted whole and with only a quarter of it to repaint; and the product's own cover, from
// the executable's resources, decoded and painted for the first time, as at the wizard's start.
//   image_bench [ROUNDS]

#include <windows.h>

#include "bench/bench_clock.h"

#include "platform/application.h"
#include "platform/bitmap.h"
#include "syslib/windows_runtime.h"
#include "toolkit/controls/image.h"
#include "toolkit/theme/theme_manager.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

using namespace quill;

namespace {

class TBenchImage : public CImage {
public:
    using CImage::CImage;
    void PaintOn(HDC DC, const RECT& Clip) {
        const int Saved = SaveDC(DC);
        IntersectClipRect(DC, Clip.left, Clip.top, Clip.right, Clip.bottom);
        Paint(DC);
        RestoreDC(DC, Saved);
    }
};

// A premultiplied picture whose alpha fades from left to right, as a PNG cover converts to.
void FillPicture(platform::TBitmap& Picture, int W, int H) {
    Picture.SetPixelFormat(platform::TPixelFormat::pf32bit);
    Picture.SetSize(W, H);
    for (int Y = 0; Y < H; ++Y) {
        std::uint8_t* P = Picture.ScanLine(Y);
        for (int X = 0; X < W; ++X, P += 4) {
            const int A = 128 + 127 * X / std::max(W - 1, 1);
            P[0] = static_cast<std::uint8_t>(Y * 255 / H * A / 255);
            P[1] = static_cast<std::uint8_t>(X * 255 / W * A / 255);
            P[2] = static_cast<std::uint8_t>(A / 2);
            P[3] = static_cast<std::uint8_t>(A);
        }
    }
    Picture.SetAlphaFormat(platform::TAlphaFormat::afPremultiplied);
}

double Once(const std::function<void()>& Step) {
    const double Start = NowMs();
    Step();
    return NowMs() - Start;
}

double Median(int Rounds, const std::function<void()>& Step) {
    std::vector<double> Times;
    for (int i = 0; i < Rounds; ++i)
        Times.push_back(Once(Step));
    std::sort(Times.begin(), Times.end());
    return Times[Times.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    const tesk::TWindowsRuntimeScope Runtime;
    const quill::FXToolkitScope Toolkit;
    const int Rounds = argc > 1 ? std::max(10, std::atoi(argv[1])) : 100;
    platform::Application().Initialize();
    platform::TBitmap Target(458, 615, platform::TPixelFormat::pf24bit);
    HDC DC = Target.GetCanvas().GetHandle();

    platform::TBitmap Cover;
    FillPicture(Cover, 343, 615);
    TBenchImage Image(nullptr);
    Image.SetBounds(0, 0, 225, 433);
    Image.GetPicture().SetGraphic(&Cover);
    const RECT Whole{0, 0, 458, 615};
    for (bool Smooth : {true, false}) {
        Image.SetSmooth(Smooth);
        std::printf("cover 343x615 in 225x433, CenterFit, %s: median %.3f ms\n",
                    Smooth ? "smooth" : "not smooth",
                    Median(Rounds, [&] { Image.PaintOn(DC, Whole); }));
    }

    platform::TBitmap Tile;
    FillPicture(Tile, 16, 16);
    TBenchImage Tiled(nullptr);
    Tiled.SetBounds(0, 0, 458, 359);
    Tiled.SetDrawMode(TDrawMode::Tile);
    Tiled.GetPicture().SetGraphic(&Tile);
    std::printf("16x16 tiles over 458x359 (%zu tiles), whole: median %.3f ms\n",
                Tiled.DrawRects().size(), Median(Rounds, [&] { Tiled.PaintOn(DC, Whole); }));
    const RECT Quarter{0, 0, 229, 180};
    std::printf("16x16 tiles over 458x359, a quarter to repaint: median %.3f ms\n",
                Median(Rounds, [&] { Tiled.PaintOn(DC, Quarter); }));

    TBenchImage Product(nullptr);
    Product.SetBounds(0, 0, 225, 433);
    Product.SetDrawMode(TDrawMode::CenterFit);
    const double Decode = Once(
        [&] { Product.GetPicture().LoadFromResourceName(GetModuleHandleW(nullptr), L"COVER"); });
    const double First = Once([&] { Product.PaintOn(DC, Whole); });
    std::printf("the product's cover from the resources: decoded in %.3f ms, first paint %.3f ms, "
                "then a median of %.3f ms\n",
                Decode, First, Median(Rounds, [&] { Product.PaintOn(DC, Whole); }));
    return 0;
}
