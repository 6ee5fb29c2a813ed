/*
 * Checks the icon descriptor, the view that draws it and the standard icon control, down to single
 * pixels. The descriptor tests work on plain objects and off-screen bitmaps, counting change
 * reports through a handler. Most control tests build a scene, set properties, ask for the window
 * handle and then read the control's front buffer directly, without pumping messages, so a setter
 * must have repainted by the time it returns. Expected colours are taken from the theme manager
 * where they depend on the theme, and the last tests cover repeated repainting and extreme
 * property values.
 */
#include <windows.h>

#include "platform/forms.h"
#include "toolkit/controls/icon_view.h"
#include "toolkit/controls/standard_icon.h"
#include "toolkit/drawing/glyphs.h"
#include "toolkit/drawing/icon_select.h"
#include "toolkit/theme/theme_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <limits>
#include <string>
#include <vector>

using namespace quill;
using platform::Create;
using platform::TComponent;
using platform::TForm;

namespace {

// Colours hold blue in the high byte and red in the low one, the reverse of the usual web
// notation.
constexpr TColor Red = 0x0000FF, Blue = 0xFF0000, White = 0xFFFFFF;

// Compares channel by channel, with the limit included: at tolerance 8, 0x808080 is near 0x888880
// but not 0x898080. The casts to int keep a negative difference from wrapping around.
bool Near(TColor a, TColor b, int tolerance = 8) {
    for (int shift : {0, 8, 16})
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > tolerance)
            return false;
    return true;
}

// A control with its last frame readable.
template <class Base>
class TReadable : public Base {
public:
    using Base::Base;
    TColor Pixel(int X, int Y) {
        return GetPixel(this->FrontBuffer().GetCanvas().GetHandle(), X, Y) & 0xFFFFFF;
    }
    // Bounds of the pixels within Tolerance of Color.
    TRect Bounds(TColor Color, int Tolerance = 40) {
        // Starts inside out, so that the first match sets all four sides. Right and Bottom are
        // exclusive: a single match at (3, 4) gives {3, 4, 4, 5}. Without a match the rectangle
        // stays inverted, with Left and Top at the control's size and Right and Bottom at 0.
        TRect B{this->GetWidth(), this->GetHeight(), 0, 0};
        for (int y = 0; y < this->GetHeight(); ++y)
            for (int x = 0; x < this->GetWidth(); ++x)
                if (Near(Pixel(x, y), Color, Tolerance))
                    B = {std::min(B.Left, x), std::min(B.Top, y), std::max(B.Right, x + 1),
                         std::max(B.Bottom, y + 1)};
        return B;
    }
};
using TView = TReadable<FXIconView>;
using TStandard = TReadable<FXStandardIcon>;

// Owner is declared before Form because Form's initialiser already needs its address. Form and the
// added controls are all created with Owner as their owner, so the raw pointers are good only as
// long as the scene lives.
struct TScene {
    TComponent Owner{nullptr};
    TForm* Form = Create<TForm>(&Owner);
    TScene() { Form->SetClientSize(500, 200); }
    template <class T>
    T* Add(TRect Bounds) {
        T* c = Create<T>(&Owner);
        c->SetParent(Form);
        c->SetBoundsRect(Bounds);
        return c;
    }
    // Asks only for the window handle. The tests set up their controls first and call this before
    // reading pixels.
    void Show() { Form->HandleNeeded(); }
};

// Switches the theme manager's icon font for one scope. The old name is saved in the initialiser
// list, before the body replaces it, and the destructor puts it back even when an assertion leaves
// the test early.
class TIconFontAs {
public:
    explicit TIconFontAs(const std::wstring& Face) : Saved(ThemeManager->GetIconFont()) {
        ThemeManager->SetIconFont(Face);
    }
    ~TIconFontAs() { ThemeManager->SetIconFont(Saved); }

private:
    std::wstring Saved;
};

