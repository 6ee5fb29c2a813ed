#include <windows.h>

#include "platform/application.h"
#include "platform/forms.h"
#include "tests/win/control_scene.h"
#include "tests/win/ui_test_support.h"
#include "toolkit/controls/progress_bar.h"
#include "toolkit/theme/theme_manager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

using namespace quill;
using platform::Create;
using platform::TComponent;
using platform::TForm;
using testing_support::Distance;
using testing_support::PumpUntil;

namespace {

constexpr TColor LightBack = testing_support::TControlScene::LightBack;
constexpr TColor DarkBack = testing_support::TControlScene::DarkBack;

TColor RGBOf(int R, int G, int B) {
    return MakeColor(R, G, B);
}

// A bar that reads its last frame and notes what each paint showed.
class TProbeBar : public FXProgress {
public:
    // The hook runs on each buffer paint and notes what is shown at that moment. ShownValue moves
    // step by step during a glide, while GetValue is the value that was set.
    explicit TProbeBar(TComponent* AOwner) : FXProgress(AOwner) {
        OnPaintBuffer = [this](platform::TPersistent*) {
            Shown.push_back(ShownValue());
            Widths.push_back(FilledRect.Width());
        };
    }
    // Shown and Widths grow together, one entry per paint, so the same index means the same paint
    // in both.
    std::vector<double> Shown;
    std::vector<int> Widths;
    // Called before the action under test, so that earlier paints, such as those of the set-up, do
    // not count.
    void Forget() {
        Shown.clear();
        Widths.clear();
    }
    // Reads the bar's own buffer, so the result does not depend on what is visible on screen. A
    // point outside the buffer gives CLR_INVALID, which the mask turns into white, so callers must
    // keep X and Y inside.
    TColor Pixel(int X, int Y) {
        return GetPixel(FrontBuffer().GetCanvas().GetHandle(), X, Y) & 0xFFFFFF;
    }
};

struct TScene : testing_support::TControlScene {
    explicit TScene(bool Dark = false) : TControlScene({.Dark = Dark, .Width = 500}) {}
    TProbeBar* Add(int Width = 423, int Height = 20) {
        auto* Bar = Create<TProbeBar>(&Owner);
        Bar->SetBounds(10, 10, Width, Height);
        Bar->SetParent(Host);
        return Bar;
    }
};

// Allows a distance of 2 for rounding in the drawing. Where and the point go into the message
// because loops call this many times.
void ExpectColour(TColor Actual, TColor Expected, const char* Where, int X, int Y) {
    EXPECT_LE(Distance(Actual, Expected), 2)
        << Where << " at (" << X << ", " << Y << "): " << std::hex << Actual << " is not "
        << Expected;
}

// A glide (or anything else) ends within the time, serving messages meanwhile.
bool Settle(FXProgress& Bar, DWORD Ms = 3000) {
    // False when the bar still glides after Ms milliseconds, so callers assert the result.
    return PumpUntil([&] { return !Bar.Gliding(); }, Ms);
}

} // namespace

