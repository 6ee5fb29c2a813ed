/*
 * Checks the image control mainly by its pixels: a picture is made in memory, given to the
 * control, painted onto an off-screen bitmap and sampled at points whose colour is known
 * beforehand. Where pixels can't tell, the tests read the draw rectangles, the opaque flag or the
 * count of bitmap allocations. The order of calls matters for a PNG: giving the picture first and
 * the size second starts a scaling worker, while the reverse leaves the scaling to the paint. The
 * tests of progressive loading show a real form and record what each paint drew.
 */
#include <windows.h>

#include "platform/application.h"
#include "platform/bitmap.h"
#include "platform/forms.h"
#include "platform/png_picture.h"
#include "platform/wic_picture.h"
#include "tests/unit/gif_test_writer.h"
#include "tests/unit/png_test_writer.h"
#include "toolkit/controls/image.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace {

using namespace quill;
using platform::TBitmap;
using platform::TPixelFormat;

// The image control with its paint reachable, painted onto a bitmap as its parent would.
class TProbe : public CImage {
public:
    using CImage::CImage;
    // Moves the origin to (X, Y) first, because the clip rectangle is read in the shifted
    // coordinates; the control then paints from (0, 0) and can't reach past its own size. The clip
    // is intersected with the one the DC already has, so a test can narrow it beforehand.
    // RestoreDC takes back both changes, which leaves the target ready for another paint or for
    // GetPixel.
    void PaintOn(TBitmap& Target, int X = 0, int Y = 0) {
        HDC DC = Target.GetCanvas().GetHandle();
        const int Saved = SaveDC(DC);
        SetViewportOrgEx(DC, X, Y, nullptr);
        IntersectClipRect(DC, 0, 0, GetWidth(), GetHeight());
        Paint(DC);
        RestoreDC(DC, Saved);
    }
};

struct TRGBA {
    int R, G, B, A;
};

// Four colours in the quadrants of a W x H picture: red, green / blue, white; an RGB PNG,
// or with an alpha channel of Alpha.
std::unique_ptr<platform::TPngImage> Quadrants(int W, int H, int Alpha = -1) {
    pngtest::TSource S;
    S.Width = static_cast<std::uint32_t>(W);
    S.Height = static_cast<std::uint32_t>(H);
    // In PNG, colour type 2 is RGB and 6 is RGB with alpha. The samples appended below must agree
    // with it: three a pixel for a negative Alpha, four otherwise.
    S.ColorType = Alpha < 0 ? 2 : 6;
    const TRGBA Colours[] = {{255, 0, 0, 0}, {0, 255, 0, 0}, {0, 0, 255, 0}, {255, 255, 255, 0}};
    for (int Y = 0; Y < H; ++Y)
        for (int X = 0; X < W; ++X) {
            // Integer division picks the half: with W = 343, X = 171 gives 342 / 343 = 0 and X =
            // 172 gives 344 / 343 = 1. An odd size so has its extra column on the left and its
            // extra row at the top.
            const TRGBA& C = Colours[(Y * 2 / H) * 2 + X * 2 / W];
            S.Samples.insert(S.Samples.end(),
                             {std::uint32_t(C.R), std::uint32_t(C.G), std::uint32_t(C.B)});
            if (Alpha >= 0)
                S.Samples.push_back(std::uint32_t(Alpha));
        }
    auto Png = std::make_unique<platform::TPngImage>();
    Png->LoadFromBuffer(pngtest::Encode(S));
    return Png;
}

// Many callers pass a temporary such as *Quadrants(...), which dies with the statement, so the
// tests count on the picture needing nothing from the argument afterwards.
void SetGraphic(CImage& Image, const platform::TGraphic& Graphic) {
    Image.GetPicture().SetGraphic(&Graphic);
}

// A 24-bit surface in one colour.
struct TSurface : TBitmap {
    // The whole surface is filled at once, so a pixel that still has the fill colour after a paint
    // was left alone by the control or covered with that same colour.
    TSurface(int W, int H, TColor Fill = clWhite) : TBitmap(W, H, TPixelFormat::pf24bit) {
        GetCanvas().GetBrush().SetColor(Fill);
        GetCanvas().FillRect({0, 0, W, H});
    }
};

// The default tolerance leaves room for resampling and blending; tests that expect untouched or
// unscaled colours pass 0. A failure prints the pixel in hex as a COLORREF, which reads blue,
// green, red from the left.
void ExpectColour(TBitmap& B, int X, int Y, int R, int G, int Bl, int Tolerance = 12) {
    const TColor C = B.GetCanvas().GetPixel(X, Y);
    EXPECT_NEAR(GetRValue(C), R, Tolerance) << "at " << X << "," << Y << " " << std::hex << C;
    EXPECT_NEAR(GetGValue(C), G, Tolerance) << "at " << X << "," << Y << " " << std::hex << C;
    EXPECT_NEAR(GetBValue(C), Bl, Tolerance) << "at " << X << "," << Y << " " << std::hex << C;
}