// GDI objects of this process. Wine answers GetGuiResources with 0, so there the process's
// GDI handle table (which the process environment block points to, laid out as on Windows)
// is counted instead.
long GdiObjectCount() {
    // A count of 0 is taken as "not available" and leads to the table walk below.
    if (DWORD Count = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS))
        return static_cast<long>(Count);
    struct TEntry {
        std::uint64_t Object;
        std::uint16_t ProcessId, Count;
        std::uint16_t Unique;
        std::uint8_t Type, Flags;
        std::uint64_t UserPointer;
    };
    // The table is indexed by entry, so a size other than 8 + 2 + 2 + 2 + 1 + 1 + 8 = 24 bytes
    // would shift each entry after the first.
    static_assert(sizeof(TEntry) == 24);
    const std::uint8_t* Peb = nullptr;
    // On 64-bit Windows gs points to the thread's environment block, which holds the address of
    // the process block at 0x60. The GNU assembly syntax ties this function to x64 and to
    // compilers that accept it.
    asm("mov %%gs:0x60, %0" : "=r"(Peb));
    const auto* Table = *reinterpret_cast<const TEntry* const*>(Peb + 0xF8);
    // The caller asserts a count above 0, so -1 stops the test rather than letting it compare two
    // meaningless numbers.
    if (!Table)
        return -1;
    long Count = 0;
    // Walks all 65536 slots and takes a non-zero Type as a slot in use. The result serves to
    // compare one moment with another, not as an exact figure.
    for (int i = 0; i < 0x10000; ++i)
        if (Table[i].Type != 0)
            ++Count;
    return Count;
}

// Asks the theme manager on each call, so the expected colour follows the theme in force instead
// of assuming light or dark.
TColor Foreground() {
    return ThemeManager->SystemColor->GetForeGround();
}

} // namespace

TEST(IconSelect, EnablingRestoresTheTypeItHadAndAFreshOneShowsTheStar) {
    FXIconSelect Icon;
    EXPECT_FALSE(Icon.GetEnabled());
    EXPECT_EQ(Icon.GetIconType(), FXIconType::None);
    EXPECT_EQ(Icon.GetSelectSegoe(), std::wstring(1, glyph::FavoriteStar));
    EXPECT_EQ(Icon.GetSelectImageIndex(), 0);
    // There is no earlier type to go back to here, so enabling falls back to the glyph type.
    Icon.SetEnabled(true);
    EXPECT_EQ(Icon.GetIconType(), FXIconType::SegoeIcon);

    Icon.SetIconType(FXIconType::BitMap);
    Icon.SetEnabled(false);
    EXPECT_EQ(Icon.GetIconType(), FXIconType::None);
    Icon.SetEnabled(true);
    EXPECT_EQ(Icon.GetIconType(), FXIconType::BitMap);

    // Disabling through SetTo also records the type passed in: the next line brings back
    // ImageList, not the BitMap used just before.
    Icon.SetTo(FXIconType::ImageList, false);
    Icon.SetEnabled(true);
    EXPECT_EQ(Icon.GetIconType(), FXIconType::ImageList);

    // By name, as a form file sets it.
    FXIconSelect Named;
    EXPECT_TRUE(platform::SetPropValue(Named, L"Enabled", true));
    EXPECT_EQ(platform::GetPropValue(Named, L"IconType"),
              platform::TPropValue(static_cast<long long>(FXIconType::SegoeIcon)));
}

