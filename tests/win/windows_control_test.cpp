/*
 * Runs toolkit controls on real windows and checks their drawing, stacking, moving, input,
 * destruction and named properties. TScene supplies a form with a white 200 x 100 panel, to which
 * the tests add probes that paint known colours and count their frames. Pixel reads a control's
 * own finished frame, ScreenPixel what its window shows, so the second needs pending paint
 * messages to be handled first. Tests usually set controls up, create the windows with
 * HandleNeeded or Show, note a counter, change one thing and compare.
 */
#include <windows.h>

#include "platform/application.h"
#include "platform/forms.h"
#include "tests/win/ui_test_support.h"
#include "toolkit/core/windows_control.h"
#include "toolkit/motion/animation_controller.h"
#include "toolkit/theme/theme_manager.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <set>

using namespace quill;
using platform::Create;
using platform::TComponent;
using platform::TForm;

namespace {

// Windows colour values hold blue in the high byte and red in the low one, so red is 0x0000FF.
constexpr TColor Red = 0x0000FF, Green = 0x00FF00, Blue = 0xFF0000, White = 0xFFFFFF;

// Fills its own rectangle Square with Fill (when set) over its background picture.
template <class Base>
class TProbe : public Base {
public:
    using Base::Base;
    TColor Fill = clNone;
    TRect Square;
    TColor RightHalf = clNone; // paints the right half in this color
    // Frames drawn, that is calls of PaintBuffer. Compare it with an earlier value; creating the
    // window already adds to it.
    int Paints = 0;
    int ColorUpdates = 0;
    // Messages from 1536 to 2036, in the order they arrived.
    std::vector<UINT> Toolkit;
    bool* Dying = nullptr; // set when the destructor starts

    ~TProbe() override {
        // This body runs before the destructors of the base classes, so whatever they still call
        // already finds the flag set.
        if (Dying)
            *Dying = true;
    }