TEST(ProgressBar, ConstructsWithItsDefaultsAndPublishesItsProperties) {
    TComponent Owner(nullptr);
    auto* Bar = Create<FXProgress>(&Owner);
    EXPECT_EQ(Bar->GetWidth(), 200);
    EXPECT_EQ(Bar->GetHeight(), 20);
    EXPECT_FALSE(Bar->GetTabStop());
    EXPECT_TRUE(Bar->GetAnimations());
    EXPECT_EQ(Bar->GetProgressActiveLineSize(), 4);
    EXPECT_EQ(Bar->GetProgressLineSize(), 2);
    EXPECT_FALSE(Bar->GetCustomColors()->GetEnabled());
    EXPECT_FALSE(Bar->GetCustomOtherColors()->GetEnabled());

    Bar->SetAnimations(false);
    EXPECT_TRUE(platform::SetPropValue(*Bar, L"Value", 40.0));
    // Enumeration properties are set by their number here: 3 selects Error.
    EXPECT_TRUE(platform::SetPropValue(*Bar, L"ProgressKind", 3LL));
    EXPECT_TRUE(platform::SetPropValue(*Bar, L"ProgressLineSize", 3LL));
    // A dotted name reaches through to a property of the sub-object.
    EXPECT_TRUE(platform::SetPropValue(*Bar, L"CustomOtherColors.Enabled", true));
    EXPECT_FLOAT_EQ(Bar->GetValue(), 40);
    EXPECT_EQ(Bar->GetProgressKind(), FXProgressKind::Error);
    EXPECT_EQ(Bar->GetProgressLineSize(), 3);
    EXPECT_TRUE(Bar->GetCustomOtherColors()->GetEnabled());
    for (const wchar_t* Name : {L"Animations", L"Orientation", L"ProgressActiveLineSize",
                                L"CustomColors", L"CustomOtherColors"})
        EXPECT_TRUE(platform::GetPropValue(*Bar, Name)) << Name;

    // Numbers outside the enumeration are dropped and the earlier value stays, which is why Error,
    // set above, is expected again.
    platform::SetPropValue(*Bar, L"ProgressKind", 9LL);
    platform::SetPropValue(*Bar, L"Orientation", 5LL);
    EXPECT_EQ(Bar->GetProgressKind(), FXProgressKind::Error) << "no such kind";
    EXPECT_EQ(Bar->GetOrientation(), FXOrientation::Horizontal) << "no such orientation";
}

TEST(ProgressBar, PaintsFillAndTrackRowsAtEachValue) {
    TScene S;
    TProbeBar* Bar = S.Add();
    Bar->SetAnimations(false);
    const TColor Fill = RGBOf(50, 170, 255), Track = RGBOf(43, 43, 43);
    // Later pixel checks rest on this colour, so the test stops here if the accent differs.
    ASSERT_EQ(Bar->FillColor(), Fill) << "the lightened default accent";
    // The longest fill is 422 and the length is rounded to the nearest pixel: 33 % is 139.26 and
    // gives 139, 67 % is 282.74 and gives 283.
    struct {
        float Value;
        int Filled;
    } const Cases[] = {{0, 0}, {33, 139}, {67, 283}, {100, 422}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Value);
        Bar->SetValue(C.Value);
        // The active line of 4 is centred in the height of 20, so it starts at (20 - 4) / 2 = 8;
        // the track of 2 starts at 9. Right and bottom are exclusive, so the fill covers rows 8 to
        // 11.
        EXPECT_EQ(Bar->FilledRect, (TRect{0, 8, C.Filled, 12}));
        EXPECT_EQ(Bar->LineRect, (TRect{0, 9, 423, 11}));
        if (C.Filled > 0) {
            const int X = C.Filled / 2;
            for (int Y = 8; Y <= 11; ++Y)
                ExpectColour(Bar->Pixel(X, Y), Fill, "fill", X, Y);
            for (int Y : {7, 12})
                ExpectColour(Bar->Pixel(X, Y), LightBack, "above and below the fill", X, Y);
            ExpectColour(Bar->Pixel(C.Filled - 3, 10), Fill, "the fill's end", C.Filled - 3, 10);
        }
        // At full value the probe at Filled + 3 = 425 would lie beyond the bar's width of 423, so
        // that row is skipped.
        if (C.Filled < 420) {
            const int X = C.Filled + 3;
            for (int Y : {9, 10})
                ExpectColour(Bar->Pixel(X, Y), Track, "track", X, Y);
            // Rows 8 and 11 belong to the thicker fill only; beside it the thinner track leaves
            // them as background.
            for (int Y : {8, 11})
                ExpectColour(Bar->Pixel(X, Y), LightBack, "beside the track", X, Y);
        }
    }
}