TEST(ImageControl, DefaultsAndAnEmptyPicture) {
    TProbe Image(nullptr);
    EXPECT_EQ(Image.GetWidth(), 150);
    EXPECT_EQ(Image.GetHeight(), 100);
    EXPECT_EQ(Image.GetDrawMode(), TDrawMode::CenterFit);
    EXPECT_EQ(Image.GetOpacity(), 255);
    EXPECT_TRUE(Image.GetSmooth());
    EXPECT_TRUE(Image.GetTransparent());
    EXPECT_FALSE(Image.GetTransparentGraphic() || Image.GetFlipX() || Image.GetFlipY() ||
                 Image.GetDrawCache() || Image.GetAutoSize() || Image.GetIncrementalDisplay());
    EXPECT_FALSE(Image.GetGifSettings()->GetEnable());
    EXPECT_EQ(Image.GetGifSettings()->GetAnimationSpeed(), 100);
    EXPECT_EQ(platform::GetPropValue(Image, L"GifSettings.AnimationSpeed"),
              platform::TPropValue(100LL));

    Image.SetInflationValue(-10);
    // An inflation of -10 moves each edge inwards by 10, so the default 150 x 100 box becomes 10,
    // 10, 140, 90.
    EXPECT_EQ(Image.DrawRects(), (std::vector<TRect>{{10, 10, 140, 90}}))
        << "the control rectangle stands in for a missing picture";
    TSurface Target(150, 100, clBlack);
    Image.PaintOn(Target);
    // The tolerance is 0: an empty picture must leave the black background exactly as it was, even
    // though DrawRects names an area.
    ExpectColour(Target, 75, 50, 0, 0, 0, 0);
    EXPECT_FALSE(Image.Opaque());
}

TEST(ImageControl, TheCoverInItsColumnAndThePaintedPixels) {
    TProbe Image(nullptr);
    Image.SetBounds(0, 0, 225, 433);
    SetGraphic(Image, *Quadrants(343, 615));
    // The width is the tighter limit: 225 / 343 is about 0.656 and 433 / 615 about 0.704. The
    // height becomes 615 * 225 / 343, about 403, and the 30 rows left over are split into 15 above
    // and 15 below, hence 15 to 418.
    EXPECT_EQ(Image.DrawRects(), (std::vector<TRect>{{0, 15, 225, 418}}));
    TSurface Target(225, 433);
    Image.PaintOn(Target);
    // Rows 10 and 425 lie in the bands above and below the picture and keep the surface's white;
    // rows 30 and 400 lie in its upper and lower half.
    ExpectColour(Target, 100, 10, 255, 255, 255);
    ExpectColour(Target, 50, 30, 255, 0, 0);
    ExpectColour(Target, 200, 400, 255, 255, 255);
    ExpectColour(Target, 20, 400, 0, 0, 255);
    ExpectColour(Target, 100, 425, 255, 255, 255);
}

// Compares raw rows, not colours, so a difference of one level in one channel counts. The pixel
// formats aren't compared: both bitmaps must share one, as two TSurface objects do, because B's
// rows are read with A's row length.
bool SamePixels(TBitmap& A, TBitmap& B) {
    if (A.GetWidth() != B.GetWidth() || A.GetHeight() != B.GetHeight())
        return false;
    for (int Y = 0; Y < A.GetHeight(); ++Y)
        if (std::memcmp(A.ScanLine(Y), B.ScanLine(Y), std::size_t(A.BytesPerScanLine())) != 0)
            return false;
    return true;
}

// The picture painted by a control that scales it only when it paints.
void PaintWithoutWorker(const platform::TGraphic& Picture, int W, int H, TBitmap& Target) {
    TProbe Image(nullptr);
    Image.SetBounds(0, 0, W, H);
    SetGraphic(Image, Picture); // a picture set after the box starts no worker
    // A failed ASSERT leaves this helper and not the test that called it, so the caller would go
    // on with an unpainted Target.
    ASSERT_FALSE(Image.ScalingAhead());
    Image.PaintOn(Target);
}

// The worker's result must match the paint's own scaling byte for byte. In the second case the box
// shrinks while the copy for 225 x 433 is under way, so a result for the old size must not end up
// in the 160 x 300 paint.
TEST(ImageControl, APngIsScaledAheadOnAWorkerAndPaintsTheSame) {
    const auto Cover = Quadrants(343, 615, 200);
    struct TCase {
        const char* Name;
        int FirstW, FirstH, FinalW, FinalH;
    } Cases[] = {
        {"the box kept", 225, 433, 225, 433},
        {"the box changed before the paint", 225, 433, 160, 300},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        TProbe Image(nullptr);
        SetGraphic(Image, *Cover);
        // The picture is already there when the box changes, which is the order that starts the
        // worker.
        Image.SetBounds(0, 0, C.FirstW, C.FirstH);
        EXPECT_TRUE(Image.ScalingAhead());
        Image.SetBounds(0, 0, C.FinalW, C.FinalH);
        TSurface Ahead(C.FinalW, C.FinalH), Plain(C.FinalW, C.FinalH);
        Image.PaintOn(Ahead);
        // After the paint nothing may be left running, whether the paint took over the worker's
        // copy or scaled the picture itself.
        EXPECT_FALSE(Image.ScalingAhead());
        PaintWithoutWorker(*Cover, C.FinalW, C.FinalH, Plain);
        EXPECT_TRUE(SamePixels(Ahead, Plain));
        // The point lies in the red quadrant. Alpha 200 over white lets 55 of the 255 levels
        // through, so the pixel is about (255, 55, 55), which the tolerance of 60 takes in.
        ExpectColour(Ahead, C.FinalW / 4, C.FinalH / 2 - 20, 255, 0, 0, 60);
        // Once painted, an image resized step by step scales as it paints: no thread a step.
        Image.SetBounds(0, 0, C.FinalW - 10, C.FinalH - 10);
        EXPECT_FALSE(Image.ScalingAhead());
    }
}