TEST(IconSelect, ChangesAreReportedOnlyForTheSourceInUse) {
    platform::TBitmap Square(8, 8);
    platform::TPicture Picture;
    Picture.SetGraphic(&Square);
    struct TCase {
        const char* What;
        FXIconType Type;
        std::function<void(FXIconSelect&)> Change;
        int Expected;
    };
    // Each row changes one source while the icon uses Type, and expects a report only when the two
    // belong together. The new values differ from the defaults (index 3 against 0, another glyph
    // than the star), so a missing report cannot be put down to an unchanged value; the last row
    // covers that case on purpose.
    const TCase Cases[] = {
        {"glyphs of a glyph icon", FXIconType::SegoeIcon,
         [](FXIconSelect& I) { I.SetSelectSegoe(L"\xE711"); }, 1},
        {"glyphs of a picture icon", FXIconType::Image,
         [](FXIconSelect& I) { I.SetSelectSegoe(L"\xE711"); }, 0},
        {"index of a list icon", FXIconType::ImageList,
         [](FXIconSelect& I) { I.SetSelectImageIndex(3); }, 1},
        {"index of a glyph icon", FXIconType::SegoeIcon,
         [](FXIconSelect& I) { I.SetSelectImageIndex(3); }, 0},
        {"picture of a picture icon", FXIconType::Image,
         [&](FXIconSelect& I) { I.SetSelectPicture(Picture); }, 1},
        {"picture of a bitmap icon", FXIconType::BitMap,
         [&](FXIconSelect& I) { I.SetSelectPicture(Picture); }, 0},
        {"bitmap of a bitmap icon", FXIconType::BitMap,
         [&](FXIconSelect& I) { I.SetSelectBitmap(Square); }, 1},
        {"drawing inside the bitmap of a bitmap icon", FXIconType::BitMap,
         [](FXIconSelect& I) {
             // Nothing is set on the descriptor here. The report can only come about if the
             // descriptor listens to the bitmap it owns.
             I.GetSelectBitmap().GetCanvas().FillRect({0, 0, 1, 1});
         },
         1},
        {"drawing inside the bitmap of a glyph icon", FXIconType::SegoeIcon,
         [](FXIconSelect& I) {
             I.GetSelectBitmap().GetCanvas().FillRect({0, 0, 1, 1});
         },
         0},
        {"the same type again", FXIconType::SegoeIcon,
         [](FXIconSelect& I) { I.SetIconType(FXIconType::SegoeIcon); }, 0},
    };
    for (const TCase& Case : Cases) {
        FXIconSelect Icon;
        // The bitmap is set in every case, so that the drawing rows have an 8 x 8 surface to paint
        // on.
        Icon.SetSelectBitmap(Square);
        Icon.SetIconType(Case.Type);
        int Changes = 0;
        // Attached after the preparation, so that setting the bitmap and the type above is not
        // counted.
        Icon.OnChange = [&](platform::TPersistent*) { ++Changes; };
        Case.Change(Icon);
        EXPECT_EQ(Changes, Case.Expected) << Case.What;
    }
}

TEST(IconSelect, AssignCopiesTheSourceButNotTheTypeKeptForReEnabling) {
    FXIconSelect From, To;
    From.SetTo(FXIconType::ImageList, true);
    From.SetSelectSegoe(L"\xEA3A\xE73E");
    From.SetSelectImageIndex(7);
    To.SetTo(FXIconType::BitMap, true);
    To.SetEnabled(false); // keeps BitMap for re-enabling
    int Changes = 0;
    To.OnChange = [&](platform::TPersistent*) { ++Changes; };
    To.Assign(&From);
    // Type, glyphs and index all change, yet the copy is reported once, as a single change.
    EXPECT_EQ(Changes, 1);
    EXPECT_EQ(To.GetIconType(), FXIconType::ImageList);
    EXPECT_EQ(To.GetSelectSegoe(), L"\xEA3A\xE73E");
    EXPECT_EQ(To.GetSelectImageIndex(), 7);
    // Disabling now remembers the type in use, ImageList, so the BitMap kept from before the copy
    // must not come back.
    To.SetEnabled(false);
    To.SetEnabled(true);
    EXPECT_EQ(To.GetIconType(), FXIconType::ImageList);
}