TEST(ProgressBar, KindsThemesAndCustomColoursPickTheFill) {
    struct {
        bool Dark;
        FXProgressKind Kind;
        TColor Fill;
        TColor Track;
    } const Cases[] = {
        {false, FXProgressKind::Normal, RGBOf(50, 170, 255), RGBOf(43, 43, 43)},
        {false, FXProgressKind::Paused, RGBOf(157, 93, 0), RGBOf(43, 43, 43)},
        {false, FXProgressKind::Error, RGBOf(196, 43, 28), RGBOf(43, 43, 43)},
        {true, FXProgressKind::Normal, RGBOf(50, 170, 255), RGBOf(251, 251, 251)},
        {true, FXProgressKind::Paused, RGBOf(252, 225, 0), RGBOf(251, 251, 251)},
        {true, FXProgressKind::Error, RGBOf(255, 153, 164), RGBOf(251, 251, 251)},
    };
    // A new scene per row, because the theme is chosen in its constructor.
    for (const auto& C : Cases) {
        SCOPED_TRACE(testing::Message() << "dark " << C.Dark << " kind " << int(C.Kind));
        TScene S(C.Dark);
        TProbeBar* Bar = S.Add();
        Bar->SetAnimations(false);
        Bar->SetValue(50);
        Bar->SetProgressKind(C.Kind);
        // Half of 422 is 211, so x = 100 lies in the fill and x = 300 in the track. Row 12 is the
        // first one below both.
        ExpectColour(Bar->Pixel(100, 9), C.Fill, "fill", 100, 9);
        ExpectColour(Bar->Pixel(300, 10), C.Track, "track", 300, 10);
        ExpectColour(Bar->Pixel(300, 12), C.Dark ? DarkBack : LightBack, "background", 300, 12);
    }

    TScene S;
    TProbeBar* Bar = S.Add();
    Bar->SetAnimations(false);
    Bar->SetValue(50);
    Bar->SetProgressKind(FXProgressKind::Paused);
    FXColorSets* Other = Bar->GetCustomOtherColors();
    // The paused kind takes its colour from CustomOtherColors; the normal kind below takes its
    // accent and track from CustomColors. Each set counts only once it is enabled.
    Other->SetLightForeGround(RGBOf(0, 200, 0));
    Other->SetEnabled(true);
    ExpectColour(Bar->Pixel(100, 9), RGBOf(0, 200, 0), "custom paused colour", 100, 9);

    Bar->SetProgressKind(FXProgressKind::Normal);
    Bar->GetCustomColors()->SetAccent(RGBOf(200, 0, 200));
    Bar->GetCustomColors()->SetLightBackGroundInterior(RGBOf(0, 0, 120));
    Bar->GetCustomColors()->SetEnabled(true);
    ExpectColour(Bar->Pixel(100, 9), RGBOf(200, 0, 200), "custom accent", 100, 9);
    ExpectColour(Bar->Pixel(300, 10), RGBOf(0, 0, 120), "custom track", 300, 10);

    Bar->SetEnabled(false);
    const TColor Accent = ThemeManager->SystemColor->GetAccent();
    // The gray is the mean of the system accent's channels, not of the custom accent set above,
    // which would give 400 / 3 = 133.
    const int Mean = (ColorRed(Accent) + ColorGreen(Accent) + ColorBlue(Accent)) / 3;
    ExpectColour(Bar->Pixel(100, 9), RGBOf(Mean, Mean, Mean), "disabled: the accent's gray", 100,
                 9);
}

