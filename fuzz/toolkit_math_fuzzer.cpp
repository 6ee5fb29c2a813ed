// The toolkit's layout, pixel and step arithmetic over arbitrary numbers: the ends of the int
// range, NaN and infinities included. The first byte picks a unit; the routines of it that take
// numbers then run on the rest (picture placement, text alignment and font fitting have targets
// of their own). Undefined behaviour, a hang or a broken promise (checked here) is a finding.
#include "fuzz/fuzz_input.h"
#include "toolkit/controls/button_math.h"
#include "toolkit/controls/draw_list_math.h"
#include "toolkit/controls/progress_bar_math.h"
#include "toolkit/controls/scrollbar_math.h"
#include "toolkit/controls/text_box_math.h"
#include "toolkit/drawing/graphics_math.h"
#include "toolkit/material/blur_math.h"
#include "toolkit/menus/popup_menu_math.h"
#include "toolkit/motion/animation_steps.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace quill;

// The byte is reduced modulo Count, so the result lies in 0 to Count - 1: a byte of 9 with a Count
// of 4 gives 1. Count must be above zero, as it is the divisor, and has to follow the enumeration
// when values are added there, or the new ones are not reached.
template <typename TEnum>
TEnum TakeEnum(TFuzzInput& In, int Count) {
    return static_cast<TEnum>(In.Take<std::uint8_t>() % Count);
}

bool TakeBool(TFuzzInput& In) {
    return (In.Take<std::uint8_t>() & 1) != 0;
}

// Small counts keep buffers and loops short; the numbers in them are what is under test.
int TakeCount(TFuzzInput& In, int Limit) {
    // Limit itself can come out: with a Limit of 8, a byte of 17 gives 17 % 9 = 8. Zero comes out
    // too, so empty lists and images are tried.
    return In.Take<std::uint8_t>() % (Limit + 1);
}

// Aborting ends the process, which the fuzzer records as a finding; unlike assert, it also works
// in builds with NDEBUG.
void Check(bool Promise) {
    if (!Promise)
        std::abort();
}

// No result is checked here: the layout, palette and link routines merely have to get through any
// numbers without undefined behaviour or a hang.
void Button(TFuzzInput& In) {
    FXButtonLayoutInput B;
    B.Main = In.TakeRect<TRect>();
    B.Margin = In.Take<int>();
    B.LineWidth = In.Take<double>();
    B.Dropdown = TakeBool(In);
    B.LineHeight = In.Take<int>();
    B.CaptionWidth = In.Take<int>();
    B.HasImage = TakeBool(In);
    B.WordWrap = TakeBool(In);
    B.ImageScale = In.Take<double>();
    B.ImageLayout = TakeEnum<FXDrawLayout>(In, 4);
    B.Horizontal = TakeEnum<FXLayout>(In, 3);
    B.Vertical = TakeEnum<FXLayout>(In, 3);
    (void)LayoutButton(B);

    const FXButtonKind Kind = EffectiveButtonKind(TakeEnum<FXButtonKind>(In, 7), TakeBool(In));
    FXButtonPalette P =
        ButtonPalette(Kind, TakeBool(In),
                      {In.Take<TColor>(), In.Take<TColor>(), In.Take<TColor>(), In.Take<TColor>()});
    TColor Accent = In.Take<TColor>();
    DimDisabledPalette(P, Accent);
    std::wstring Link;
    // The characters are arbitrary 16-bit units, so the link may hold zeros and unpaired
    // surrogates, or be empty.
    for (int I = TakeCount(In, 16); I > 0; --I)
        Link += static_cast<wchar_t>(In.Take<std::uint16_t>());
    (void)IsOpenableLink(Link);
}