TEST(IconSelect, PictureAndBitmapByNameAndInACopyByName) {
    using platform::GetPropValue;
    using platform::SetPropValue;
    using platform::TPersistent;
    // The bitmap is 4 wide and the picture 9, so a width alone tells which of the two arrived
    // where.
    platform::TBitmap Square(4, 3);
    Square.GetCanvas().GetBrush().SetColor(Red);
    Square.GetCanvas().FillRect({0, 0, 4, 3});
    platform::TPicture Photo;
    platform::TBitmap Wide(9, 2);
    Photo.SetGraphic(&Wide);

    FXIconSelect Icon;
    Icon.SetTo(FXIconType::BitMap, true);
    int Changes = 0;
    Icon.OnChange = [&](TPersistent*) { ++Changes; };
    EXPECT_TRUE(SetPropValue(Icon, L"SelectBitmap", static_cast<TPersistent*>(&Square)));
    EXPECT_EQ(Changes, 1);
    EXPECT_EQ(Icon.GetSelectBitmap().GetWidth(), 4);
    EXPECT_NE(&Icon.GetSelectBitmap(), &Square) << "copied, not taken";
    EXPECT_EQ(GetPropValue(Icon, L"SelectBitmap"),
              platform::TPropValue(static_cast<TPersistent*>(&Icon.GetSelectBitmap())));
    EXPECT_TRUE(SetPropValue(Icon, L"SelectPicture", static_cast<TPersistent*>(&Photo)));
    EXPECT_EQ(Changes, 1) << "the picture is not the source in use";
    EXPECT_EQ(Icon.GetSelectPicture().GetWidth(), 9);
    // A picture is an object too, but of the wrong class for this property: the setter by name
    // must throw rather than convert or ignore it.
    EXPECT_THROW(SetPropValue(Icon, L"SelectBitmap", static_cast<TPersistent*>(&Photo)),
                 platform::EConvertError);

    // A copy by name reaches the destination's own picture and bitmap.
    FXIconSelect To;
    platform::AssignPublished(To, Icon);
    EXPECT_EQ(To.GetIconType(), FXIconType::BitMap);
    EXPECT_EQ(To.GetSelectPicture().GetWidth(), 9);
    ASSERT_EQ(To.GetSelectBitmap().GetWidth(), 4);
    // (3, 2) is the last pixel of the 4 x 3 bitmap. Finding it red shows that the contents were
    // copied and not merely the size.
    EXPECT_EQ(GetPixel(To.GetSelectBitmap().GetCanvas().GetHandle(), 3, 2) & 0xFFFFFF, Red);

    // Null is a valid value for both properties and clears them: the bitmap becomes empty and the
    // picture loses its graphic.
    EXPECT_TRUE(SetPropValue(To, L"SelectBitmap", static_cast<TPersistent*>(nullptr)));
    EXPECT_TRUE(SetPropValue(To, L"SelectPicture", static_cast<TPersistent*>(nullptr)));
    EXPECT_TRUE(To.GetSelectBitmap().GetEmpty());
    EXPECT_EQ(To.GetSelectPicture().GetGraphic(), nullptr);
}