TEST(ProgressBar, RefusedAndEqualValuesChangeNothing) {
    TScene S;
    TProbeBar* Bar = S.Add();
    Bar->SetAnimations(false);
    Bar->SetValue(40);
    // Switched on again only after 40 is in place, so that a value wrongly accepted below would
    // show up as a glide.
    Bar->SetAnimations(true);
    Bar->Forget();
    // Above the range, below it, equal to the present value, and not finite. NaN is unequal even
    // to itself, so a test for an equal value does not stop it.
    for (float V : {150.0f, -1.0f, 40.0f, std::numeric_limits<float>::quiet_NaN(),
                    std::numeric_limits<float>::infinity()}) {
        Bar->SetValue(V);
        EXPECT_FLOAT_EQ(Bar->GetValue(), 40) << V;
        EXPECT_FALSE(Bar->Gliding()) << V;
    }
    EXPECT_TRUE(Bar->Shown.empty()) << "no redraw";
}

TEST(ProgressBarTiming, ChangeGlidesToTheNewLengthInAQuarterSecond) {
    TScene S;
    TProbeBar* Bar = S.Add();
    Bar->Forget();
    const DWORD Start = GetTickCount();
    Bar->SetValue(100);
    EXPECT_TRUE(Bar->Gliding());
    // SetValue returns before the first step is drawn, so the old length still stands.
    EXPECT_EQ(Bar->FilledRect.Width(), 0) << "the glide starts at the old length";
    ASSERT_TRUE(Settle(*Bar));
    // Unsigned subtraction stays right even when the tick count wraps round between the two
    // readings.
    const DWORD Took = GetTickCount() - Start;
    // The steps add up to 250 ms; the bound is a little lower because GetTickCount moves in coarse
    // ticks.
    EXPECT_GE(Took, 240u) << "25 steps, 10 ms apart";
    EXPECT_LE(Took, 1500u);
    EXPECT_EQ(Bar->FilledRect.Width(), 422);
    ASSERT_GE(Bar->Widths.size(), 26u) << "a redraw per step and one at the end";
    for (std::size_t I = 1; I < Bar->Widths.size(); ++I)
        EXPECT_LE(Bar->Widths[I - 1], Bar->Widths[I]) << "paint " << I;
    EXPECT_EQ(Bar->Widths.back(), 422);
    std::printf("glide from 0 to 100: %lu ms, %zu paints\n", Took, Bar->Widths.size());
}

TEST(ProgressBar, NewValueDuringAGlideGoesOnFromThePreviousTarget) {
    TScene S;
    TProbeBar* Bar = S.Add();
    Bar->SetValue(50);
    // Waits until the glide is well under way, so that the next value arrives in the middle of it.
    ASSERT_TRUE(PumpUntil([&] { return Bar->ShownValue() > 10; }, 2000));
    ASSERT_TRUE(Bar->Gliding());
    Bar->Forget();
    Bar->SetValue(80);
    ASSERT_TRUE(Settle(*Bar));
    ASSERT_GE(Bar->Shown.size(), 26u);
    // The first paint after the new value is left unchecked. From the second on, the bar has
    // jumped to 50 and climbs to 80, which is why the loop compares from index 2.
    EXPECT_NEAR(Bar->Shown[1], 50, 0.01) << "jumps to the previous target";
    for (std::size_t I = 2; I < Bar->Shown.size(); ++I)
        EXPECT_LE(Bar->Shown[I - 1], Bar->Shown[I] + 1e-6) << "paint " << I;
    EXPECT_DOUBLE_EQ(Bar->Shown.back(), 80);
}

TEST(ProgressBar, ResetOrAnimationsOffEndTheGlideAtTheNewValue) {
    TScene S;
    TProbeBar* Bar = S.Add();
    Bar->SetValue(100);
    ASSERT_TRUE(PumpUntil([&] { return Bar->ShownValue() > 20; }, 2000));
    Bar->Reset();
    EXPECT_FALSE(Bar->Gliding());
    EXPECT_EQ(Bar->FilledRect.Width(), 0);
    Bar->Forget();
    // The condition is never true, so this just serves messages for 150 ms and gives a late step
    // its chance to paint.
    PumpUntil([] { return false; }, 150);
    EXPECT_TRUE(Bar->Shown.empty()) << "no step of the old glide is painted";
    EXPECT_EQ(Bar->FilledRect.Width(), 0);

    Bar->SetValue(60);
    ASSERT_TRUE(PumpUntil([&] { return Bar->ShownValue() > 10; }, 2000));
    Bar->SetAnimations(false);
    Bar->SetValue(20);
    EXPECT_FALSE(Bar->Gliding());
    // 20 % of 422 is 84.4, and the bar must be there without any pumping in between.
    EXPECT_EQ(Bar->FilledRect.Width(), FilledLength(20, 422)) << "jumps at once";
    PumpUntil([] { return false; }, 100);
    EXPECT_EQ(Bar->FilledRect.Width(), FilledLength(20, 422));
}