void Menu(TFuzzInput& In) {
    // Entries and Radio keep the same length, up to 8, with the empty menu among the cases.
    std::vector<FXMenuEntry> Entries(TakeCount(In, 8));
    std::vector<bool> Radio(Entries.size());
    for (std::size_t I = 0; I < Entries.size(); ++I) {
        // One byte describes one item: the low three bits fill the entry and the fourth marks a
        // radio item. A byte of 10 (binary 1010) sets the entry's second flag and Radio.
        const auto Bits = In.Take<std::uint8_t>();
        Entries[I] = {(Bits & 1) != 0, (Bits & 2) != 0, (Bits & 4) != 0};
        Radio[I] = (Bits & 8) != 0;
    }
    const int Count = static_cast<int>(Entries.size());
    const int Current = In.Take<int>();
    const int Next = NextSelectable(Entries, Current, In.Take<int>());
    // Current is arbitrary, so getting it back unchanged is accepted even when it is no valid
    // index; any other answer must be -1 or an index into Entries.
    Check(Next == Current || Next == -1 || (Next >= 0 && Next < Count));
    (void)FirstSelectable(Entries);
    (void)LastSelectable(Entries);
    const auto Group = RadioGroupAround(Radio, In.Take<int>());
    // The start index may lie outside the list, and the range that comes back must still not be
    // reversed.
    Check(Group.first <= Group.second);

    const TPoint Drop{In.Take<int>(), In.Take<int>()};
    const TPoint Cursor{In.Take<int>(), In.Take<int>()};
    const TSize Size{In.Take<int>(), In.Take<int>()};
    const TRect Work = In.TakeRect<TRect>();
    // Just the horizontal position is checked below. With a work area from 0 to 100 and a width of
    // 30, Left must come out between 0 and 70. The conditions on the size also keep the
    // subtraction there from overflowing.
    const FXMenuPlacement Placed = PlaceMenu(Drop, Cursor, Size, Work);
    // A level that fits the work area opens fully on it.
    if (Size.cx >= 0 && Size.cx <= Work.Width() && Work.Left <= Work.Right)
        Check(Placed.TopLeft.X >= Work.Left && Placed.TopLeft.X <= Work.Right - Size.cx);
    (void)PlaceSubmenu(In.TakeRect<TRect>(), In.Take<int>(), Size, Work);

    const auto Type = TakeEnum<FXAnimateSelection>(In, 4);
    (void)OpeningPlan(Type, Size);
    (void)OpeningFrameSize(Type, In.Take<int>(), Size);
    (void)OpeningAlpha(Type, In.Take<int>());
    // TextX is passed on to ItemExtent when the number drawn there is zero, so the extent is also
    // tried with a text position the toolkit worked out itself.
    const int TextX = ItemTextX(TakeBool(In), TakeBool(In), TakeBool(In));
    (void)ItemExtent(In.Take<int>() ? In.Take<int>() : TextX, In.Take<int>(), TakeBool(In),
                     In.Take<int>(), In.Take<int>());
    (void)ChainClosesAfterExecute({TakeBool(In), TakeBool(In), TakeBool(In)}, TakeBool(In),
                                  TakeBool(In));

    // The cut corners mirror left-right and top-bottom for any size and diameter.
    const int W = In.Take<int>(), H = In.Take<int>(), D = In.Take<int>();
    const int X = In.Take<int>(), Y = In.Take<int>();
    const bool Outside = OutsideRoundedCorners(X, Y, W, H, D);
    // Mirroring is checked for points inside the box alone: there W - 1 - X stays within 0 to W -
    // 1 and cannot overflow, which it could for an arbitrary X. In a box 10 wide, column 2 is
    // compared with column 7.
    if (X >= 0 && Y >= 0 && X < W && Y < H) {
        Check(OutsideRoundedCorners(W - 1 - X, Y, W, H, D) == Outside);
        Check(OutsideRoundedCorners(X, H - 1 - Y, W, H, D) == Outside);
    }
}