TEST(IconSelect, DrawsEachSourceIntoItsRectangle) {
    TIconFontAs None(L"");
    platform::TBitmap Target(60, 60, platform::TPixelFormat::pf32bit);
    platform::TCanvas& Canvas = Target.GetCanvas();
    auto Clear = [&] {
        Canvas.GetBrush().SetColor(White);
        Canvas.FillRect({0, 0, 60, 60});
    };
    // Anything not purely white counts as ink, so the blended edge pixels of a glyph count as
    // well.
    auto Inked = [&](int X, int Y) { return (Canvas.GetPixel(X, Y) & 0xFFFFFF) != White; };
    Canvas.GetFont().SetColor(clBlack);
    FXIconSelect Icon;

    // Two glyphs on top of each other, at the size that fits the first: a ring with a tick.
    Icon.SetTo(FXIconType::SegoeIcon, true);
    Icon.SetSelectSegoe(L"\xEA3A\xE73E");
    Clear();
    Icon.DrawIcon(Canvas, {5, 5, 55, 55});
    EXPECT_TRUE(Inked(30, 9)) << "the ring, within the font's margin of the box";
    EXPECT_TRUE(Inked(26, 40)) << "the tick inside it";
    EXPECT_FALSE(Inked(30, 20));

    // Two different cases: the second string has length 1 and so passes a test for emptiness,
    // although it holds nothing but a null character.
    for (const std::wstring& Nothing : {std::wstring(), std::wstring(1, L'\0')}) {
        Icon.SetSelectSegoe(Nothing);
        Clear();
        Icon.DrawIcon(Canvas, {5, 5, 55, 55});
        EXPECT_FALSE(Inked(30, 6)) << "no glyph, nothing drawn, no failure";
    }

    Icon.SetIconType(FXIconType::ImageList);
    // The glyph is set again so that a wrong fallback from the image list to the glyph would leave
    // ink and be noticed.
    Icon.SetSelectSegoe(L"\xEA3A");
    Clear();
    Icon.DrawIcon(Canvas, {5, 5, 55, 55});
    EXPECT_FALSE(Inked(30, 6)) << "an image list has nothing to draw";

    // A 2:1 picture fitted and centred: 60 x 30 from y 15.
    platform::TBitmap Wide(40, 20, platform::TPixelFormat::pf24bit);
    Wide.GetCanvas().GetBrush().SetColor(Red);
    Wide.GetCanvas().FillRect({0, 0, 40, 20});
    platform::TPicture Picture;
    Picture.SetGraphic(&Wide);
    Icon.SetSelectPicture(Picture);
    Icon.SetIconType(FXIconType::Image);
    Clear();
    Icon.DrawIcon(Canvas, {0, 0, 60, 60});
    // The scale is 60 / 40 = 1.5, so 20 rows become 30 and fill rows 15 to 44. The four samples
    // lie just outside and just inside the upper and lower edges.
    EXPECT_EQ(Canvas.GetPixel(30, 14) & 0xFFFFFF, White);
    EXPECT_EQ(Canvas.GetPixel(0, 15) & 0xFFFFFF, Red);
    EXPECT_EQ(Canvas.GetPixel(59, 44) & 0xFFFFFF, Red);
    EXPECT_EQ(Canvas.GetPixel(30, 45) & 0xFFFFFF, White);
}

TEST(IconView, TheIconIsASquareLaidOutInTheClientArea) {
    struct TCase {
        int Width, Height;
        double Scale;
        FXLayout Horizontal, Vertical;
        TRect Expected;
    };
    // The side is the shorter of width and height times Scale, and the rest is shared out by the
    // layout. Centred in 458 x 60, the side is 60 and the left edge (458 - 60) / 2 = 199. In 45 x
    // 50 the spare 5 rows put the top at 2, as the half is dropped.
    const TCase Cases[] = {
        {458, 60, 1.0, FXLayout::Center, FXLayout::Center, {199, 0, 259, 60}},
        {458, 60, 1.0, FXLayout::Ending, FXLayout::Center, {398, 0, 458, 60}},
        {458, 60, 0.5, FXLayout::Beginning, FXLayout::Ending, {0, 30, 30, 60}},
        {45, 50, 1.0, FXLayout::Center, FXLayout::Center, {0, 2, 45, 47}},
        {45, 50, 1.0, FXLayout::Center, FXLayout::Beginning, {0, 0, 45, 45}},
    };
    for (const TCase& Case : Cases) {
        TScene S;
        auto* View = S.Add<TView>(TRect::Bounds(0, 0, Case.Width, Case.Height));
        ASSERT_TRUE(platform::SetPropValue(*View, L"Scale", Case.Scale));
        View->SetLayoutHorizontal(Case.Horizontal);
        View->SetLayoutVertical(Case.Vertical);
        S.Show();
        EXPECT_EQ(View->GetIconRect(), Case.Expected) << Case.Width << " x " << Case.Height;
    }
}