TEST(ImageControl, APaintedPngKeepsOnlyItsScaledCopy) {
    const auto Cover = Quadrants(343, 615, 200);
    // Both orders of SetGraphic and SetBounds are run, since the scaled copy comes from a worker
    // in one and from the paint in the other, and the control must end in the same state.
    for (const bool Ahead : {true, false}) {
        SCOPED_TRACE(Ahead ? "scaled ahead" : "scaled by the paint");
        TProbe Image(nullptr);
        if (Ahead) {
            SetGraphic(Image, *Cover);
            Image.SetBounds(0, 0, 225, 433);
        } else {
            Image.SetBounds(0, 0, 225, 433);
            SetGraphic(Image, *Cover);
        }
        // Both surfaces are made before the allocation count is read; one made later would itself
        // raise the count and spoil the comparison.
        TSurface First(225, 433), Again(225, 433);
        Image.PaintOn(First);
        EXPECT_FALSE(Image.KeepsFullSizeCopy());
        const long Before = TBitmap::AllocationCount();
        Image.PaintOn(Again);
        EXPECT_EQ(TBitmap::AllocationCount(), Before) << "the scaled copy serves the repaint";
        EXPECT_TRUE(SamePixels(First, Again));
        // Another size is scaled from the PNG again, as a new control would.
        Image.SetBounds(0, 0, 160, 300);
        TSurface Resized(160, 300), Fresh(160, 300);
        Image.PaintOn(Resized);
        // A control that never had the 225 x 433 copy gives the reference, so scaling that old
        // copy down again instead of the PNG would show as a difference.
        PaintWithoutWorker(*Cover, 160, 300, Fresh);
        EXPECT_TRUE(SamePixels(Resized, Fresh));
        EXPECT_FALSE(Image.KeepsFullSizeCopy());
    }
}

TEST(ImageControl, AWorkerNeverOutlivesItsPicture) {
    {
        TProbe Freed(nullptr);
        // The PNG passed in is gone after this statement, so the worker can't be reading that
        // object.
        SetGraphic(Freed, *Quadrants(343, 615));
        Freed.SetBounds(0, 0, 225, 433);
        EXPECT_TRUE(Freed.ScalingAhead());
    } // freed while its worker may still read the picture
    TProbe Image(nullptr);
    SetGraphic(Image, *Quadrants(343, 615));
    Image.SetBounds(0, 0, 225, 433);
    ASSERT_TRUE(Image.ScalingAhead());
    SetGraphic(Image, *Quadrants(30, 30, 255)); // the worker's source goes away
    EXPECT_FALSE(Image.ScalingAhead());
    TSurface Target(225, 433);
    Image.PaintOn(Target);
    // The 30 x 30 picture grows by 225 / 30 = 7.5 to 225 x 225 and starts at row (433 - 225) / 2 =
    // 104. Its halves meet near row 216, so row 150 is red and row 300 blue. Pixels of the old
    // picture would have filled rows 15 to 418.
    ExpectColour(Target, 50, 150, 255, 0, 0); // the new picture, fitted to the width
    ExpectColour(Target, 50, 300, 0, 0, 255);

    // A bitmap picture belongs to the caller, who may draw on it meanwhile: no worker.
    TProbe OfBitmap(nullptr);
    TBitmap Picture(343, 615, TPixelFormat::pf32bit);
    // This is the same order of calls that starts a worker for a PNG above, so the kind of graphic
    // alone makes the difference.
    SetGraphic(OfBitmap, Picture);
    OfBitmap.SetBounds(0, 0, 225, 433);
    EXPECT_FALSE(OfBitmap.ScalingAhead());
}

TEST(ImageControl, InflationFlippingAndOpacity) {
    TProbe Image(nullptr);
    Image.SetBounds(0, 0, 40, 40);
    Image.SetDrawMode(TDrawMode::Stretch);
    // Without smoothing the quadrants keep hard edges, so points close to a border can be tested.
    Image.SetSmooth(false);
    SetGraphic(Image, *Quadrants(8, 8));

    Image.SetInflationValue(-10);
    TSurface Inset(40, 40);
    Image.PaintOn(Inset);
    // The picture is drawn into 10, 10, 30, 30 and its quadrants meet at 20: (12, 12) falls in red
    // and (27, 27) in white, while 5 and 35 lie in the margin.
    ExpectColour(Inset, 5, 5, 255, 255, 255);
    ExpectColour(Inset, 12, 12, 255, 0, 0);
    ExpectColour(Inset, 27, 27, 255, 255, 255);
    ExpectColour(Inset, 35, 35, 255, 255, 255);

    // Shrunk past nothing: nothing is drawn, least of all a mirrored picture.
    Image.SetInflationValue(-30);
    // An inset of 30 puts the left edge of the 40-pixel box at 30 and the right edge at 10.
    // Swapped edges are also how DrawRects expresses a flip, as seen further down, so the control
    // has to tell the two apart before it draws.
    TSurface Gone(40, 40);
    Image.PaintOn(Gone);
    for (int P = 0; P < 40; P += 3)
        ExpectColour(Gone, P, P, 255, 255, 255, 0);

    Image.SetInflationValue(0);
    Image.SetFlipX(true);
    Image.SetFlipY(true);
    // A flip is carried by the rectangle itself: left and right, or top and bottom, change places.
    EXPECT_EQ(Image.DrawRects(), (std::vector<TRect>{{40, 40, 0, 0}}));
    TSurface Turned(40, 40);
    Image.PaintOn(Turned);
    ExpectColour(Turned, 10, 10, 255, 255, 255); // half a turn
    // With both axes turned each quadrant shows the one diagonally opposite, so the right top
    // shows the blue of the left bottom.
    ExpectColour(Turned, 30, 10, 0, 0, 255);
    ExpectColour(Turned, 10, 30, 0, 255, 0);
    ExpectColour(Turned, 30, 30, 255, 0, 0);

    Image.SetFlipY(false);
    TSurface Mirrored(40, 40);
    Image.PaintOn(Mirrored);
    // With X alone flipped the halves swap sideways: green comes to the left top and blue to the
    // right bottom.
    ExpectColour(Mirrored, 10, 10, 0, 255, 0);
    ExpectColour(Mirrored, 30, 30, 0, 0, 255);

    Image.SetFlipX(false);
    Image.SetOpacity(128);
    TSurface Faded(40, 40, clBlack);
    Image.PaintOn(Faded);
    // Red at opacity 128 over black gives 255 * 128 / 255 = 128. The black surface keeps green and
    // blue at 0; a white one would have added to them.
    ExpectColour(Faded, 10, 10, 128, 0, 0, 8);
}