void Progress(TFuzzInput& In) {
    (void)IsProgressValue(In.Take<float>());
    const double Value = In.Take<double>();
    const int Length = In.Take<int>();
    const int Filled = FilledLength(Value, Length);
    // The bounds hold for any Value, NaN and infinities included. A negative Length leaves 0 as
    // the one accepted answer.
    Check(Filled >= 0 && Filled <= std::max(Length, 0));

    FXProgressLayout L;
    L.Client = In.TakeRect<TRect>();
    L.Orientation = TakeEnum<FXOrientation>(In, 2);
    L.ActiveLineSize = In.Take<int>();
    L.LineSize = In.Take<int>();
    L.Value = In.Take<double>();
    L.Indeterminate = TakeBool(In);
    L.Offset = In.Take<int>();
    L.InterSize = In.Take<int>();
    const FXProgressRects R = ProgressRects(L);
    (void)TrackLength(R.DrawRect, L.Orientation);

    FXSegmentState S{In.Take<int>(), In.Take<int>(), In.Take<int>()};
    const int Track = In.Take<int>();
    // Each result is the next call's input, so states the routine produces itself are tried as
    // well as the arbitrary first one.
    for (int I = TakeCount(In, 4); I > 0; --I)
        S = NextSegment(S, Track);

    FXValueGlide Glide;
    Glide.Start(In.Take<float>(), In.Take<float>());
    for (int I = TakeCount(In, 30); I > 0; --I)
        (void)Glide.Step(In.Take<float>());
    // Finish must leave the glide at rest after any number of steps, none included. A NaN left in
    // Add fails the check too, since NaN does not equal 0.
    Glide.Finish();
    Check(Glide.Add == 0 && !Glide.Running);
}

void Blur(TFuzzInput& In) {
    // The images are at most 12 by 12 and may have no pixels, while the areas, points and blur
    // settings cover the whole range of their types. Access outside the small buffers, or work
    // that grows with the numbers instead of the image, shows up this way.
    TPixelImage Image(TakeCount(In, 12), TakeCount(In, 12), In.Take<std::uint32_t>());
    TPixelImage Source(TakeCount(In, 12), TakeCount(In, 12), In.Take<std::uint32_t>());
    Image.CopyArea(Source, In.TakeRect<TRect>(), {In.Take<int>(), In.Take<int>()});
    Image.FillArea(In.TakeRect<TRect>(), In.Take<std::uint32_t>());
    FastBlurPixels(Image, In.Take<double>(), In.Take<int>());

    const TRect Wanted = In.TakeRect<TRect>();
    const TRect Bounds = In.TakeRect<TRect>();
    const TRect Patch = BlurPatchArea(Wanted, Bounds, In.Take<double>(), In.Take<int>());
    // The patch never reaches outside the image.
    if (!Patch.IsEmpty())
        Check(Patch.Left >= Bounds.Left && Patch.Top >= Bounds.Top && Patch.Right <= Bounds.Right &&
              Patch.Bottom <= Bounds.Bottom);
    (void)TintedColor(In.Take<TColor>(), In.Take<TColor>(), TintAlpha(In.Take<int>()));
    (void)TranscodedWallpaperCandidates(L"C:", In.Take<float>());
}

void Graphics(TFuzzInput& In) {
    std::vector<int> Widths(TakeCount(In, 8));
    std::wstring Text;
    for (int& Width : Widths) {
        Width = In.Take<int>();
        // Each piece brings either a space or a carriage return, so the text mixes places to wrap
        // with line ends.
        Text += TakeBool(In) ? L"a " : L"b\r";
    }
    std::size_t Word = 0;
    // The text to be measured is ignored and the next width handed out, going round the list. The
    // same words may thus measure differently each time, and wrapping must still come to an end.
    // With no widths the answer is 0, which also avoids a modulo by zero.
    auto Measure = [&](const std::wstring&) {
        return Widths.empty() ? 0 : Widths[Word++ % Widths.size()];
    };
    (void)WrapTextLines(Measure, Text, In.TakeRect<TRect>());

    FXTextFlags Flags;
    // The bit whose number equals a flag's value switches that flag on, so the three flags vary
    // independently.
    const auto FlagBits = In.Take<std::uint8_t>();
    for (const FXTextFlag Flag : {FXTextFlag::VerticalCenter, FXTextFlag::Bottom, FXTextFlag::Auto})
        if (FlagBits & (1 << static_cast<int>(Flag)))
            Flags.Include(Flag);
    (void)ResolveAutoWrap(Flags, In.Take<int>(), In.Take<int>());

    const TRect R = In.TakeRect<TRect>();
    (void)RectsReaching({In.TakeRect<TRect>(), In.TakeRect<TRect>()}, R);
    (void)FlipDrawRect(R, TakeBool(In), TakeBool(In));
    (void)ShapeBitmapBounds(R, In.Take<float>());
    (void)FrameBorderRect(R, In.Take<int>());

    const std::vector<double> Kernel = GaussianKernel(In.Take<double>());
    // An odd size gives the kernel a middle entry; the check also rules out an empty kernel, whose
    // size of 0 is even.
    Check(Kernel.size() % 2 == 1);
    // The big image is Factor times the small one both ways: 6 by 6 with a Factor of 3 takes 18 x
    // 18 = 324 pixels. A Factor of 0 makes Big empty, so downsampling is skipped then.
    const int Width = TakeCount(In, 6), Height = TakeCount(In, 6), Factor = TakeCount(In, 3);
    std::vector<std::uint32_t> Big(std::size_t(Width) * Factor * Height * Factor,
                                   In.Take<std::uint32_t>());
    std::vector<std::uint32_t> Small(std::size_t(Width) * Height);
    if (Factor > 0)
        DownsamplePixels(Big.data(), Width, Height, Factor, Small.data());
    std::vector<std::uint8_t> Rgb(std::size_t(Width) * 3 * Height, In.Take<std::uint8_t>());
    // Rows are packed without padding, three bytes a pixel, and the last argument before the blur
    // size is that stride. It has to match the size of Rgb.
    GaussianBlurPixels(Rgb.data(), Width, Height, std::ptrdiff_t(Width) * 3, In.Take<double>());
}