TEST(IconView, DrawsItsGlyphInTheForegroundTheAccentOrGray) {
    TIconFontAs None(L"");
    TScene S;
    auto* View = S.Add<TView>(TRect::Bounds(0, 0, 60, 60));
    // The dotted name leads through the view's Image property to the descriptor it owns.
    ASSERT_TRUE(platform::SetPropValue(*View, L"Image.SelectSegoe", std::wstring(L"\xE73B")));
    S.Show();
    EXPECT_EQ(View->GetImage()->GetIconType(), FXIconType::SegoeIcon);
    // The glyph covers the centre of the view and leaves the corner at (1, 1) free, so one pixel
    // each is enough for foreground and background.
    EXPECT_TRUE(Near(View->Pixel(30, 30), Foreground(), 2));
    EXPECT_TRUE(Near(View->Pixel(1, 1), ThemeManager->SystemColor->GetBackGround(), 2));

    View->SetUseAccentAsForeground(true);
    EXPECT_TRUE(Near(View->Pixel(30, 30), ThemeManager->SystemColor->GetAccent(), 2));
    // Each state is undone before the next is tried, so that a check sees the effect of one
    // property alone.
    View->SetUseAccentAsForeground(false);

    View->SetEnabled(false);
    EXPECT_TRUE(Near(View->Pixel(30, 30), 0x808080, 2)) << "disabled draws the glyph gray";
    View->SetEnabled(true);

    // Both the light and the dark colour are set because the test does not fix the theme it runs
    // in.
    View->GetCustomColors()->SetLightForeGround(Blue);
    View->GetCustomColors()->SetDarkForeGround(Blue);
    View->GetCustomColors()->SetEnabled(true);
    EXPECT_TRUE(Near(View->Pixel(30, 30), Blue, 2)) << "custom colours when enabled";

    // A descriptor set from outside is copied, not taken over.
    FXIconSelect Other;
    Other.SetTo(FXIconType::None, false);
    View->SetImage(&Other);
    EXPECT_NE(View->GetImage(), &Other);
    EXPECT_TRUE(Near(View->Pixel(30, 30), View->Background(), 2))
        << "a disabled icon draws nothing";
}

TEST(StandardIcon, ProportionalBoundsStaySquare) {
    struct TCase {
        bool Proportional;
        int Width, Height, ExpectedWidth, ExpectedHeight;
    };
    // Starting from 60 x 60, a changed width decides: 80 x 40 becomes 80 x 80. With the width
    // still 60, the new height decides, and 60 x 40 becomes 40 x 40.
    const TCase Cases[] = {{true, 80, 40, 80, 80},
                           {true, 60, 40, 40, 40},
                           {true, 60, 60, 60, 60},
                           {false, 80, 40, 80, 40}};
    for (const TCase& Case : Cases) {
        TComponent Owner(nullptr);
        auto* Icon = Create<FXStandardIcon>(&Owner);
        // The rows above count on this starting size, since the outcome depends on which side
        // differs from it.
        EXPECT_EQ(Icon->GetWidth(), 60);
        EXPECT_EQ(Icon->GetHeight(), 60);
        Icon->SetProportional(Case.Proportional);
        Icon->SetBounds(0, 0, Case.Width, Case.Height);
        EXPECT_EQ(Icon->GetWidth(), Case.ExpectedWidth) << Case.Width << " x " << Case.Height;
        EXPECT_EQ(Icon->GetHeight(), Case.ExpectedHeight) << Case.Width << " x " << Case.Height;
    }
    TComponent Owner(nullptr);
    auto* Icon = Create<FXStandardIcon>(&Owner);
    Icon->SetProportional(false);
    Icon->SetBounds(0, 0, 90, 50);
    Icon->SetProportional(true);
    EXPECT_EQ(Icon->GetHeight(), 90) << "turning it on makes the height the width";
}