TEST(ImageControl, TilesCoverTheControlPaintedAnywhere) {
    TProbe Image(nullptr);
    Image.SetBounds(0, 0, 250, 110);
    Image.SetDrawMode(TDrawMode::Tile);
    SetGraphic(Image, *Quadrants(100, 50));
    // Part tiles count as whole ones: 250 / 100 needs 3 columns and 110 / 50 needs 3 rows, so
    // there are 9 rectangles.
    EXPECT_EQ(Image.DrawRects().size(), 9u);
    TSurface Target(400, 200, clBlack);
    // The control is painted away from the target's corner, so tiles placed in the target's
    // coordinates instead of the control's would show.
    Image.PaintOn(Target, 60, 40);
    // The last column and row of tiles start at 200 and 100, so the control's pixel (249, 109) is
    // (49, 9) within its tile: the last red column before green starts at 50.
    ExpectColour(Target, 60 + 249, 40 + 109, 255, 0, 0); // the last tile's corner
    ExpectColour(Target, 60 + 240, 40 + 30, 0, 0, 255);
    ExpectColour(Target, 60 + 251, 40 + 10, 0, 0, 0, 0); // nothing beside the control
    ExpectColour(Target, 60 + 10, 40 + 111, 0, 0, 0, 0); // nor below it
    EXPECT_TRUE(Image.Opaque());
}

// A graphic that counts how often it draws itself.
struct TCounting : platform::TGraphic {
    // Belongs to the test and must outlive every copy of the graphic, since they all write through
    // this pointer.
    int* Draws;
    explicit TCounting(int* ADraws) : Draws(ADraws) {}
    int GetWidth() const override { return 10; }
    int GetHeight() const override { return 10; }
    void Draw(platform::TCanvas&, const TRect&) override { ++*Draws; }
    // Counts the same as Draw, so the total doesn't depend on which of the two the control calls.
    void DrawTransparent(platform::TCanvas&, const TRect&, std::uint8_t) override { ++*Draws; }
    std::unique_ptr<platform::TGraphic> Clone() const override {
        // The copy shares the counter; with one of its own, draws by a copy that the picture holds
        // would be lost to the test.
        return std::make_unique<TCounting>(Draws);
    }
};

TEST(ImageControl, TilesDrawOnlyWhatThePaintReaches) {
    int Draws = 0;
    TProbe Image(nullptr);
    Image.SetBounds(0, 0, 100, 100);
    Image.SetDrawMode(TDrawMode::Tile);
    Image.GetGifSettings()->SetEnable(true); // the graphic draws itself
    SetGraphic(Image, TCounting(&Draws));
    TSurface Target(300, 300);
    Image.PaintOn(Target);
    // Tiles of 10 x 10 fill the 100 x 100 control in 10 columns and 10 rows, one draw each.
    EXPECT_EQ(Draws, 100);

    Draws = 0;
    HDC DC = Target.GetCanvas().GetHandle();
    // This clip is set outside PaintOn, which can narrow it but not widen it and which restores it
    // afterwards; it therefore has to be lifted by hand below.
    IntersectClipRect(DC, 0, 0, 25, 25);
    Image.PaintOn(Target);
    SelectClipRgn(DC, nullptr);
    // Tiles that start at 0, 10 and 20 reach into the 25 pixels in each direction, the third one
    // partly: 3 * 3 = 9.
    EXPECT_EQ(Draws, 9) << "only the tiles the repainted corner shows";
}

TEST(ImageControl, TheOpaqueFlagReflectsThePicture) {
    TBitmap Solid(30, 20, TPixelFormat::pf24bit);
    const struct {
        const char* What;
        std::function<void(CImage&)> Set;
        bool Opaque;
    } Cases[] = {
        {"solid bitmap stretched", [&](CImage& I) { SetGraphic(I, Solid); }, true},
        {"PNG with alpha", [](CImage& I) { SetGraphic(I, *Quadrants(30, 20, 128)); }, false},
        {"opaque PNG", [](CImage& I) { SetGraphic(I, *Quadrants(30, 20)); }, true},
        {"bitmap made transparent",
         [&](CImage& I) {
             SetGraphic(I, Solid);
             I.SetTransparentGraphic(true);
         },
         false},
        {"faded",
         [&](CImage& I) {
             SetGraphic(I, Solid);
             I.SetOpacity(200);
         },
         false},
        {"not covering",
         [&](CImage& I) {
             SetGraphic(I, Solid);
             // Centred at its own size, the 30 x 20 bitmap leaves most of the default 150 x 100
             // control uncovered.
             I.SetDrawMode(TDrawMode::Center);
         },
         false},
        {"inset",
         [&](CImage& I) {
             SetGraphic(I, Solid);
             // A single uncovered pixel along the edges is enough to lose the flag, for the parent
             // has to paint there.
             I.SetInflationValue(-1);
         },
         false},
    };
    for (const auto& C : Cases) {
        TProbe Image(nullptr);
        // Stretch makes the picture fill the control, so coverage doesn't decide unless a case
        // changes it. Each case gets a new control, so no setting carries over.
        Image.SetDrawMode(TDrawMode::Stretch);
        C.Set(Image);
        EXPECT_EQ(Image.Opaque(), C.Opaque) << C.What;
    }
}