// A clock that only moves when slept on, so a run needs no real time.
class TFakeClock : public IFXStepClock {
public:
    TimePoint Now() override { return FNow; }
    // A deadline already past leaves the clock where it is, so time does not run backwards.
    void SleepUntil(TimePoint Deadline) override { FNow = std::max(FNow, Deadline); }

private:
    TimePoint FNow{};
};

void Steps(TFuzzInput& In) {
    const FXStepPlan Plan = PlanSteps(In.Take<float>(), In.Take<int>());
    // Whatever duration comes in, NaN included, the plan must have at least two steps and a sleep
    // step of at least 1.
    Check(Plan.TotalStep >= 2 && Plan.SleepStep >= 1);
    const FXDelayPlan Delay = PlanDelay(In.Take<float>(), In.Take<int>());
    Check(Delay.Segments >= 0 && Delay.SegmentMs >= 0);
    const FXIntAniPlan Ani = PlanIntAni(In.Take<unsigned>(), In.Take<int>());
    (void)Ani.Percent(In.Take<int>());
    (void)StepAfterSlowHandler(In.Take<int>(), In.Take<int>(), In.Take<long long>(),
                               In.Take<int>());

    // Runs end once the cancel check has been asked a few times.
    int Asked = 0;
    const int Patience = TakeCount(In, 8);
    // The first Patience questions get false and every later one true: with a Patience of 2 the
    // answers are false, false, true. A run that stops asking would not be ended by this.
    const FXCancelCheck Cancelled = [&] { return ++Asked > Patience; };
    TFakeClock Clock;
    (void)WaitDelay(Delay, Clock, Cancelled);

    FXStepLoop Loop;
    // The plan is filled with raw numbers rather than by PlanSteps, so zero and negative step
    // counts, which the check above rules out for PlanSteps, reach the loop as well.
    Loop.Plan = {In.Take<int>(), In.Take<int>()};
    Loop.LatencyAdjust = TakeBool(In);
    Loop.CanSkipSteps = TakeBool(In);
    Loop.Cancelled = Cancelled;
    // The runs share one counter through the captured reference. Without the reset, questions
    // asked during the delay would use up this run's patience.
    Asked = 0;
    (void)RunSteps(Loop, Clock);

    FXIntAniRun Run;
    // Here too the plan is raw, so the run meets combinations that PlanIntAni might not produce.
    Run.Plan = {In.Take<int>(), In.Take<unsigned>(), In.Take<unsigned>()};
    Run.DelayMs = In.Take<unsigned>();
    Run.StartValue = In.Take<int>();
    Run.DeltaValue = In.Take<int>();
    Run.Cancelled = Cancelled;
    Asked = 0;
    (void)IntAniValue(Run, In.Take<double>());
    (void)RunIntAni(Run, Clock);
}