TEST(ProgressBar, IndeterminateSegmentRunsWithoutTrackAndStopsAtOnce) {
    TScene S;
    TProbeBar* Bar = S.Add(300, 20);
    Bar->SetValue(0);
    Bar->SetProgressKind(FXProgressKind::Intermediate);
    EXPECT_TRUE(Bar->SegmentRunning());
    // An offset of 100 also leaves room to the left of the segment for the background check.
    ASSERT_TRUE(PumpUntil([&] { return Bar->Segment().Offset >= 100; }, 3000));
    EXPECT_EQ(Bar->FilledRect.Left, Bar->Segment().Offset);
    EXPECT_EQ(Bar->FilledRect.Width(), 100);
    const TRect Seg = Bar->FilledRect;
    // Picks a point clear of the segment: with Left at 100 it is x = 10, and with Left at 40 or
    // less it lies 20 beyond the right edge.
    const int Outside = Seg.Left > 40 ? 10 : Seg.Right + 20;
    ExpectColour(Bar->Pixel(Outside, 10), LightBack, "no track beside the segment", Outside, 10);

    // Stopped just after a step, when its worker has begun its pause: the stop does not
    // wait for the pause to end. The quickest of a few tries, so that a busy machine does not
    // count.
    auto Best = std::chrono::steady_clock::duration::max();
    for (int Try = 0; Try < 3; ++Try) {
        // The first try uses the run already going; later ones must start it again after the stop.
        if (Try > 0)
            Bar->SetProgressKind(FXProgressKind::Intermediate);
        Bar->Forget();
        // Waiting for a fresh paint puts the stop right behind a step, where the pause still to
        // come is longest.
        ASSERT_TRUE(PumpUntil([&] { return !Bar->Shown.empty(); }, 2000));
        const auto Before = std::chrono::steady_clock::now();
        Bar->SetProgressKind(FXProgressKind::Normal);
        Best = std::min(Best, std::chrono::steady_clock::now() - Before);
        EXPECT_FALSE(Bar->SegmentRunning());
        // Drops the paints that the change of kind itself causes, so that only the worker could
        // add new ones.
        Bar->Forget();
        PumpUntil([] { return false; }, 60);
        EXPECT_TRUE(Bar->Shown.empty()) << "the stopped worker paints no more";
    }
    EXPECT_LT(Best, std::chrono::milliseconds(4)) << "stopping waits for no step";

    // Another run starts afresh and can be stopped by a reset.
    Bar->SetProgressKind(FXProgressKind::Intermediate);
    ASSERT_TRUE(PumpUntil([&] { return Bar->Shown.size() >= 3; }, 2000));
    Bar->Reset();
    EXPECT_FALSE(Bar->SegmentRunning());
    EXPECT_EQ(Bar->FilledRect.Width(), 0);
    Bar->Forget();
    PumpUntil([] { return false; }, 100);
    EXPECT_TRUE(Bar->Shown.empty());
    // Stopping does not wait for the workers, so their count may reach zero a little later.
    EXPECT_TRUE(PumpUntil([] { return FXProgress::RunningWorkers() == 0; }, 1000));
}