TEST(ImageControl, CanvasOnlyForBitmapsAndTheCachedCopy) {
    TProbe Image(nullptr);
    Image.SetBounds(0, 0, 30, 20);
    // Asking for the canvas is what creates the bitmap, in the control's size at that moment; the
    // picture has no graphic before.
    platform::TCanvas& Blank = Image.GetCanvas();
    auto* Made = dynamic_cast<TBitmap*>(Image.GetPicture().GetGraphic());
    ASSERT_NE(Made, nullptr) << "an empty picture gets a bitmap";
    EXPECT_EQ(Made->GetWidth(), 30);
    EXPECT_EQ(Made->GetHeight(), 20);
    EXPECT_EQ(&Blank, &Made->GetCanvas());
    EXPECT_EQ(&Image.GetCachedCanvas(), &Blank) << "without the cache, the picture's canvas";

    Image.SetDrawCache(true);
    ASSERT_NE(Image.CachedBitmap(), nullptr);
    EXPECT_EQ(Image.CachedBitmap()->GetWidth(), 30);
    EXPECT_EQ(&Image.GetCachedCanvas(), &Image.CachedBitmap()->GetCanvas());
    Image.SetBounds(0, 0, 44, 33);
    EXPECT_EQ(Image.CachedBitmap()->GetHeight(), 33) << "the copy follows the control's size";
    Image.SetDrawCache(false);
    EXPECT_EQ(Image.CachedBitmap(), nullptr);
    // A new bitmap may land at the address of the old one, so the allocation count is compared and
    // not the pointer.
    const long Before = TBitmap::AllocationCount();
    Image.SetDrawCache(true);
    EXPECT_GT(TBitmap::AllocationCount(), Before) << "a new copy";

    // The copy receives what the control draws.
    Image.SetDrawMode(TDrawMode::Stretch);
    SetGraphic(Image, *Quadrants(8, 8));
    TSurface Target(44, 33);
    Image.PaintOn(Target);
    std::uint32_t P;
    // Reads pixel (5, 5) at four bytes a pixel. The bytes lie as blue, green, red, alpha, so on a
    // little-endian machine the value is 0xAARRGGBB and red is 0xFF0000, the reverse of a
    // COLORREF. The mask leaves the alpha out.
    std::memcpy(&P, Image.CachedBitmap()->ScanLine(5) + 5 * 4, 4);
    EXPECT_EQ(P & 0xFFFFFF, 0xFF0000u);

    // Drawing on the picture's bitmap shows at the next paint.
    platform::TBitmap Drawn(8, 8, TPixelFormat::pf24bit);
    SetGraphic(Image, Drawn);
    TSurface Untouched(44, 33);
    Image.PaintOn(Untouched);
    // Nothing has been drawn on the new bitmap yet, and its pixels are expected to be black, which
    // sets it apart from the white surface.
    ExpectColour(Untouched, 20, 15, 0, 0, 0, 0);
    // The cache is still switched on here, so the cached copy mustn't hide a change made straight
    // on the picture's canvas.
    Image.GetCanvas().GetBrush().SetColor(RGB(0, 0, 255));
    Image.GetCanvas().FillRect({0, 0, 8, 8});
    TSurface After(44, 33);
    Image.PaintOn(After);
    ExpectColour(After, 20, 15, 0, 0, 255, 0);

    SetGraphic(Image, *Quadrants(8, 8));
    try {
        // Unlike the empty picture above, a PNG must not be replaced by a bitmap; the call has to
        // throw, and getting past it is the failure.
        Image.GetCanvas();
        ADD_FAILURE() << "a PNG gave a canvas";
    } catch (const platform::EInvalidOperation& E) {
        EXPECT_STREQ(E.what(), "Can only modify an image if it contains a bitmap");
    }
}

TEST(ImageControl, AutoSizeAndInflate) {
    TProbe Image(nullptr);
    Image.SetBounds(5, 6, 150, 100);
    Image.SetAlign(platform::TAlign::alTop);
    Image.SetAutoSize(true);
    SetGraphic(Image, *Quadrants(40, 30));
    // The top alignment leaves the width of 150 alone and the height follows the picture: 6 + 30 =
    // 36.
    EXPECT_EQ(Image.BoundsRect(), (TRect{5, 6, 155, 36})) << "top-aligned: the width stays";
    Image.SetAlign(platform::TAlign::alNone);
    SetGraphic(Image, *Quadrants(42, 32));
    EXPECT_EQ(Image.BoundsRect(), (TRect{5, 6, 47, 38}));

    // The arguments go clockwise from the top: the top moves from 6 to 5, the right from 47 to 49,
    // the bottom from 38 to 41 and the left from 5 to 1. Auto size is still on and must not pull
    // the box back to the picture.
    Image.Inflate(1, 2, 3, 4);
    EXPECT_EQ(Image.BoundsRect(), (TRect{1, 5, 49, 41}));
}

giftest::TGif TwoColourGif() {
    giftest::TGif G;
    G.Width = G.Height = 4;
    G.Palette = {{255, 0, 0}, {0, 0, 255}};
    for (std::uint8_t C : {0, 1}) {
        giftest::TFrame F;
        F.Width = F.Height = 4;
        F.DelayCentiseconds = 2;
        // Each frame is 4 x 4 = 16 pixels of a single palette index, so frame 0 is all red and
        // frame 1 all blue, and one pixel tells which is shown.
        F.Indices.assign(16, C);
        G.Frames.push_back(F);
    }
    return G;
}