void DrawList(TFuzzInput& In) {
    (void)JustifyLine(TakeEnum<FXContentJustify>(In, 7), In.Take<int>(), In.Take<int>());
    FXLinearPlacement P;
    P.Client = In.TakeRect<TRect>();
    P.Orientation = TakeEnum<FXOrientation>(In, 2);
    P.ItemWidth = In.Take<int>();
    P.ItemHeight = In.Take<int>();
    P.SpacingRow = In.Take<int>();
    P.SpacingColumn = In.Take<int>();
    P.Justify = TakeEnum<FXContentJustify>(In, 7);
    P.FullLine = TakeBool(In);
    const int Count = TakeCount(In, 8);
    // Rects and Visible must stay equally long, as they describe the same items. The calls below
    // share Rects and work on what PlaceItems leaves in it.
    std::vector<TRect> Rects(Count);
    std::vector<bool> Visible(Count);
    for (int I = 0; I < Count; ++I)
        Visible[I] = TakeBool(In);
    (void)PlaceItems(P, Rects, Visible);
    (void)ContentExtent(Rects, Visible);
    (void)ShownItems(Rects, Visible, P.Client, {In.Take<int>(), In.Take<int>()});
    (void)ScrollMaximum(In.Take<int>(), In.Take<int>(), In.Take<int>(), In.Take<std::int64_t>(),
                        In.Take<std::int64_t>());
    const int From = In.Take<int>();
    // The direction is limited to one step forward or back, while From may lie far outside the
    // list.
    const int Step = TakeBool(In) ? 1 : -1;
    (void)NearestVisible(Visible, From, Step);
    (void)PageAway(Rects, Visible, From, Step, In.Take<int>());
}

void Scrollbar(TFuzzInput& In) {
    FXScrollbarLayout L;
    L.Client = In.TakeRect<TRect>();
    L.Orientation = TakeEnum<FXOrientation>(In, 2);
    L.EnableButtons = TakeBool(In);
    L.SliderSpacing = In.Take<int>();
    L.CustomSize = In.Take<int>();
    L.PageSize = In.Take<int>();
    // Min, Max and Position are independent, so reversed ranges and positions outside the range
    // occur.
    L.Min = In.Take<std::int64_t>();
    L.Max = In.Take<std::int64_t>();
    L.Position = In.Take<std::int64_t>();
    (void)GetPercentageCustom(L.Position, L.Min, L.Max);
    (void)ThumbLength(In.Take<int>(), L.CustomSize, L.PageSize, L.Min, L.Max);
    const FXScrollbarRects R = ScrollbarRects(L);
    Check(R.Travel >= 0);
    (void)ThumbStart(R, L.Orientation);
    const std::int64_t Dragged = DragPosition(R, In.Take<int>(), L.Min, L.Max);
    // With Min above Max no position could lie in the range, so the promise is checked for ordered
    // ranges alone; a reversed one must still compute without undefined behaviour.
    if (L.Min <= L.Max)
        Check(Dragged >= L.Min && Dragged <= L.Max);
}

void TextBox(TFuzzInput& In) {
    (void)TextBoxFlags(TakeBool(In), TakeBool(In), TakeBool(In), TakeEnum<FXLayout>(In, 3),
                       TakeEnum<FXLayout>(In, 3));
    (void)InsetRect(In.TakeRect<TRect>(), In.Take<int>());
    FXAutoSizeInput A;
    A.Size = {In.Take<int>(), In.Take<int>()};
    A.Measured = In.TakeRect<TRect>();
    A.Text = {In.Take<int>(), In.Take<int>()};
    A.Margin = In.Take<int>();
    // Six matches the values of TAlign, from alNone to alClient.
    A.Align = TakeEnum<platform::TAlign>(In, 6);
    A.Constraints = {In.Take<int>(), In.Take<int>(), In.Take<int>(), In.Take<int>()};
    (void)AutoSizeTarget(A);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    TFuzzInput In(Data, Size);
    using TUnit = void (*)(TFuzzInput&);
    constexpr TUnit Units[] = {Button, Menu,     Progress,  Blur,   Graphics,
                               Steps,  DrawList, Scrollbar, TextBox};
    // With nine units, a first byte of 10 gives 10 % 9 = 1 and runs Menu. Adding, removing or
    // reordering entries changes which unit a saved input reaches.
    Units[In.Take<std::uint8_t>() % std::size(Units)](In);
    return 0;
}