TEST(StandardIcon, EachIconHasItsDiscAndNoneOnlyItsBackground) {
    struct TCase {
        FXStandardIconType Icon;
        TColor Disc;
    };
    // Question and Information share a disc colour, as do Warning and Star, so the disc alone does
    // not tell all six icons apart.
    const TCase Cases[] = {
        {FXStandardIconType::Checkmark, 6277996}, {FXStandardIconType::Error, 10787327},
        {FXStandardIconType::Question, 14075312}, {FXStandardIconType::Information, 14075312},
        {FXStandardIconType::Warning, 57852},     {FXStandardIconType::Star, 57852},
    };
    TScene S;
    auto* Icon = S.Add<TStandard>(TRect::Bounds(0, 0, 60, 60));
    S.Show();
    const TColor Back = ThemeManager->SystemColor->GetBackGround();
    for (const TCase& Case : Cases) {
        Icon->SetSelectedIcon(Case.Icon);
        // (30, 55) lies inside the disc but below the symbol. (1, 1) is about 41 pixels from the
        // centre and so outside a disc of radius 30.
        EXPECT_TRUE(Near(Icon->Pixel(30, 55), Case.Disc, 2)) << int(Case.Icon);
        EXPECT_TRUE(Near(Icon->Pixel(1, 1), Back, 2)) << "the corners show the background";
        EXPECT_FALSE(Icon->Bounds(Foreground(), 60).IsEmpty()) << "a symbol over the disc";
    }
    Icon->SetSelectedIcon(FXStandardIconType::None);
    // Samples every fifth pixel both ways, 144 in all; the assertion stops at the first wrong one
    // instead of reporting each.
    for (int y = 0; y < 60; y += 5)
        for (int x = 0; x < 60; x += 5)
            ASSERT_TRUE(Near(Icon->Pixel(x, y), Back, 2)) << x << "," << y;
    Icon->SetUseAccentColor(true);
    EXPECT_TRUE(Near(Icon->Pixel(30, 30), ThemeManager->SystemColor->GetAccent(), 2));
    EXPECT_TRUE(platform::SetPropValue(*Icon, L"SelectedIcon",
                                       static_cast<long long>(FXStandardIconType::Star)));
    EXPECT_EQ(Icon->GetSelectedIcon(), FXStandardIconType::Star);
}

TEST(StandardIcon, SymbolsMoveWithTheContentOrigin) {
    const FXStandardIconType Icons[] = {
        FXStandardIconType::Checkmark,   FXStandardIconType::Error,   FXStandardIconType::Question,
        FXStandardIconType::Information, FXStandardIconType::Warning, FXStandardIconType::Star};
    TScene S;
    auto* Plain = S.Add<TStandard>(TRect::Bounds(0, 0, 60, 60));
    // The padding takes 20 + 10 from the width and 10 + 20 from the height, which leaves 60 x 60,
    // the size of the plain icon. The symbols therefore differ in position only.
    auto* Padded = S.Add<TStandard>(TRect::Bounds(100, 0, 90, 90));
    Padded->GetPaddingFill()->SetLeft(20);
    Padded->GetPaddingFill()->SetTop(10);
    Padded->GetPaddingFill()->SetRight(10);
    Padded->GetPaddingFill()->SetBottom(20);
    S.Show();
    ASSERT_EQ(Padded->ContentRect(), (TRect{20, 10, 80, 70}));
    for (FXStandardIconType Icon : Icons) {
        Plain->SetSelectedIcon(Icon);
        Padded->SetSelectedIcon(Icon);
        // A symbol placed from the control's corner instead of the content's would miss the
        // offset. Two icons without a symbol do not pass either: {60, 60, 0, 0} moves to {80, 70,
        // 20, 10}, while the padded one gives {90, 90, 0, 0}.
        const TRect Expected = Plain->Bounds(Foreground()).Offset(20, 10);
        EXPECT_EQ(Padded->Bounds(Foreground()), Expected) << int(Icon);
    }
}