TEST(ImageControl, GifSettingsDriveTheAnimation) {
    TProbe Image(nullptr);
    Image.GetGifSettings()->SetAnimationSpeed(300);
    EXPECT_EQ(Image.GetGifSettings()->GetAnimationSpeed(), 300) << "stored without a GIF";
    Image.GetGifSettings()->SetAnimationSpeed(100);

    Image.GetPicture().LoadFromBuffer(giftest::Encode(TwoColourGif()));
    auto* Gif = dynamic_cast<platform::TGifImage*>(Image.GetPicture().GetGraphic());
    ASSERT_NE(Gif, nullptr);
    // Loading alone starts nothing, because the settings are disabled by default; enabling them
    // has to reach the graphic that is already there.
    EXPECT_FALSE(Gif->GetAnimate());
    Image.GetGifSettings()->SetEnable(true);
    EXPECT_TRUE(Gif->Playing());
    EXPECT_EQ(Gif->GetAnimateLoop(), platform::TGifLoop::glContinuously);
    Image.GetGifSettings()->SetAnimationSpeed(0);
    EXPECT_FALSE(Gif->Playing()) << "no speed holds the frame";
    Image.GetGifSettings()->SetAnimationSpeed(250);
    // Enable was left on while the speed was 0, so a new speed is enough to resume.
    EXPECT_TRUE(Gif->Playing());
    EXPECT_EQ(Gif->GetAnimationSpeed(), 250);

    // The animated graphic draws its current frame.
    Image.SetDrawMode(TDrawMode::Stretch);
    Gif->SetCurrentFrame(1);
    TSurface Target(150, 100);
    Image.PaintOn(Target);
    ExpectColour(Target, 75, 50, 0, 0, 255);

    // A new settings object is disabled and has a speed of 100. Handing it over must stop the
    // running GIF and replace the 250 set before.
    CImageGif Off;
    Image.SetGifSettings(&Off);
    EXPECT_FALSE(Gif->Playing());
    EXPECT_EQ(Image.GetGifSettings()->GetAnimationSpeed(), 100);
}

// An image control on a shown form that keeps what each of its paints drew.
class TRecorder : public CImage {
public:
    using CImage::CImage;
    // As large as the control that TShownImage makes, so the recorded paint isn't cut off.
    TBitmap Shot{40, 30, TPixelFormat::pf24bit};
    int Paints = 0;
    platform::TColor Shown() { return Shot.GetCanvas().GetPixel(20, 15); }

protected:
    // The DC passed in goes unused: the drawing is sent to Shot, where it can be read without
    // depending on what the screen shows. Shot is cleared to black first, so a paint that draws
    // nothing can't pass off the previous picture as its own.
    void Paint(HDC) override {
        ++Paints;
        Shot.GetCanvas().GetBrush().SetColor(clBlack);
        Shot.GetCanvas().FillRect({0, 0, 40, 30});
        CImage::Paint(Shot.GetCanvas().GetHandle());
    }
};

struct TShownImage {
    // Declared before Form and Image because their initialisers take its address, and members are
    // initialised in the order of declaration.
    platform::TComponent Owner{nullptr};
    platform::TForm* Form = platform::Create<platform::TForm>(&Owner);
    TRecorder* Image = platform::Create<TRecorder>(&Owner);
    TShownImage() {
        Form->SetClientSize(60, 50);
        Image->SetParent(Form);
        Image->SetBounds(0, 0, 40, 30);
        Image->SetDrawMode(TDrawMode::Stretch);
        Form->Show();
        Settle();
    }
    // UpdateWindow delivers a pending paint at once and ProcessMessages serves what is queued, so
    // no earlier paint is left over to disturb the counts taken next.
    void Settle() {
        UpdateWindow(Form->Handle());
        platform::Application().ProcessMessages();
    }
};

TEST(ImageControl, IncrementalDisplayPaintsAPictureWhileItLoads) {
    for (const bool Incremental : {false, true}) {
        SCOPED_TRACE(Incremental ? "incremental" : "at the end");
        TShownImage S;
        TRecorder& Image = *S.Image;
        TBitmap Green(4, 4, TPixelFormat::pf24bit);
        Green.GetCanvas().GetBrush().SetColor(RGB(0, 255, 0));
        Green.GetCanvas().FillRect({0, 0, 4, 4});
        SetGraphic(Image, Green);
        S.Settle();
        ASSERT_EQ(Image.Shown(), RGB(0, 255, 0)) << "the form paints the control";
        Image.SetIncrementalDisplay(Incremental);
        // Starts at -1, a count no paint can give, so the test fails if the event never comes with
        // RedrawNow set.
        int Steps = 0, PaintsAtFirstFrame = -1;
        platform::TColor ShownAtFirstFrame = 0;
        Image.OnProgress = [&](platform::TGraphic* Sender, platform::TProgressStage, std::uint8_t,
                               bool RedrawNow, const TRect&, const std::wstring&) {
            ++Steps;
            EXPECT_NE(Sender, Image.GetPicture().GetGraphic()) << "a new graphic loads";
            if (RedrawNow) {
                PaintsAtFirstFrame = Image.Paints;
                ShownAtFirstFrame = Image.Shown();
            }
        };
        const int PaintsBefore = Image.Paints;
        // The test serves no messages during the load, so a paint counted at the first frame was
        // brought about by the load itself. The control must have finished it before it passes the
        // event on, since the handler reads the count and the pixel.
        Image.GetPicture().LoadFromBuffer(giftest::Encode(TwoColourGif()));
        EXPECT_EQ(Steps, 4) << "the control passes every step on";
        EXPECT_EQ(PaintsAtFirstFrame, PaintsBefore + (Incremental ? 1 : 0));
        EXPECT_EQ(ShownAtFirstFrame, Incremental ? RGB(255, 0, 0) : RGB(0, 255, 0));
        S.Settle();
        EXPECT_EQ(Image.Shown(), RGB(255, 0, 0));

        // A load broken off after its first was shown: the old picture comes back.
        SetGraphic(Image, Green);
        S.Settle();
        Image.OnProgress = [](platform::TGraphic*, platform::TProgressStage, std::uint8_t,
                              bool RedrawNow, const TRect&, const std::wstring&) {
            if (RedrawNow)
                throw std::runtime_error("stop");
        };
        EXPECT_THROW(Image.GetPicture().LoadFromBuffer(giftest::Encode(TwoColourGif())),
                     std::runtime_error);
        // No message has been served since the throw, so the recorder still holds what was painted
        // last: the red first frame if the display is incremental, otherwise the green picture.
        // The next Settle must find a repaint waiting that brings green back.
        EXPECT_EQ(Image.Shown(), Incremental ? RGB(255, 0, 0) : RGB(0, 255, 0));
        S.Settle();
        EXPECT_EQ(Image.Shown(), RGB(0, 255, 0));
    }
}