TEST(ProgressBar, SegmentOnATrackNarrowerThanThirtyPixelsStillLeavesIt) {
    TScene S;
    TProbeBar* Bar = S.Add(25, 20);
    Bar->SetProgressKind(FXProgressKind::Intermediate);
    int Flips = 0, Phase = Bar->Segment().LengthState;
    EXPECT_TRUE(PumpUntil(
        [&] {
            // Adds 1 when the length state differs from the one at the last poll. Two changes show
            // that the segment keeps moving on a track of only 25 pixels.
            Flips += Bar->Segment().LengthState != Phase;
            Phase = Bar->Segment().LengthState;
            return Flips >= 2;
        },
        3000));
}

TEST(ProgressBarTiming, DestructionWaitsForItsWorkersWhileServingThem) {
    TScene S;
    for (int Round = 0; Round < 40; ++Round) {
        TProbeBar* Bar = S.Add();
        Bar->SetValue(static_cast<float>(10 + Round));
        Bar->SetProgressKind(Round % 2 ? FXProgressKind::Intermediate : FXProgressKind::Normal);
        // The waits cycle through 0, 7, 14, 21 and 28 ms, so the bar is destroyed at different
        // points of a step.
        PumpUntil([] { return false; }, Round % 5 * 7);
        const DWORD Before = GetTickCount();
        S.Owner.FreeComponent(Bar);
        EXPECT_LE(GetTickCount() - Before, 400u) << "round " << Round;
        // Checked without pumping: no worker may outlive its bar, since it would go on using freed
        // memory.
        ASSERT_EQ(FXProgress::RunningWorkers(), 0) << "round " << Round;
    }
}

TEST(ProgressBar, OrientationSwapsTheBoundsOfAReadyBar) {
    TComponent Owner(nullptr);
    auto* Loose = Create<FXProgress>(&Owner);
    Loose->SetOrientation(FXOrientation::Vertical);
    // This bar has no parent and no window, and in that state only the orientation changes.
    EXPECT_EQ(Loose->GetWidth(), 200) << "not ready: the size stays";

    TScene S;
    TProbeBar* Bar = S.Add(200, 20);
    Bar->SetAnimations(false);
    Bar->SetValue(50);
    Bar->SetOrientation(FXOrientation::Vertical);
    EXPECT_EQ(Bar->GetWidth(), 20);
    EXPECT_EQ(Bar->GetHeight(), 200);
    // Width and height have changed places, so the fill runs down: 50 % of 199 is 99.5, rounded to
    // 100, in columns 8 to 11.
    EXPECT_EQ(Bar->FilledRect, (TRect{8, 0, 12, 100}));
    ExpectColour(Bar->Pixel(10, 50), RGBOf(50, 170, 255), "vertical fill", 10, 50);
    ExpectColour(Bar->Pixel(9, 150), RGBOf(43, 43, 43), "vertical track", 9, 150);

    TProbeBar* Square = S.Add(40, 40);
    Square->SetAnimations(false);
    Square->SetValue(100);
    Square->SetOrientation(FXOrientation::Vertical);
    // Swapping 40 by 40 changes no bounds, so the new layout cannot depend on a resize. The line
    // lies at (40 - 4) / 2 = 18 and is 40 - 1 = 39 long.
    EXPECT_EQ(Square->FilledRect, (TRect{18, 0, 22, 39})) << "a square bar is laid out anew";
}

TEST(ProgressBar, ScalingKeepsTheLineSizes) {
    TScene S;
    TProbeBar* Bar = S.Add(200, 20);
    // Scaling by 2 / 1 doubles the height from 20 to 40, while both line sizes stay as set.
    Bar->ChangeScale(2, 1);
    EXPECT_EQ(Bar->GetProgressActiveLineSize(), 4);
    EXPECT_EQ(Bar->GetProgressLineSize(), 2);
    EXPECT_EQ(Bar->FilledRect.Height(), 4);
    EXPECT_EQ(Bar->GetHeight(), 40);
}