    // Reads the finished frame, not the window. X and Y must lie inside it: GetPixel answers
    // 0xFFFFFFFF for a point outside, which the mask turns into White.
    TColor Pixel(int X, int Y) {
        return GetPixel(this->FrontBuffer().GetCanvas().GetHandle(), X, Y) & 0xFFFFFF;
    }
    bool HasEnteredTab() const { return this->FHasEnteredTab; }
    // Pixels held for a frame, its own and that of what lies behind it.
    long HeldPixels() {
        return long(this->FrontBuffer().GetWidth()) * this->FrontBuffer().GetHeight() +
               long(this->FBackground.GetWidth()) * this->FBackground.GetHeight();
    }
    void WndProc(platform::TMessage& m) override {
        if (m.Msg >= 1536 && m.Msg <= 2036)
            Toolkit.push_back(m.Msg);
        Base::WndProc(m);
    }

protected:
    // Replaces the base version without calling it, so a probe keeps the colours its test gave it.
    void UpdateColors() override { ++ColorUpdates; }
    // The order matters: the background first, then the probe's own colours over it, and the
    // base's part last.
    void PaintBuffer() override {
        ++Paints;
        this->PaintBackground(false);
        HDC dc = this->Buffer().GetHandle();
        auto fill = [&](TRect r, TColor c) {
            RECT w{r.Left, r.Top, r.Right, r.Bottom};
            // The stock DC brush takes its colour from the DC, so there is no brush to create or
            // delete.
            SetDCBrushColor(dc, c);
            FillRect(dc, &w, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
        };
        if (Fill != clNone)
            fill(Square, Fill);
        if (RightHalf != clNone)
            fill({this->GetWidth() / 2, 0, this->GetWidth(), this->GetHeight()}, RightHalf);
        Base::PaintBuffer();
    }
};

using TControlProbe = TProbe<FXWindowsControl>;

// A windowless child that paints itself red.
class TRedSquare : public platform::TGraphicControl {
public:
    using TGraphicControl::TGraphicControl;
    int Paints = 0;

protected:
    void Paint(HDC DC) override {
        ++Paints;
        // Paints from (0, 0) in its own coordinates; the caller must have moved the DC's origin to
        // the child's place.
        RECT r{0, 0, GetWidth(), GetHeight()};
        SetDCBrushColor(DC, Red);
        FillRect(DC, &r, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
    }
};

// What the window shows at a client point.
TColor ScreenPixel(HWND Wnd, int X, int Y) {
    // Shows what has been painted so far, so callers first handle pending paints with
    // RDW_UPDATENOW. A point that is clipped away reads as White, for the same reason as in Pixel.
    HDC dc = GetDC(Wnd);
    COLORREF c = GetPixel(dc, X, Y);
    ReleaseDC(Wnd, dc);
    return c & 0xFFFFFF;
}
using TContainerProbe = TProbe<FXContainerWindowsControl>;

// A form that answers as a toolkit control does.
class TToolkitForm : public TForm, public IFXControl {
public:
    using TForm::TForm;
    bool IsContainer() override { return true; }
    // A colour no other control here uses, so finding it in a child proves where it came from.
    TColor Background() override { return 0x345678; }
    void Redraw() override {}
};

// Compares blue, green and red one by one; comparing whole numbers would make a step of one in
// blue count as 65536.
bool Near(TColor a, TColor b, int tolerance = 2) {
    for (int shift : {0, 8, 16})
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > tolerance)
            return false;
    return true;
}

struct TScene {
    // Must stay the first member: Form and Panel are created with it in their initializers, and
    // members are initialized in the order they are declared.
    TComponent Owner{nullptr};
    TForm* Form = Create<TForm>(&Owner);
    TContainerProbe* Panel = Create<TContainerProbe>(&Owner);
    TScene() {
        Form->SetClientSize(300, 200);
        Panel->SetParent(Form);
        // The panel sits at the form's origin, so a point has the same coordinates in both.
        Panel->SetBounds(0, 0, 200, 100);
        Panel->SetColor(White);
    }
    // Adds a control to the panel unless another parent is given. A control added later lies above
    // the earlier ones.
    template <class T = TControlProbe>
    T* Add(platform::TRect bounds, platform::TWinControl* parent = nullptr) {
        T* c = Create<T>(&Owner);
        c->SetParent(parent ? parent : Panel);
        c->SetBoundsRect(bounds);
        return c;
    }
};

} // namespace

TEST(ControlsBackground, TransparentShowsTheParentsLastFrameOpaqueShowsItsColor) {
    TScene s;
    s.Panel->SetColor(Blue);
    s.Panel->RightHalf = Green;
    // Covers the panel's x from 80 to 119, across the middle at 100, so its left edge shows blue
    // and its right edge green.
    auto* glass = s.Add(platform::TRect::Bounds(80, 10, 40, 20));
    auto* solid = s.Add(platform::TRect::Bounds(10, 50, 20, 20));
    solid->SetTransparent(false);
    solid->SetColor(Red);
    s.Form->HandleNeeded();
    EXPECT_EQ(glass->Pixel(0, 5), Blue);
    EXPECT_EQ(glass->Pixel(39, 5), Green); // parent's x 119 lies in its right half
    EXPECT_EQ(solid->Pixel(3, 3), Red);

    // A new frame of the parent reaches the transparent child, not the opaque one.
    s.Panel->RightHalf = Red;
    // No messages are handled before the next check, so the child must have been refreshed within
    // this call.
    s.Panel->Redraw();
    EXPECT_EQ(glass->Pixel(39, 5), Red);
    EXPECT_EQ(glass->Pixel(0, 5), Blue);
}

TEST(ControlsBackground, ParentThatIsNoToolkitControlButAnswersLikeOneGivesItsBackground) {
    TComponent owner(nullptr);
    // This form does not derive from the toolkit's control class; the child can get the colour
    // only through the IFXControl interface.
    auto* form = Create<TToolkitForm>(&owner);
    auto* c = Create<TControlProbe>(&owner);
    c->SetParent(form);
    c->SetBounds(5, 5, 30, 30);
    form->HandleNeeded();
    EXPECT_EQ(c->Pixel(10, 10), 0x345678u);
}

TEST(ControlsBackground, HigherSiblingShowsTheLowerOneNeverTheReverse) {
    TScene s;
    // The two overlap from (30, 30) to (49, 49) on the panel. The higher one's pixel (5, 5) is
    // panel (35, 35), inside the lower one; its pixel (25, 25) is panel (55, 55), outside it.
    auto* lower = s.Add(platform::TRect::Bounds(10, 10, 40, 40));
    auto* higher = s.Add(platform::TRect::Bounds(30, 30, 40, 40));
    lower->Fill = Red;
    lower->Square = {0, 0, 40, 40};
    higher->Fill = Blue;
    higher->Square = {30, 30, 40, 40}; // only its own bottom-right corner
    s.Form->HandleNeeded();
    EXPECT_EQ(higher->Pixel(5, 5), Red);     // parent (35, 35): the lower sibling
    EXPECT_EQ(higher->Pixel(25, 25), White); // outside the overlap: the parent
    lower->Fill = clNone;
    lower->Redraw();                        // also refreshes the transparent control above it
    EXPECT_EQ(lower->Pixel(25, 25), White); // never the higher sibling's blue
    EXPECT_EQ(higher->Pixel(5, 5), White);

    // Moving the lower one repaints the higher one at the old and the new place.
    lower->Fill = Red;
    lower->Redraw();
    EXPECT_EQ(higher->Pixel(5, 5), Red);
    // The lower one now covers 50 to 89, so the higher one loses it at panel (35, 35) and gains it
    // at (55, 55).
    lower->SetBounds(50, 50, 40, 40);
    EXPECT_EQ(higher->Pixel(5, 5), White);
    EXPECT_EQ(higher->Pixel(25, 25), Red);
}

TEST(ControlsBackground, BelowFollowsTheParentsChildListAcrossOwners) {
    TScene s;
    auto* lower = s.Add(platform::TRect::Bounds(10, 10, 40, 40)); // third of its owner
    // The second owner makes the two orders disagree: by place in its owner the higher control
    // would come first, by the child list it comes last. Declared after the scene, it is destroyed
    // first, while the panel still exists.
    TComponent other(nullptr);
    auto* higher = Create<TControlProbe>(&other); // first of its owner, yet later in the list
    higher->SetParent(s.Panel);
    higher->SetBounds(30, 30, 40, 40);
    lower->Fill = Red;
    lower->Square = {0, 0, 40, 40};
    higher->Fill = Blue;
    higher->Square = {0, 0, 10, 10}; // parent (30, 30) to (40, 40), over the lower one
    s.Form->HandleNeeded();
    // GW_HWNDNEXT gives the window directly below in the stacking order.
    EXPECT_EQ(GetWindow(higher->Handle(), GW_HWNDNEXT), lower->Handle()); // stacked so too
    EXPECT_EQ(higher->Pixel(15, 15), Red);
    lower->Fill = clNone;
    lower->Redraw();
    EXPECT_EQ(lower->Pixel(25, 25), White);  // never the higher sibling's blue
    EXPECT_EQ(higher->Pixel(15, 15), White); // refreshed as a control above
    lower->Fill = Red;
    lower->Redraw();
    lower->SetBounds(50, 50, 40, 40);
    EXPECT_EQ(higher->Pixel(15, 15), White);
    EXPECT_EQ(higher->Pixel(25, 25), Red);
}

TEST(ControlsBackground, ALateWindowIsStackedByItsPlaceInTheChildList) {
    TScene s;
    s.Form->HandleNeeded();
    TComponent frame(nullptr);
    TControlProbe *first = nullptr, *second = nullptr, *third = nullptr;
    {
        platform::TLoadingScope loading(frame);
        first = s.Add(platform::TRect::Bounds(0, 0, 20, 20)); // not loading: window at once
        // Belongs to the owner that is loading, so its window waits for the end of the block and
        // is made after that of third. Windows puts a new child window on top, so it has to be
        // moved to its place between the others.
        second = Create<TControlProbe>(&frame);
        second->SetParent(s.Panel);
        third = s.Add(platform::TRect::Bounds(0, 0, 20, 20));
        ASSERT_FALSE(second->HandleAllocated());
        ASSERT_TRUE(third->HandleAllocated());
    }
    // The window made when the bracket closed lies between its neighbours in the list.
    EXPECT_EQ(GetWindow(second->Handle(), GW_HWNDNEXT), first->Handle());
    EXPECT_EQ(GetWindow(second->Handle(), GW_HWNDPREV), third->Handle());
}

TEST(ControlsOpacity, HalfInsideATransparentHalfParentPaintsWithAlpha64) {
    TScene s;
    auto* parent = s.Add<TContainerProbe>(platform::TRect::Bounds(0, 0, 100, 100));
    parent->SetTransparent(true);
    parent->SetOpacity(50);
    auto* child = s.Add(platform::TRect::Bounds(10, 10, 20, 20), parent);
    child->SetTransparent(false);
    child->SetColor(Red);
    child->SetOpacity(50);
    s.Form->HandleNeeded();
    // Opacities multiply down the parents: 50 percent of 50 percent is 25 percent, and 255 * 0.25
    // is about 64.
    EXPECT_FLOAT_EQ(child->EffectiveOpacity(), 25.0f);

    platform::TBitmap target(20, 20, platform::TPixelFormat::pf32bit);
    HDC dc = target.GetCanvas().GetHandle();
    // Whitens the target on each call, since blending over an earlier result would give a
    // different colour.
    auto drawOnWhite = [&] {
        RECT all{0, 0, 20, 20};
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        child->DrawTo(dc, {0, 0, 20, 20});
        return GetPixel(dc, 10, 10) & 0xFFFFFF;
    };
    // Red at alpha 64 over white: green and blue keep 255 * 191 / 255.
    EXPECT_TRUE(Near(drawOnWhite(), 0xBFBFFF)) << std::hex << drawOnWhite();
    child->SetInvisible(true);
    EXPECT_EQ(child->GetOpacity(), 0.0f);
    EXPECT_EQ(drawOnWhite(), White);
    // Tried while the value is 0, so both clamping to 100 and taking 101 as it is would show.
    child->SetOpacity(101); // out of range: ignored
    EXPECT_EQ(child->GetOpacity(), 0.0f);
    // NaN compares false with any bound, so a check for "below 0 or above 100" alone would let it
    // through.
    child->SetOpacity(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(child->GetOpacity(), 0.0f);
}

TEST(ControlsRedraw, UnchangedBoundsAndLoadingDrawNothingAndBuffersFollowOnlySizeChanges) {
    TScene s;
    TControlProbe* c = nullptr;
    {
        // The scene's owner covers the form, the panel and the control, so everything set in this
        // block happens while loading.
        platform::TLoadingScope loading(s.Owner);
        c = s.Add(platform::TRect::Bounds(0, 0, 50, 30));
        s.Form->HandleNeeded();
        c->SetOpacity(40);
        c->SetTransparent(false);
        c->SetBounds(1, 1, 60, 30);
        EXPECT_EQ(c->Paints, 0);
        EXPECT_FALSE(c->HandleAllocated());
    }
    EXPECT_TRUE(c->HandleAllocated()); // the first frame comes with the window
    EXPECT_GE(c->Paints, 1);

    int paints = c->Paints;
    // These three calls set what is already set; a frame drawn for any of them would raise the
    // counter.
    c->SetBounds(1, 1, 60, 30);
    c->SetTop(1);
    c->SetTransparent(false);
    EXPECT_EQ(c->Paints, paints);

    c->Redraw();
    c->Redraw(); // both buffers now have the size
    // A count shared by all controls, so an unchanged value also rules out new buffers in the
    // panel.
    long allocations = FXWindowsControl::BufferAllocations();
    for (int i = 0; i < 10; ++i)
        c->Redraw();
    c->SetBounds(5, 5, 60, 30); // a move keeps the size
    EXPECT_EQ(FXWindowsControl::BufferAllocations(), allocations);
    c->SetBounds(5, 5, 70, 30);
    EXPECT_GT(FXWindowsControl::BufferAllocations(), allocations);
}

TEST(ControlsRedraw, OneFrameBufferAndAPictureOfWhatIsBehindOnlyForATransparentControl) {
    using platform::TBitmap;
    // At a new size a transparent control needs two bitmaps, its frame and the picture of what
    // lies behind it; an opaque one needs just its frame.
    struct TCase {
        bool Transparent;
        long FirstRedraw; // bitmaps made by the redraw at a new size
    } Cases[] = {{true, 2}, {false, 1}};
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Transparent ? "transparent" : "opaque");
        TScene s;
        auto* c = s.Add(platform::TRect::Bounds(10, 10, 50, 30));
        c->SetTransparent(C.Transparent);
        c->SetColor(Red);
        c->Fill = Green;
        c->Square = {0, 0, 10, 10};
        s.Form->HandleNeeded();
        // Brings the control to its new size before counting, so the three redraws that follow
        // should reuse what it already holds.
        c->SetBounds(10, 10, 60, 40);
        const long Before = TBitmap::AllocationCount();
        c->Redraw();
        c->Redraw();
        c->Redraw();
        EXPECT_EQ(TBitmap::AllocationCount() - Before, 0) << "the size's bitmaps came with it";
        const long Resized = TBitmap::AllocationCount();
        c->SetBounds(10, 10, 70, 45);
        EXPECT_EQ(TBitmap::AllocationCount() - Resized, C.FirstRedraw);
        EXPECT_EQ(c->Pixel(5, 5), Green);
        // Pixel (50, 30) lies outside the green square: the transparent control shows the white
        // panel there, the opaque one its own red.
        EXPECT_EQ(c->Pixel(50, 30), C.Transparent ? White : Red);
    }
}