// A graphic kind of the test's own: "SQ", then one byte of red, green and blue; a square
// of 8 pixels in that colour.
struct TSquare : platform::TBitmap {
    TSquare() : TBitmap(8, 8, TPixelFormat::pf24bit) {}
    void LoadFromBuffer(std::span<const std::uint8_t> Data) override {
        // The length is tested first, so the bytes read here and below are known to exist. An
        // exact 5 is required, which is why the three-byte Junk is refused despite its right
        // start.
        if (Data.size() != 5 || Data[0] != 'S' || Data[1] != 'Q')
            throw platform::EInvalidGraphic("not a square");
        GetCanvas().GetBrush().SetColor(RGB(Data[2], Data[3], Data[4]));
        GetCanvas().FillRect({0, 0, 8, 8});
    }
    std::unique_ptr<platform::TGraphic> Clone() const override {
        // Copies stay of this class, so the dynamic_cast in the test also finds the type in a
        // copied picture.
        auto Copy = std::make_unique<TSquare>();
        Copy->Assign(*this);
        return Copy;
    }
};

TEST(ImageControl, AnUnknownKindOfPictureIsLoadedByTheClassTheEventNames) {
    TProbe Image(nullptr);
    Image.SetDrawMode(TDrawMode::Stretch);
    const std::vector<std::uint8_t> Square{'S', 'Q', 0, 0, 255}, Junk{'S', 'Q', 1};
    EXPECT_THROW(Image.GetPicture().LoadFromBuffer(Square), platform::EInvalidGraphic)
        << "without the event";

    int Asked = 0;
    Image.OnFindGraphicClass = [&](platform::TPicture* Sender,
                                   const platform::TFindGraphicClassContext& Context,
                                   platform::TGraphicClass& Class) {
        ++Asked;
        EXPECT_EQ(Sender, &Image.GetPicture());
        // Looks at the first byte alone, so Junk is given to TSquare and refused there, while
        // content starting with X leaves Class as it was. The two failing loads below thus take
        // different ways.
        if (Context.Data.size() >= 2 && Context.Data[0] == 'S')
            Class = [] { return std::make_unique<TSquare>(); };
    };
    Image.GetPicture().LoadFromBuffer(Square);
    ASSERT_NE(dynamic_cast<TSquare*>(Image.GetPicture().GetGraphic()), nullptr);
    TSurface Target(150, 100);
    Image.PaintOn(Target);
    ExpectColour(Target, 75, 50, 0, 0, 255, 0);

    // A known kind never asks; content the named class refuses, or that the event leaves
    // unnamed, keeps the picture.
    Image.GetPicture().LoadFromBuffer(giftest::Encode(TwoColourGif()));
    EXPECT_EQ(Asked, 1);
    platform::TGraphic* Kept = Image.GetPicture().GetGraphic();
    EXPECT_THROW(Image.GetPicture().LoadFromBuffer(Junk), platform::EInvalidGraphic);
    EXPECT_THROW(Image.GetPicture().LoadFromBuffer(std::vector<std::uint8_t>{'X', 'Y'}),
                 platform::EInvalidGraphic);
    // One call for Square and one for each of the two refused buffers; the first attempt came
    // before the handler was set and the GIF didn't need it.
    EXPECT_EQ(Asked, 3);
    // The address is compared, so a reloaded or cloned picture of the same look wouldn't do.
    EXPECT_EQ(Image.GetPicture().GetGraphic(), Kept);
}

// GetPixel returns a colour without alpha, so the byte is read from the row: the fourth of pixel
// X, for example byte 12 * 4 + 3 = 51. The bitmap must have 32 bits a pixel.
void ExpectAlpha(TBitmap& B, int X, int Y, int Alpha) {
    EXPECT_EQ(B.ScanLine(Y)[X * 4 + 3], Alpha) << "at " << X << "," << Y;
}

// A form on a desktop that composes its windows, as Windows' does (Wine's does not).
struct TComposedForm : platform::TForm {
    using platform::TForm::TForm;
    bool GlassFrameExtended() const override { return GetGlassFrame().Enabled; }
};

// BeginBufferedPaint reports failure by a null handle, and this does the same without setting the
// DC, so PaintOpaqueOnGlass has to fall back on a buffer of its own.
HPAINTBUFFER WINAPI FailingBegin(HDC, const RECT*, BP_BUFFERFORMAT, BP_PAINTPARAMS*, HDC*) {
    return nullptr;
}

