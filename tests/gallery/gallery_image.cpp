// The image control: one picture in every draw mode, faded, mirrored and inset, and an
// animated GIF that the page encodes itself.

#include <windows.h>

#include "platform/bitmap.h"
#include "platform/wic_picture.h"
#include "tests/gallery/gallery_caption.h"
#include "tests/gallery/gallery_page.h"
#include "tests/unit/gif_test_writer.h"
#include "toolkit/controls/image.h"
#include "toolkit/core/windows_control.h"
#include "toolkit/drawing/graphics.h"
#include "toolkit/theme/theme_manager.h"

using namespace quill;
using platform::Create;

namespace {

// The picture is smaller than its cell and of another shape, 64 : 40 = 1.6 against 130 : 100 =
// 1.3, so modes that keep the proportions look different from those that do not.
constexpr int CellWidth = 130, CellHeight = 100;
constexpr int PictureWidth = 64, PictureHeight = 40;

// Red, green / blue, yellow quadrants.
void PaintQuadrants(platform::TBitmap& Picture) {
    Picture.SetPixelFormat(platform::TPixelFormat::pf24bit);
    Picture.SetSize(PictureWidth, PictureHeight);
    platform::TCanvas& C = Picture.GetCanvas();
    const int HW = PictureWidth / 2, HH = PictureHeight / 2;
    // Four different corners make a mirrored picture easy to tell: flipped both ways, yellow moves
    // from the bottom right to the top left. The colours are 0xBBGGRR, so 0x00FFFF is yellow.
    const struct {
        TRect R;
        TColor Colour;
    } Parts[] = {{{0, 0, HW, HH}, 0x0000FF},
                 {{HW, 0, PictureWidth, HH}, 0x00FF00},
                 {{0, HH, HW, PictureHeight}, 0xFF0000},
                 {{HW, HH, PictureWidth, PictureHeight}, 0x00FFFF}};
    for (const auto& P : Parts) {
        C.GetBrush().SetColor(P.Colour);
        C.FillRect(P.R);
    }
}

// Two frames, magenta and cyan, half a second each, for ever.
std::vector<std::uint8_t> BlinkingGif() {
    giftest::TGif Gif;
    Gif.Width = 16;
    Gif.Height = 16;
    // Palette entries are in red, green, blue order, unlike the TColor values above: {0, 255, 255}
    // is cyan here.
    Gif.Palette = {{255, 0, 255}, {0, 255, 255}};
    // In a GIF's loop extension a count of 0 means repeating without end.
    Gif.LoopCount = 0;
    for (std::uint8_t Index : {0, 1}) {
        giftest::TFrame Frame;
        Frame.Width = Frame.Height = 16;
        Frame.DelayCentiseconds = 50;
        // One palette index per pixel, 16 * 16 = 256, all the same, so each frame is a single flat
        // colour. The count must follow Width and Height if they change.
        Frame.Indices.assign(256, Index);
        Gif.Frames.push_back(Frame);
    }
    return giftest::Encode(Gif);
}

// One cell of the page. Setup is a plain function pointer, so the lambdas given for it must not
// capture anything. A null Setup marks the cell that shows the GIF instead of the shared picture.
struct TCell {
    const wchar_t* Caption;
    void (*Setup)(CImage&);
};

void Build(gallery::TPageContext& Context) {
    platform::TForm* form = Context.Form;
    platform::TBitmap Picture;
    PaintQuadrants(Picture);

    const TCell Cells[] = {
        {L"Fill", [](CImage& I) { I.SetDrawMode(TDrawMode::Fill); }},
        {L"Fit", [](CImage& I) { I.SetDrawMode(TDrawMode::Fit); }},
        {L"Stretch", [](CImage& I) { I.SetDrawMode(TDrawMode::Stretch); }},
        {L"Center", [](CImage& I) { I.SetDrawMode(TDrawMode::Center); }},
        {L"CenterFill", [](CImage& I) { I.SetDrawMode(TDrawMode::CenterFill); }},
        {L"Center3Fill", [](CImage& I) { I.SetDrawMode(TDrawMode::Center3Fill); }},
        {L"CenterFit", [](CImage& I) { I.SetDrawMode(TDrawMode::CenterFit); }},
        {L"Normal", [](CImage& I) { I.SetDrawMode(TDrawMode::Normal); }},
        {L"Tile", [](CImage& I) { I.SetDrawMode(TDrawMode::Tile); }},
        {L"Opacity 50 %",
         [](CImage& I) {
             // This cell and the two after it use Stretch, so that the picture covers the cell and
             // the effect can be seen over its whole area.
             I.SetDrawMode(TDrawMode::Stretch);
             // 128 of 255 is about 50 %, as the caption says.
             I.SetOpacity(128);
         }},
        {L"FlipX, FlipY",
         [](CImage& I) {
             I.SetDrawMode(TDrawMode::Stretch);
             I.SetFlipX(true);
             I.SetFlipY(true);
         }},
        {L"Inflation -10",
         [](CImage& I) {
             I.SetDrawMode(TDrawMode::Stretch);
             I.SetInflationValue(-10);
         }},
        {L"GIF", nullptr},
    };
    int Index = 0;
    for (const TCell& Cell : Cells) {
        // Five cells to a row. Index 7 is column 2 of row 1, so X = 20 + 2 * 145 = 310 and Y = 20
        // + 160 = 180. The 145 leaves 15 between cells, and the 160 holds the image, the gap of 6
        // and the caption of 24, with 30 to spare.
        const int X = 20 + (Index % 5) * 145;
        const int Y = 20 + (Index / 5) * 160;
        auto* Image = Create<CImage>(form);
        Image->SetParent(Context.Host);
        Image->SetBounds(X, Y, CellWidth, CellHeight);
        if (Cell.Setup) {
            // The picture is set before Setup runs, so each Setup works on an image that already
            // has its content.
            Image->GetPicture().SetGraphic(&Picture);
            Cell.Setup(*Image);
        } else {
            // The GIF is encoded in memory, so the page needs no file on disk. The frames are
            // loaded before the animation is switched on.
            Image->GetPicture().LoadFromBuffer(BlinkingGif());
            Image->SetDrawMode(TDrawMode::Stretch);
            Image->GetGifSettings()->SetEnable(true);
        }
        auto* Caption = Create<gallery::TThemeCaption>(form);
        Caption->SetParent(Context.Host);
        Caption->SetBounds(X, Y + CellHeight + 6, CellWidth, 24);
        Caption->Text = Cell.Caption;
        ++Index;
    }
}

gallery::TPageRegistration Registration("image", Build);

} // namespace