TEST(ControlsRedraw, GraphicChildrenStayOverTheFrameWhenTheParentRedraws) {
    TScene s;
    auto* square = Create<TRedSquare>(&s.Owner);
    square->SetParent(s.Panel);
    square->SetBounds(20, 20, 10, 10);
    s.Form->Show();
    // Handles pending paint messages at once, for child windows too, so the screen can be read
    // without a message loop.
    RedrawWindow(s.Form->Handle(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    HWND panel = s.Panel->Handle();
    ASSERT_EQ(ScreenPixel(panel, 25, 25), Red);
    // The panel draws its new frame straight to the window. If it left out its windowless
    // children, the square would be gone until the next paint message.
    s.Panel->Redraw();
    EXPECT_EQ(ScreenPixel(panel, 25, 25), Red);
    EXPECT_EQ(ScreenPixel(panel, 5, 5), White);
    // A paint message paints the child once, over the frame.
    int paints = square->Paints;
    // Invalidates the whole panel and handles the message at once; painting the child both with
    // the frame and again over it would count as two.
    RedrawWindow(panel, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    EXPECT_EQ(square->Paints, paints + 1);
    EXPECT_EQ(ScreenPixel(panel, 25, 25), Red);
}

TEST(ControlsRedraw, LoadingChildUnderALiveParentWaitsForItsLoadedAndDrawsItsFirstFrame) {
    TScene s;
    s.Form->HandleNeeded();
    TComponent frame(nullptr); // another owner, loading while the panel lives
    TControlProbe* c = nullptr;
    {
        // Only this second owner is loading. The panel already has a window, which alone must not
        // be enough to give the child one.
        platform::TLoadingScope loading(frame);
        c = Create<TControlProbe>(&frame);
        c->SetParent(s.Panel);
        c->SetBounds(10, 10, 30, 20);
        c->SetColor(Red);
        c->SetTransparent(false);
        EXPECT_FALSE(c->HandleAllocated());
        EXPECT_EQ(c->Paints, 0);
    }
    // Nothing was called after the block, so the end of loading itself made the window and the
    // first frame.
    EXPECT_TRUE(c->HandleAllocated());
    EXPECT_GE(c->Paints, 1);
    EXPECT_EQ(c->Pixel(5, 5), Red);
}

TEST(ControlsRedraw, HiddenControlsDrawNothingUntilShownThenShowTheirFrame) {
    TScene s;
    // Two ways to be hidden: inHidden is visible itself but lies in a hidden panel, while hidden
    // is switched off inside a visible container.
    s.Panel->SetVisible(false);
    TControlProbe* inHidden = s.Add(platform::TRect::Bounds(10, 10, 40, 40));
    inHidden->SetTransparent(false);
    inHidden->SetColor(Red);
    auto* shown = s.Add<TContainerProbe>(platform::TRect::Bounds(0, 100, 200, 100), s.Form);
    shown->SetColor(White);
    TControlProbe* hidden = s.Add(platform::TRect::Bounds(10, 10, 40, 40), shown);
    hidden->SetTransparent(false);
    hidden->SetColor(Blue);
    hidden->SetVisible(false);
    s.Form->Show();
    RedrawWindow(s.Form->Handle(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    // The counters are exactly 0, not merely unchanged: nothing was drawn for them even while the
    // form's windows were made.
    EXPECT_EQ(s.Panel->Paints, 0);
    EXPECT_EQ(inHidden->Paints, 0);
    EXPECT_EQ(hidden->Paints, 0);
    EXPECT_GE(shown->Paints, 1);

    // Shown by its container, and shown itself: each then paints its own frame, not an empty one.
    s.Panel->Show();
    hidden->Show();
    RedrawWindow(s.Form->Handle(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    // Points are relative to each control's own window. An empty frame would be caught by the red
    // and the blue; white alone would not show it.
    EXPECT_EQ(ScreenPixel(s.Panel->Handle(), 5, 5), White);
    EXPECT_EQ(ScreenPixel(inHidden->Handle(), 20, 20), Red);
    EXPECT_EQ(ScreenPixel(hidden->Handle(), 20, 20), Blue);
}

TEST(ControlsRedraw, AHiddenContainerFreesItsFramesAndThoseWithinAndShownAgainLooksTheSame) {
    TScene s;
    auto* page = s.Add<TContainerProbe>(platform::TRect::Bounds(10, 10, 150, 80));
    page->SetTransparent(false);
    page->SetColor(Blue);
    TControlProbe* opaque = s.Add(platform::TRect::Bounds(5, 5, 40, 30), page);
    opaque->SetTransparent(false);
    opaque->SetColor(Red);
    opaque->Fill = Green;
    opaque->Square = {0, 0, 10, 10};
    // Transparent, so it holds a picture of what lies behind it as well as its frame; HeldPixels
    // counts both.
    TControlProbe* clear = s.Add(platform::TRect::Bounds(60, 5, 40, 30), page);
    clear->RightHalf = Green;
    s.Form->Show();
    RedrawWindow(s.Form->Handle(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    // In form coordinates: the page's corner, the opaque child's green and its red, the clear
    // child's see-through left part and its green right half from x 90, the bare page, and the
    // panel outside the page.
    const POINT Spots[] = {{12, 12}, {20, 20}, {40, 20}, {70, 20}, {90, 20}, {120, 60}, {5, 5}};
    const auto Screen = [&] {
        std::vector<TColor> Seen;
        for (const POINT& P : Spots)
            Seen.push_back(ScreenPixel(s.Form->Handle(), P.x, P.y));
        return Seen;
    };
    const std::vector<TColor> Before = Screen();
    // Makes sure both children were really on screen; otherwise two equally empty pictures would
    // compare as equal.
    ASSERT_EQ(Before[1], Green);
    ASSERT_EQ(Before[4], Green);
    ASSERT_GT(page->HeldPixels() + opaque->HeldPixels() + clear->HeldPixels(), 0);

    page->Hide();
    EXPECT_EQ(page->HeldPixels(), 0);
    EXPECT_EQ(opaque->HeldPixels(), 0);
    EXPECT_EQ(clear->HeldPixels(), 0);
    EXPECT_GT(s.Panel->HeldPixels(), 0) << "what stays visible keeps its frame";

    page->Show();
    RedrawWindow(s.Form->Handle(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    EXPECT_EQ(Screen(), Before);
}

TEST(ControlsBackground, AHiddenControlGetsItsWindowsWhenFirstShownAtItsPlaceInTheOrder) {
    TScene s;
    // The siblings share one rectangle, so nothing but the stacking order tells them apart.
    const auto Box = platform::TRect::Bounds(0, 0, 100, 100);
    TControlProbe* below = s.Add(Box);
    auto* hidden = s.Add<TContainerProbe>(Box);
    TControlProbe* inside = s.Add(platform::TRect::Bounds(10, 10, 20, 20), hidden);
    TControlProbe* above = s.Add(Box);
    hidden->SetVisible(false);
    s.Form->Show();
    EXPECT_TRUE(below->HandleAllocated());
    EXPECT_TRUE(above->HandleAllocated());
    EXPECT_FALSE(hidden->HandleAllocated());
    EXPECT_FALSE(inside->HandleAllocated());

    hidden->Show();
    ASSERT_TRUE(hidden->HandleAllocated());
    // The child was never hidden itself, so showing its container is enough to create its window.
    EXPECT_TRUE(inside->HandleAllocated());
    EXPECT_TRUE(IsWindowVisible(inside->Handle()));
    // The late window has to go between the two that exist already, not on top of them.
    EXPECT_EQ(GetWindow(above->Handle(), GW_HWNDNEXT), hidden->Handle());
    EXPECT_EQ(GetWindow(hidden->Handle(), GW_HWNDNEXT), below->Handle());
}

TEST(ControlsMove, AnOpaqueControlMovesItsWindowWithoutRepaintingItOrItsChildren) {
    TScene s;
    auto* page = s.Add<TContainerProbe>(platform::TRect::Bounds(0, 0, 60, 60));
    page->SetColor(Red);
    auto* dot = s.Add(platform::TRect::Bounds(10, 10, 20, 20), page);
    dot->Fill = Blue;
    dot->Square = {0, 0, 10, 10};
    s.Form->Show();
    auto shown = [&](int X, int Y) {
        RedrawWindow(s.Form->Handle(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
        return ScreenPixel(s.Panel->Handle(), X, Y);
    };
    ASSERT_EQ(shown(15, 15), Blue);
    int pagePaints = page->Paints, dotPaints = dot->Paints;

    // The page now covers (100, 20) to (159, 79) and the child starts at (110, 30). So (115, 35)
    // is in its blue square, and (125, 45) is in its clear part, with the red page behind.
    page->SetBounds(100, 20, 60, 60);
    EXPECT_EQ(page->Paints, pagePaints);
    EXPECT_EQ(dot->Paints, dotPaints);
    EXPECT_EQ(shown(105, 25), Red);
    EXPECT_EQ(shown(115, 35), Blue);  // the child came along
    EXPECT_EQ(shown(55, 55), White);  // the parent shows the place left behind
    EXPECT_EQ(shown(125, 45), Red);   // the transparent child still shows the page behind it
    page->SetBounds(100, 20, 70, 60); // a new size is a new frame
    EXPECT_EQ(page->Paints, pagePaints + 1);
    // This point lies at x 65 of the page, in the strip that the old width of 60 did not have.
    EXPECT_EQ(shown(165, 25), Red);
    s.Form->Hide();
}

TEST(ControlsMove, ATransparentControlRepaintsWhenWhatLiesBehindItDiffers) {
    TScene s;
    s.Panel->SetColor(Blue);
    s.Panel->RightHalf = Green; // x from 100
    auto* below = s.Add(platform::TRect::Bounds(0, 60, 30, 30));
    below->SetTransparent(false);
    below->SetColor(Red);
    auto* glass = s.Add(platform::TRect::Bounds(10, 10, 20, 20));
    s.Form->HandleNeeded();
    // Each move starts where the last one ended, so the order of the cases matters. What decides
    // is the picture behind, not the distance: at x 40 the glass still has plain blue behind it,
    // while at 90 it covers 90 to 109 and crosses the green edge at 100.
    struct Case {
        int Left, Top;
        bool Repaints;
        TColor Right; // what the glass shows at its pixel (15, 15)
    } cases[] = {
        {40, 10, false, Blue}, // the same blue behind
        {90, 10, true, Green}, // its right part now over the green half
        {130, 10, true, Green}, {130, 40, false, Green},
        {10, 70, true, Red}, // over the sibling below it
    };
    for (const Case& k : cases) {
        // Names the case in a failure message: left 40 and top 10 give 40010.
        SCOPED_TRACE(k.Left * 1000 + k.Top);
        int paints = glass->Paints;
        glass->SetBounds(k.Left, k.Top, 20, 20);
        EXPECT_EQ(glass->Paints, paints + (k.Repaints ? 1 : 0));
        // In the last case pixel (15, 15) is panel (25, 85), inside the red sibling, which covers
        // (0, 60) to (29, 89).
        EXPECT_EQ(glass->Pixel(15, 15), k.Right);
    }
}

TEST(ControlsMove, ATransparentSiblingOverBothPlacesRepaintsOnceAfterTheMove) {
    TScene s;
    auto* lower = s.Add(platform::TRect::Bounds(10, 10, 30, 30));
    lower->SetTransparent(false);
    lower->SetColor(Red);
    auto* higher = s.Add(platform::TRect::Bounds(0, 0, 100, 100));
    s.Form->HandleNeeded();
    ASSERT_EQ(higher->Pixel(15, 15), Red);
    int paints = higher->Paints;
    // The old and the new place both lie under the higher control. Refreshing it for each place
    // separately would add two frames, and the first would be out of date at once.
    lower->SetBounds(50, 40, 30, 30);
    EXPECT_EQ(higher->Paints, paints + 1);
    EXPECT_EQ(higher->Pixel(15, 15), White);
    EXPECT_EQ(higher->Pixel(55, 45), Red);
}

TEST(ControlsOrder, BringToFrontAndSendToBackRepaintTheSiblingsTheNewOrderShows) {
    TScene s;
    auto* base = s.Add(platform::TRect::Bounds(0, 0, 100, 100));  // transparent, under both
    auto* glass = s.Add(platform::TRect::Bounds(10, 10, 40, 40)); // transparent
    auto* solid = s.Add(platform::TRect::Bounds(30, 30, 40, 40));
    solid->SetTransparent(false);
    solid->SetColor(Red);
    auto* aside = s.Add(platform::TRect::Bounds(150, 10, 20, 20)); // overlaps none of them
    s.Form->Show();
    auto shown = [&](int X, int Y) {
        RedrawWindow(s.Form->Handle(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
        return ScreenPixel(s.Panel->Handle(), X, Y);
    };
    ASSERT_EQ(shown(35, 35), Red); // the solid one lies above the glass
    // The glass and the solid control share (30, 30) to (49, 49). The glass's pixel (25, 25) is
    // panel (35, 35), inside that area, but what lies above a control does not enter its frame.
    ASSERT_EQ(glass->Pixel(25, 25), White);
    const int basePaints = base->Paints, asidePaints = aside->Paints;

    glass->BringToFront(); // now the glass shows the solid one behind it
    EXPECT_EQ(glass->Pixel(25, 25), Red);
    EXPECT_EQ(shown(35, 35), Red);
    EXPECT_EQ(shown(15, 15), White);
    // A control's frame depends only on what lies below it, and nothing below the base has
    // changed.
    EXPECT_EQ(base->Paints, basePaints); // below both before and after

    glass->SendToBack(); // below all: the glass shows the parent, the base shows the glass
    EXPECT_EQ(glass->Pixel(25, 25), White);
    EXPECT_EQ(shown(35, 35), Red);
    // The glass now lies under the base and so belongs to its background, which costs one new
    // frame.
    EXPECT_EQ(base->Paints, basePaints + 1);

    // Puts the solid control below the base too, so its red reaches the screen through two
    // transparent frames.
    solid->SendToBack(); // the glass and the base now lie above it and show it
    EXPECT_EQ(glass->Pixel(25, 25), Red);
    EXPECT_EQ(base->Pixel(35, 35), Red);
    EXPECT_EQ(shown(35, 35), Red);
    solid->BringToFront();
    EXPECT_EQ(glass->Pixel(25, 25), White);
    EXPECT_EQ(base->Pixel(35, 35), White);
    EXPECT_EQ(shown(35, 35), Red);

    // Still the count from before the first change of order: a control that overlaps none of the
    // moved ones is left alone.
    EXPECT_EQ(aside->Paints, asidePaints);
    const int glassPaints = glass->Paints;
    solid->BringToFront(); // already in front: nothing changes
    EXPECT_EQ(glass->Paints, glassPaints);
    s.Form->Hide();
}

TEST(ControlsLifetime, NoPaintOrEventOnceDestructionOfTheControlOrItsOwnerBegan) {
    TScene s;
    auto* button = s.Add(platform::TRect::Bounds(110, 0, 40, 20));
    // The group gets no parent and so does not appear on the form. It is there as an owner:
    // freeing it destroys the box and the field.
    auto* group = Create<TContainerProbe>(&s.Owner); // owns a box and the field in it
    auto* box = Create<TContainerProbe>(group);
    box->SetParent(s.Panel);
    box->SetBounds(0, 0, 100, 60);
    auto* field = Create<TControlProbe>(group);
    field->SetParent(box);
    field->SetBounds(5, 5, 40, 20);
    bool dying = false;
    int before = 0, after = 0;
    // Counts a call under before or after, depending on whether destruction has begun at that
    // moment.
    auto note = [&](platform::TPersistent*) { ++(dying ? after : before); };
    for (TControlProbe* c : std::initializer_list<TControlProbe*>{button, field}) {
        // Losing the focus would therefore normally cause a repaint, which is the sort of late
        // call this test looks for.
        c->SetAutoFocusLine(true); // a focus change repaints
        c->OnExit = note;
    }
    for (FXWindowsControl* c : std::initializer_list<FXWindowsControl*>{button, box, field}) {
        c->OnPaint = note;
        c->OnEnter = note;
        c->OnResize = note;
    }
    // Both point at one flag. Box and field need none of their own, as the destructor of the group
    // that owns them starts first.
    button->Dying = group->Dying = &dying;
    s.Form->Show();

    struct Case {
        TControlProbe* focused;
        platform::TComponent* freed;
    } cases[] = {{button, button}, {field, group}};
    for (const Case& k : cases) {
        // Freeing the field's owner moves the focus to the box, which the owner also holds.
        SCOPED_TRACE(k.freed == group ? "owner freed" : "control freed");
        // The first case left the flag set, so it has to be cleared before the second.
        dying = false;
        before = after = 0;
        k.focused->SetFocus();
        ASSERT_TRUE(k.focused->Focused());
        // Without this, handlers that never run at all would pass the check on after.
        EXPECT_GT(before, 0); // the handlers do run while the control lives
        s.Owner.FreeComponent(k.freed);
        EXPECT_TRUE(dying);
        EXPECT_EQ(after, 0);
    }
}

TEST(ControlsLifetime, AControlFreedByItsOwnPaintHandlerIsNotTouchedAfterwards) {
    TScene s;
    s.Form->Show();
    // Freed while its buffer is painted, and freed while its frame is shown.
    for (bool inBuffer : {true, false}) {
        SCOPED_TRACE(inBuffer ? "freed in OnPaintBuffer" : "freed in OnPaint");
        auto* c = s.Add(platform::TRect::Bounds(10, 10, 40, 20));
        bool freed = false;
        int paintsAfter = 0;
        auto free = [&](platform::TPersistent*) {
            if (!freed) {
                // Set before the control is freed, so a handler call made during destruction does
                // not free it a second time.
                freed = true;
                s.Owner.FreeComponent(c);
            }
        };
        // Adds 1 only for a call that comes after the control was freed; a call before that adds
        // 0.
        auto late = [&](platform::TPersistent*) { paintsAfter += freed; };
        (inBuffer ? c->OnPaintBuffer : c->OnPaint) = free;
        // In the other round OnPaint is the handler that frees the control and must not be
        // replaced.
        if (inBuffer)
            c->OnPaint = late;
        // Taken before the redraw, because afterwards the control can no longer be asked; this
        // object outlives it.
        const platform::TLiveness alive = c->Liveness();
        c->Redraw();
        EXPECT_TRUE(freed);
        EXPECT_FALSE(alive.Alive());
        EXPECT_EQ(paintsAfter, 0);
    }
}

TEST(ControlsInput, FocusFlagsKeepNavigationKeysForTheControl) {
    TScene s;
    auto* c = s.Add(platform::TRect::Bounds(0, 0, 50, 30));
    s.Form->HandleNeeded();
    struct Case {
        FXFocusFlags flags;
        WORD key;
        bool kept;
    } cases[] = {
        {{}, VK_TAB, false},
        {FXFocusFlag::CatchTab, VK_TAB, true},
        {FXFocusFlag::CatchTab, VK_LEFT, false},
        {FXFocusFlag::CatchLeft, VK_LEFT, true},
        {FXFocusFlag::CatchUp, VK_UP, true},
        {FXFocusFlag::CatchRight, VK_RIGHT, true},
        {FXFocusFlag::CatchDown, VK_DOWN, true},
        {{FXFocusFlag::CatchUp, FXFocusFlag::CatchDown}, VK_RIGHT, false},
    };
    for (const Case& k : cases) {
        // Replaces the earlier flags instead of adding to them. The last case depends on it:
        // CatchRight was set two cases before, yet the right arrow must now go to the form.
        c->SetFocusFlags(k.flags);
        // 1: the form took the key to move the focus; 0: it goes to the control.
        EXPECT_EQ(c->Perform(platform::CN_KEYDOWN, k.key), k.kept ? 0 : 1) << k.key;
    }
}

TEST(ControlsInput, StatesHitTestFocusLineAndToolkitMessages) {
    TScene s;
    auto* c = s.Add(platform::TRect::Bounds(0, 0, 50, 30));
    // A sibling of c on the panel, despite its name; it is used for the messages the panel passes
    // on.
    auto* inner = s.Add(platform::TRect::Bounds(0, 0, 10, 10), s.Panel);
    s.Form->HandleNeeded();
    HWND w = c->Handle();

    // SendMessageW calls the window procedure directly, so the state can be read as soon as it
    // returns.
    SendMessageW(w, WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
    EXPECT_EQ(c->GetInteractionState(), FXControlState::Hover);
    SendMessageW(w, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    EXPECT_EQ(c->GetInteractionState(), FXControlState::Press);
    SendMessageW(w, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    EXPECT_EQ(c->GetInteractionState(), FXControlState::Hover);
    EXPECT_EQ(c->PreviousInteractionState(), FXControlState::Press);
    // The pointer is still over the control, but disabling it has to clear the hover state at
    // once.
    c->SetEnabled(false);
    EXPECT_EQ(c->GetInteractionState(), FXControlState::None);
    c->SetEnabled(true);

    RECT r;
    GetWindowRect(w, &r);
    // WM_NCHITTEST takes screen coordinates, unlike the mouse messages above, hence the window
    // rectangle.
    LPARAM inside = MAKELPARAM(r.left + 5, r.top + 5);
    EXPECT_EQ(SendMessageW(w, WM_NCHITTEST, 0, inside), HTCLIENT);
    c->SetHitTest(false);
    // HTTRANSPARENT makes Windows offer the mouse to the window beneath.
    EXPECT_EQ(SendMessageW(w, WM_NCHITTEST, 0, inside), HTTRANSPARENT);

    c->SetAutoFocusLine(true);
    // Sent as a message, since the form is never shown here and real focus would need a visible
    // window.
    SendMessageW(w, WM_SETFOCUS, 0, 0);
    EXPECT_TRUE(c->HasEnteredTab());
    SendMessageW(w, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    EXPECT_FALSE(c->HasEnteredTab()); // a mouse press hides the focus line
    SendMessageW(w, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));

    for (UINT msg : {1535u, 1536u, 2036u, 2037u})
        SendMessageW(s.Panel->Handle(), msg, 0, 0);
    // The messages went to the panel alone, so both children must have received them from it, once
    // and in order.
    EXPECT_EQ(inner->Toolkit, (std::vector<UINT>{1536, 2036}));
    EXPECT_EQ(c->Toolkit, (std::vector<UINT>{1536, 2036}));

    int before = inner->ColorUpdates;
    s.Panel->UpdateTheme(true);
    EXPECT_GT(inner->ColorUpdates, before);
}

TEST(ControlsProperties, PathsReachSideValuesAndGeometryViews) {
    TScene s;
    auto* c = s.Add(platform::TRect::Bounds(0, 0, 50, 30));
    EXPECT_TRUE(platform::SetPropValue(*c, L"MarginsFill.Left", 7LL));
    EXPECT_TRUE(platform::SetPropValue(*c, L"MarginsFill.Around", 2LL));
    // The shares add up: 7 for the left side and 2 for all sides make 9.
    EXPECT_EQ(c->GetMargins()->GetLeft(), 9); // the platform margins follow
    EXPECT_TRUE(platform::SetPropValue(*c, L"Size.X", 80LL));
    EXPECT_TRUE(platform::SetPropValue(*c, L"Position.Y", 12LL));
    // Setting one coordinate leaves the others alone: left is still 0 and the height still 30.
    EXPECT_EQ(c->BoundsRect(), platform::TRect::Bounds(0, 12, 80, 30));
    EXPECT_TRUE(platform::SetPropValue(*s.Panel, L"PaddingFill.Vertical", 4LL));
    // The vertical padding applies at both ends of the panel's height: top 0 + 4, bottom 100 - 4 =
    // 96.
    EXPECT_EQ(s.Panel->ContentRect(), (TRect{0, 4, 200, 96}));

    FXSideValues a, b;
    a.SetTop(3);
    a.SetHorizontal(5);
    int changes = 0;
    b.OnChange = [&](platform::TPersistent*) { ++changes; };
    b.Assign(&a);
    EXPECT_EQ(b.AbsoluteLeft(), 5);
    EXPECT_EQ(b.AbsoluteTop(), 3);
    // Several values were copied, but the listener hears of them once.
    EXPECT_EQ(changes, 1);
    b.ScaleChanged(1.5f);
    // 5 * 1.5 = 7.5 becomes 7, and the top value 3 * 1.5 = 4.5 becomes 4. The rectangle below
    // therefore starts at (7, 4) and ends at 100 - 7 = 93, with its bottom unchanged.
    EXPECT_EQ(b.GetHorizontal(), 7); // truncated
    EXPECT_EQ(b.RectangleInflate({0, 0, 100, 100}), (TRect{7, 4, 93, 100}));
}

TEST(ControlsProperties, EveryPlatformPropertyIsReachableByNameOnAToolkitControl) {
    TScene s;
    auto* c = s.Add(platform::TRect::Bounds(10, 10, 50, 30));
    const platform::TAnchors RightBottom{platform::TAnchorKind::akRight,
                                         platform::TAnchorKind::akBottom};
    // Enumerations and sets travel as integers.
    struct Case {
        const wchar_t* Path;
        platform::TPropValue Value;
        std::function<platform::TPropValue()> Getter;
    };
    // The cases run on one control and build on each other. The position comes first, because
    // aligning to the bottom moves the control.
    const Case cases[] = {
        {L"Position.Point", TPoint{3, 4},
         [&] {
             return platform::TPropValue(TPoint{c->GetLeft(), c->GetTop()});
         }},
        {L"Align", static_cast<long long>(platform::TAlign::alBottom),
         [&] { return platform::TPropValue(static_cast<long long>(c->GetAlign())); }},
        {L"Anchors", static_cast<long long>(RightBottom.Bits()),
         [&] { return platform::TPropValue(static_cast<long long>(c->GetAnchors().Bits())); }},
        {L"Color", 0x123456LL, [&] { return platform::TPropValue((long long)c->GetColor()); }},
        {L"Cursor", 32649LL, [&] { return platform::TPropValue((long long)c->GetCursor()); }},
        {L"ShowHint", true, [&] { return platform::TPropValue(c->GetShowHint()); }},
        {L"Hint", std::wstring(L"tip"), [&] { return platform::TPropValue(c->GetHint()); }},
        {L"TabStop", false, [&] { return platform::TPropValue(c->GetTabStop()); }},
        {L"Enabled", false, [&] { return platform::TPropValue(c->GetEnabled()); }},
        {L"Tag", 77LL, [&] { return platform::TPropValue(c->GetTag()); }},
        {L"Margins.Left", 6LL,
         [&] { return platform::TPropValue((long long)c->GetMargins()->GetLeft()); }},
        {L"Constraints.MaxWidth", 40LL,
         [&] { return platform::TPropValue((long long)c->GetConstraints()->GetMaxWidth()); }},
    };
    // Checks three things: that the name is accepted, that the typed getter sees the value, and
    // that reading by name gives it back.
    for (const Case& k : cases) {
        EXPECT_TRUE(platform::SetPropValue(*c, k.Path, k.Value)) << k.Path;
        EXPECT_EQ(k.Getter(), k.Value) << k.Path;
        EXPECT_EQ(platform::GetPropValue(*c, k.Path), k.Value) << k.Path;
    }
    // A value of the wrong type throws, whereas writing a read-only property just returns false.
    EXPECT_THROW(platform::SetPropValue(*c, L"Position.Point", 3LL), platform::EConvertError);
}

TEST(ControlsProperties, RectanglesReadByNameEqualTheGettersAndAreReadOnly) {
    TScene s;
    s.Panel->GetInnerMarginsFill()->SetAround(3);
    s.Panel->GetPaddingFill()->SetLeft(5);
    auto get = [&](const wchar_t* name) {
        // std::get throws if the property holds something other than a rectangle, so a wrong type
        // also fails the test.
        return std::get<TRect>(*platform::GetPropValue(*s.Panel, name));
    };
    EXPECT_EQ(get(L"AbsoluteRect"), (TRect{0, 0, 200, 100}));
    // The inner margin of 3 moves all four sides of the client area in; the padding of 5 then
    // affects the content area alone.
    EXPECT_EQ(get(L"ClientRect"), (TRect{3, 3, 197, 97}));
    EXPECT_EQ(get(L"ClientRect"), s.Panel->ClientRect());
    EXPECT_EQ(get(L"ContentRect"), s.Panel->ContentRect());
    EXPECT_NE(s.Panel->ContentRect(), s.Panel->ClientRect());
    for (const wchar_t* name : {L"AbsoluteRect", L"ClientRect", L"ContentRect"})
        EXPECT_FALSE(platform::SetPropValue(*s.Panel, name, TRect{})) << name;
}

TEST(ControlsProperties, AssignPublishedCopiesPlatformPropertiesIntoOwnObjects) {
    TScene s;
    auto* a = s.Add(platform::TRect::Bounds(10, 10, 50, 30));
    auto* b = s.Add(platform::TRect::Bounds(0, 60, 20, 20));
    const platform::TAnchors LeftRight{platform::TAnchorKind::akLeft,
                                       platform::TAnchorKind::akRight};
    a->SetAnchors(LeftRight);
    a->SetColor(Red);
    a->SetShowHint(true);
    a->GetConstraints()->SetMinHeight(12);
    // Margins set directly, not through MarginsFill, must survive the copy of MarginsFill.
    ASSERT_TRUE(platform::SetPropValue(*a, L"Margins.Left", 4LL));
    ASSERT_TRUE(platform::SetPropValue(*a, L"Margins.Bottom", 9LL));
    a->SetAlign(platform::TAlign::alTop);
    // The copy has to fill this object; taking over the source's pointer would tie the two
    // controls together.
    platform::TMargins* own = b->GetMargins();

    // The destination comes first, the source second.
    platform::AssignPublished(*b, *a);
    EXPECT_EQ(b->GetAlign(), platform::TAlign::alTop);
    EXPECT_EQ(b->GetAnchors(), LeftRight);
    EXPECT_EQ(b->GetColor(), Red);
    EXPECT_TRUE(b->GetShowHint());
    EXPECT_EQ(b->GetConstraints()->GetMinHeight(), 12);
    EXPECT_EQ(b->GetMargins(), own);
    EXPECT_EQ(own->Values(), a->GetMargins()->Values());

    // Through MarginsFill the platform margins follow on the destination too.
    a->GetMarginsFill()->SetAround(2);
    platform::AssignPublished(*b, *a);
    EXPECT_EQ(b->GetMarginsFill()->AbsoluteLeft(), 2);
    // The 4 and 9 set directly before are gone: a new value in MarginsFill rewrites all four
    // platform margins.
    EXPECT_EQ(b->GetMargins()->Values(), (platform::TMarginValues{2, 2, 2, 2}));
}

TEST(ControlsProperties, TheTextFontIsPublishedAsFontAndReachedByPath) {
    TScene s;
    auto* c = s.Add(platform::TRect::Bounds(0, 0, 50, 30));
    s.Form->HandleNeeded();
    using platform::GetPropValue;
    using platform::TPropValue;
    EXPECT_EQ(GetPropValue(*c, L"Font.Name"), TPropValue(std::wstring(L"Segoe UI")));
    EXPECT_EQ(GetPropValue(*c, L"Font.Height"),
              TPropValue(static_cast<long long>(ThemeManager->GetFormFontHeight())));

    // Kept as a reference through the whole test, so the checks also show that the control keeps
    // the same font object.
    platform::TFont& f = c->TextFont();
    using platform::TFontStyle;
    struct Case {
        const wchar_t* Path;
        TPropValue Value;
        std::function<bool()> Took;
    };
    // A negative height is the size of the characters in pixels: 20 * 96 / 72 = 26.67, rounded to
    // 27. Style 5 is a set of bits, 1 for bold and 4 for underline.
    const Case cases[] = {
        {L"Font.Name", std::wstring(L"Tahoma"), [&] { return f.GetName() == L"Tahoma"; }},
        {L"Font.Height", -30LL, [&] { return f.GetHeight() == -30; }},
        // 20 points at 96 pixels per inch.
        {L"Font.Size", 20LL, [&] { return f.GetHeight() == -27; }},
        {L"Font.Color", 0x123456LL, [&] { return f.GetColor() == 0x123456u; }},
        {L"Font.Style", 5LL,
         [&] { return f.GetStyle() == (TFontStyle::fsBold | TFontStyle::fsUnderline); }},
        {L"Font.Quality", 5LL,
         [&] { return f.GetQuality() == platform::TFontQuality::fqClearType; }},
        {L"Font.Pitch", 2LL, [&] { return f.GetPitch() == platform::TFontPitch::fpFixed; }},
        {L"Font.Orientation", 900LL, [&] { return f.GetOrientation() == 900; }},
        {L"Font.Charset", 0LL, [&] { return f.GetCharset() == ANSI_CHARSET; }},
    };
    for (const Case& k : cases) {
        // Noted afresh for each case, so every one of the properties has to cause a redraw by
        // itself.
        const int paints = c->Paints;
        EXPECT_TRUE(platform::SetPropValue(*c, k.Path, k.Value)) << k.Path;
        EXPECT_TRUE(k.Took()) << k.Path;
        EXPECT_EQ(GetPropValue(*c, k.Path), k.Value) << k.Path;
        EXPECT_GT(c->Paints, paints) << k.Path << ": a font change redraws";
    }

    // The whole font is copied into the control's own; nothing and a non-font are refused.
    platform::TFont other;
    other.SetName(L"Arial");
    other.SetHeight(-40);
    EXPECT_TRUE(platform::SetPropValue(*c, L"Font", static_cast<platform::TPersistent*>(&other)));
    EXPECT_EQ(f.GetName(), L"Arial");
    EXPECT_EQ(f.GetHeight(), -40);
    // Reading gives the control's own font, not the one passed in, so the local font may go
    // without harm to the control.
    EXPECT_EQ(GetPropValue(*c, L"Font"), TPropValue(static_cast<platform::TPersistent*>(&f)));
    EXPECT_THROW(platform::SetPropValue(*c, L"Font", static_cast<platform::TPersistent*>(nullptr)),
                 platform::EConvertError);
    EXPECT_THROW(platform::SetPropValue(*c, L"Font",
                                        static_cast<platform::TPersistent*>(c->GetMarginsFill())),
                 platform::EConvertError);
    // The refused writes must not have changed anything on the way to their exceptions.
    EXPECT_EQ(f.GetName(), L"Arial");
}

TEST(ControlsProperties, AssignCopiesTheFontAndAByNameCopyKeepsItsExactHeight) {
    TScene s;
    auto* a = s.Add(platform::TRect::Bounds(0, 0, 50, 30));
    auto* b = s.Add(platform::TRect::Bounds(0, 40, 50, 30));
    a->TextFont().SetName(L"Tahoma");
    // 22 * 72 / 96 = 16.5. Size 16 would give a height of -21 and size 17 one of -23, so a copy
    // that set the size after the height would spoil it.
    a->TextFont().SetHeight(-22); // 16.5 points: no whole size gives it back
    a->TextFont().SetStyle(platform::TFontStyle::fsItalic);
    platform::TFont* own = &b->TextFont();
    platform::AssignPublished(*b, *a);
    EXPECT_EQ(&b->TextFont(), own);
    EXPECT_EQ(b->TextFont().GetName(), L"Tahoma");
    EXPECT_EQ(b->TextFont().GetHeight(), -22);
    EXPECT_EQ(b->TextFont().GetStyle(), platform::TFontStyles(platform::TFontStyle::fsItalic));

    // Property by property, as a stream reads it back.
    platform::TFont copy;
    // Works on bare fonts with no control involved, so the height must survive through the
    // published properties themselves.
    platform::AssignPublished(copy, a->TextFont());
    EXPECT_EQ(copy.GetName(), L"Tahoma");
    EXPECT_EQ(copy.GetHeight(), -22);
    EXPECT_EQ(copy.GetStyle(), platform::TFontStyles(platform::TFontStyle::fsItalic));
}

TEST(ControlsProperties, AnAnimationByPathGrowsTheFont) {
    TScene s;
    auto* c = s.Add(platform::TRect::Bounds(0, 0, 50, 30));
    s.Form->HandleNeeded();
    auto* grow = Create<FXIntAnim>(&s.Owner);
    grow->SetComponent(c);
    grow->SetPropertyName(L"Font.Size");
    grow->SetStartValue(10);
    grow->SetEndValue(20);
    grow->SetDuration(0.05f);
    grow->SetSteps(5);
    std::set<int> sizes;
    // The capture saves the handler already in OnStep before the assignment replaces it. It is
    // called at the end of the new one, so whatever was attached there keeps working.
    grow->OnStep = [&, inner = grow->OnStep](platform::TPersistent* S, int Step, int Total) {
        sizes.insert(c->TextFont().GetSize());
        if (inner)
            inner(S, Step, Total);
    };
    const int paints = c->Paints;
    grow->Start();
    // Checked before waiting: an animation that refused the path would be stopped already, and the
    // wait below would succeed without a single step.
    ASSERT_TRUE(grow->GetRunning()) << "the path names an integer property";
    ASSERT_TRUE(testing_support::PumpUntil(
        [&] { return grow->GetStatus() == FXTaskStatus::Stopped; }, 3000));
    EXPECT_EQ(c->TextFont().GetSize(), 20);
    EXPECT_GT(sizes.size(), 2u) << "the size went through steps between the ends";
    // A set is sorted, so its first entry is the smallest size seen: the animation began at 10 and
    // did not go below it.
    EXPECT_EQ(*sizes.begin(), 10);
    EXPECT_GT(c->Paints, paints);
}