TEST(ImageControl, OnGlassTheDrawingIsOpaqueWithOrWithoutBufferedPaint) {
    for (TBeginBufferedPaint Begin : {TBeginBufferedPaint(BeginBufferedPaint), &FailingBegin}) {
        // Clear black glass; the drawing fills the left half of the area in red.
        TBitmap Glass(40, 20, TPixelFormat::pf32bit);
        HDC DC = Glass.GetCanvas().GetHandle();
        SetViewportOrgEx(DC, 5, 0, nullptr);
        // With the origin at 5 the area covers columns 10 to 29 and rows 2 to 11 of the bitmap,
        // and the red part columns 10 to 19. So (12, 5) is red, (25, 5) is in the undrawn half,
        // and (5, 5) and (12, 15) lie outside.
        PaintOpaqueOnGlass(
            DC, {5, 2, 25, 12},
            [](HDC Buffer) {
                RECT R{5, 2, 15, 12};
                HBRUSH Red = CreateSolidBrush(RGB(255, 0, 0));
                // GDI's FillRect doesn't set a useful alpha in a 32-bit bitmap, so the 255
                // expected below has to come from PaintOpaqueOnGlass.
                FillRect(Buffer, &R, Red);
                DeleteObject(Red);
            },
            Begin);
        // GetPixel goes through the origin and ScanLine doesn't; at 0 both mean the same pixel.
        SetViewportOrgEx(DC, 0, 0, nullptr);
        const bool Fallback = Begin == &FailingBegin;
        ExpectAlpha(Glass, 12, 5, 255);
        ExpectColour(Glass, 12, 5, 255, 0, 0, 0);
        SCOPED_TRACE(Fallback ? "plain double buffering" : "buffered paint");
        ExpectAlpha(Glass, 25, 5, 255); // beneath the clear part, made opaque
        ExpectColour(Glass, 25, 5, 0, 0, 0, 0);
        ExpectAlpha(Glass, 5, 5, 0); // outside the area nothing changes
        ExpectAlpha(Glass, 12, 15, 0);
    }

    // The control takes that way for a graphic without alpha of its own.
    TProbe Image(nullptr);
    Image.SetBounds(0, 0, 20, 20);
    Image.SetDrawMode(TDrawMode::Stretch);
    TComposedForm Form(nullptr);
    Form.SetGlassFrame({.Enabled = true, .Top = 30});
    Image.SetParent(&Form);
    TBitmap Blue(4, 4, TPixelFormat::pf24bit);
    Blue.GetCanvas().GetBrush().SetColor(RGB(0, 0, 255));
    Blue.GetCanvas().FillRect({0, 0, 4, 4});
    SetGraphic(Image, Blue);
    TBitmap Glass(30, 30, TPixelFormat::pf32bit);
    Image.PaintOn(Glass, 5, 5);
    ExpectAlpha(Glass, 15, 15, 255);
    ExpectColour(Glass, 15, 15, 0, 0, 255, 0);
    ExpectAlpha(Glass, 2, 2, 0);
    // Form is declared after Image and so destroyed before it; the control is taken off the form
    // while both exist.
    Image.SetParent(nullptr);
}

TEST(ImageControl, TheGlassWayIsTakenWhereTheFormsGlassLiesUnderTheControl) {
    TBitmap Blue(40, 40, TPixelFormat::pf24bit);
    Blue.GetCanvas().GetBrush().SetColor(RGB(0, 0, 255));
    Blue.GetCanvas().FillRect({0, 0, 40, 40});
    const auto AlphaBlue = Quadrants(40, 40, 255); // blue in its bottom left quadrant
    const platform::TGlassFrame Top{.Enabled = true, .Top = 30};
    const struct {
        const char* What;
        platform::TGlassFrame Frame;
        // The glass covers rows 0 to 29 and the control is 20 high. At 20 it spans 20 to 39 and
        // still touches the glass. On the panel, which starts at 25, a top of 0 becomes 25 and
        // touches it, while 10 becomes 35 and doesn't.
        int ImageTop;
        bool InPanel; // on a panel at (0, 25) instead of on the form itself
        bool WithAlpha;
        bool OnGlass;
        // Whether the opacity is ignored. It differs from OnGlass in the last case alone, where
        // the graphic's own alpha is blended even on glass.
        bool Opaque;
    } Cases[] = {
        {"inside the glass at the top", Top, 5, false, false, true, true},
        {"reaching into it from below", Top, 20, false, false, true, true},
        {"below it", Top, 40, false, false, false, false},
        {"on a panel that takes it onto the glass", Top, 0, true, false, true, true},
        {"on a panel that takes it below", Top, 10, true, false, false, false},
        {"a sheet of glass",
         {.Enabled = true, .SheetOfGlass = true},
         200,
         false,
         false,
         true,
         true},
        {"the frame off", {.Enabled = false, .Top = 30}, 5, false, false, false, false},
        {"a graphic with alpha of its own", Top, 5, false, true, true, false},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.What);
        TComposedForm Form(nullptr);
        Form.SetGlassFrame(Case.Frame);
        platform::TWinControl Panel(nullptr);
        Panel.SetBounds(0, 25, 300, 300);
        Panel.SetParent(&Form);
        TProbe Image(nullptr);
        Image.SetDrawMode(TDrawMode::Stretch);
        Image.SetBounds(10, Case.ImageTop, 20, 20);
        Image.SetParent(Case.InPanel ? &Panel : static_cast<platform::TWinControl*>(&Form));
        SetGraphic(Image, Case.WithAlpha ? static_cast<platform::TGraphic&>(*AlphaBlue) : Blue);
        Image.SetOpacity(128);
        EXPECT_EQ(Image.PaintsOnGlass(), Case.OnGlass);
        // The glass way draws opaque whatever the opacity; the other blends.
        TSurface Target(20, 20, clBlack);
        // Painted at the target's corner in every case, so the choice of way must come from the
        // control's place in its form and not from the DC.
        Image.PaintOn(Target);
        // The point (5, 15) is in the bottom left quadrant, blue in both pictures. Blended at 128
        // over black it gives 128, drawn opaque 255.
        ExpectColour(Target, 5, 15, 0, 0, Case.Opaque ? 255 : 128, 4);
        Image.SetParent(nullptr);
    }
}

} // namespace