TEST(IconControls, RepaintingMakesNoFontsAndNoGdiObjects) {
    TScene S;
    auto* View = S.Add<TView>(TRect::Bounds(0, 0, 45, 50));
    View->GetImage()->SetSelectSegoe(L"\xEA3A\xE73E");
    auto* Text = S.Add<TStandard>(TRect::Bounds(60, 0, 60, 60));
    Text->SetSelectedIcon(FXStandardIconType::Question);
    auto* Star = S.Add<TStandard>(TRect::Bounds(130, 0, 60, 60));
    Star->SetSelectedIcon(FXStandardIconType::Star);
    S.Show();
    auto PaintAll = [&] {
        View->Redraw();
        Text->Redraw();
        Star->Redraw();
    };
    // Both buffers of each control get their canvas objects on first use.
    PaintAll();
    PaintAll();
    // The baseline is taken only after both warm-up rounds, or objects made once on first use
    // would look like a leak.
    const long Fonts = CachedFontCount();
    const long Objects = GdiObjectCount();
    ASSERT_GT(Objects, 0);
    // Three controls a round make 3000 repaints, so even one object lost per repaint stands out
    // clearly. The handle count may fall in the meantime, hence "at most" below.
    for (int i = 0; i < 1000; ++i)
        PaintAll();
    EXPECT_EQ(CachedFontCount(), Fonts);
    EXPECT_LE(GdiObjectCount(), Objects);
}

TEST(IconControls, AbsurdSizesSetFromOutsideStayDrawable) {
    // Scales: none that is not positive, and at most four times the longer side (50).
    struct TScaleCase {
        double Scale;
        TRect Expected;
    };
    // The limit is 4 * 50 = 200, centred in 45 x 50: the left edge is (45 - 200) / 2 = -77.5, cut
    // to -77, and the top is -75. Negative and NaN scales give a side of 0, an empty rectangle at
    // the centre (22, 25). 1e12 and infinity would not fit an int, so the limit has to apply
    // before the conversion.
    const TScaleCase Scales[] = {
        {1e4, {-77, -75, 123, 125}},
        {1e12, {-77, -75, 123, 125}},
        {std::numeric_limits<double>::infinity(), {-77, -75, 123, 125}},
        {-5.0, {22, 25, 22, 25}},
        {std::numeric_limits<double>::quiet_NaN(), {22, 25, 22, 25}},
    };
    for (const TScaleCase& Case : Scales) {
        TScene S;
        auto* View = S.Add<TView>(TRect::Bounds(0, 0, 45, 50));
        ASSERT_TRUE(platform::SetPropValue(*View, L"Scale", Case.Scale));
        S.Show();
        EXPECT_NO_THROW(View->Repaint()) << Case.Scale;
        EXPECT_EQ(View->GetIconRect(), Case.Expected) << Case.Scale;
    }
    // Pen widths: one wider than the content draws as one as wide, a negative one as none.
    auto Painted = [](int PenWidth) {
        TScene S;
        auto* Icon = S.Add<TStandard>(TRect::Bounds(0, 0, 60, 60));
        EXPECT_TRUE(platform::SetPropValue(*Icon, L"PenWidth", PenWidth));
        S.Show();
        EXPECT_NO_THROW(Icon->Repaint()) << PenWidth;
        std::vector<TColor> Pixels;
        // Five points along the diagonal stand for the whole picture; they are compared only with
        // each other's runs, not with fixed colours.
        for (int At : {10, 20, 30, 40, 50})
            Pixels.push_back(Icon->Pixel(At, At));
        return Pixels;
    };
    // A width of 100 already exceeds the 60-pixel content, so the reference is itself a limited
    // one.
    const auto Widest = Painted(100), Thinnest = Painted(0);
    // Without this check the comparisons below would also hold if the pen width had no effect at
    // all.
    EXPECT_NE(Widest, Thinnest);
    EXPECT_EQ(Painted(std::numeric_limits<int>::max()), Widest);
    EXPECT_EQ(Painted(1000000), Widest);
    EXPECT_EQ(Painted(-100), Thinnest);
}
