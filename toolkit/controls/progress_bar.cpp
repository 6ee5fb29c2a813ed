#include <windows.h>

#include <objidl.h>

#include <gdiplus.h>

#include "toolkit/controls/progress_bar.h"

#include "platform/thread.h"
#include "toolkit/drawing/graphics.h"
#include "toolkit/theme/theme_manager.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <string>

namespace quill {

using platform::Property;
using platform::TPropertyTable;

namespace {

constexpr TColor LightTrack = 0x2B2B2B;
constexpr TColor DarkTrack = 0xFBFBFB;
constexpr TColor LightError = 0x1C2BC4;
constexpr TColor DarkError = 0xA499FF;
constexpr TColor LightPaused = 0x005D9D;
constexpr TColor DarkPaused = 0x00E1FC;
using TClock = std::chrono::steady_clock;
// Steps follow each other at this pace, the time a step takes included, so that a glide of 25
// steps takes a quarter of a second however long the repaints take.
constexpr auto StepPeriod = std::chrono::milliseconds(10);
// The least pause after a step that ran late, so that the UI thread serves its other messages.
constexpr auto LeastPause = std::chrono::milliseconds(2);
// How long destruction waits for the workers of a bar to end.
constexpr DWORD DestroyWait = 200;

std::atomic<int> Workers{0};

bool IsKind(FXProgressKind Value) {
    return Value == FXProgressKind::Normal || Value == FXProgressKind::Intermediate ||
           Value == FXProgressKind::Paused || Value == FXProgressKind::Error;
}

// A rounded bar whose ends are half circles: the corner diameter is its smaller side.
void DrawBar(HDC DC, const TRect& Rect, TColor Color) {
    if (Rect.IsEmpty())
        return;
    auto Brush = NewARGBBrush(ColorToARGB(ColorToRGB(Color)));
    GDIRoundRect(DC, RoundedRect(Rect, std::min(Rect.Width(), Rect.Height())), Brush.get(),
                 nullptr);
}

// The pause before the next step, Next moved on to the time of that step.
DWORD PauseUntil(TClock::time_point& Next) {
    const TClock::time_point Now = TClock::now();
    Next = std::max(Next + StepPeriod, Now + LeastPause);
    const auto Left = std::chrono::ceil<std::chrono::milliseconds>(Next - Now);
    return static_cast<DWORD>(Left.count());
}

} // namespace

// One worker's run. The worker holds it too, but only reads Stop and waits on Wake; InStep is
// touched on the UI thread alone, inside the worker's synchronous calls.
struct FXProgress::TRun {
    // Expired when the run is stopped, so that no step handed over later reaches the bar.
    platform::TLifeToken Life;
    std::atomic<bool> Stop{false};
    // Set to cut the pause between two steps short.
    platform::TEvent Wake;
    platform::TEvent Finished;
    bool InStep = false;
};

FXProgress::FXProgress(platform::TComponent* AOwner) : FXWindowsControl(AOwner) {
    FAutoFocusLine = true;
    FBufferedComponent = true;
    SetTabStop(false);
    FAnimations = true;
    FProgressActiveLineSize = 4;
    FProgressLineSize = 2;
    FDrawColors = std::make_unique<FXCompleteColorSet>(this);
    FCustomColors = std::make_unique<FXCompleteColorSets>(this);
    FOtherColors = std::make_unique<FXColorSet>(this);
    FCustomOtherColors = std::make_unique<FXColorSets>(this);
    // Loaded now as well, so that the state colours are set before the first frame.
    UpdateColors();
    SetHeight(20);
    SetWidth(200);
}

FXProgress::~FXProgress() {
    FThreadActive = false;
    FGlide.Finish();
    StopRun(FProgressThread);
    StopRun(FAnimateThread);
    WaitForWorkers(DestroyWait);
    Destroying();
    DestroyHandle();
    DestroyComponents();
}

int FXProgress::RunningWorkers() {
    return Workers.load();
}

TColor FXProgress::Background() {
    return FDrawColors->GetBackGround();
}

TColor FXProgress::FillColor() const {
    switch (FProgressKind) {
    case FXProgressKind::Paused:
        return FOtherColors->GetForeGround();
    case FXProgressKind::Error:
        return FOtherColors->GetBackGround();
    default:
        return FDrawColors->GetAccent();
    }
}

// ---- setters ----

void FXProgress::SetValue(FXPercent Value) {
    if (!IsProgressValue(Value) || Value == FValue)
        return;
    const FXPercent Old = FValue;
    FValue = Value;
    AnnounceAccessible(*this, EVENT_OBJECT_VALUECHANGE);
    if (FAnimations && !IsLoading())
        AnimateValue(Old);
    else
        StopGlide();
    StandardUpdateLayout();
}

std::wstring FXProgress::AccessibleValue() {
    return std::to_wstring(std::lround(FValue)) + L"%";
}

void FXProgress::SetProgressKind(FXProgressKind Value) {
    if (Value == FProgressKind || !IsKind(Value))
        return;
    SetAnimationThread(Value == FXProgressKind::Intermediate);
    FProgressKind = Value;
    StandardUpdateLayout();
}

void FXProgress::SetOrientation(FXOrientation Value) {
    if (Value == FOrientation ||
        (Value != FXOrientation::Horizontal && Value != FXOrientation::Vertical))
        return;
    FOrientation = Value;
    if (IsReadyForUpdate())
        SetBounds(GetLeft(), GetTop(), GetHeight(), GetWidth());
    // Also when the bounds stayed: a square bar, or one its alignment holds in place.
    UpdateRects();
    StandardUpdateDraw();
}

void FXProgress::SetProgressActiveLineSize(int Value) {
    if (Value == FProgressActiveLineSize || Value < 0)
        return;
    FProgressActiveLineSize = Value;
    StandardUpdateLayout();
}

void FXProgress::SetProgressLineSize(int Value) {
    if (Value == FProgressLineSize || Value < 0)
        return;
    FProgressLineSize = Value;
    StandardUpdateLayout();
}

void FXProgress::Reset() {
    SetAnimationThread(false);
    StopGlide();
    FValue = 0;
    FSegment.Offset = 0;
    FSegment.InterSize = 0;
    UpdateRects();
    Redraw();
}

// ---- workers ----

std::shared_ptr<FXProgress::TRun> FXProgress::StartWorker(std::function<bool()> Step) {
    std::erase_if(FRuns, [](const auto& Run) { return Run->Finished.IsSet(); });
    auto Run = std::make_shared<TRun>();
    const platform::TLiveness Alive = Run->Life.Watch();
    auto* Worker = new platform::TThread([Run, Alive, Step](platform::TThread&) {
        struct TEnd {
            TRun& Run;
            ~TEnd() {
                --Workers;
                Run.Finished.Set();
            }
        } End{*Run};
        TClock::time_point Next = TClock::now();
        while (!Run->Stop.load()) {
            bool More = false;
            const bool Ran = platform::TThread::Synchronize(Alive, [&] {
                Run->InStep = true;
                struct TLeave {
                    bool& Flag;
                    ~TLeave() { Flag = false; }
                } Leave{Run->InStep};
                More = Step();
            });
            if (!Ran || !More)
                break;
            Run->Wake.WaitFor(PauseUntil(Next));
        }
    });
    Worker->SetFreeOnTerminate(true);
    Worker->SetPriority(platform::TThreadPriority::Lowest);
    ++Workers;
    try {
        Worker->Start();
    } catch (...) {
        --Workers;
        delete Worker;
        throw;
    }
    FRuns.push_back(Run);
    return Run;
}

void FXProgress::StopRun(std::shared_ptr<TRun>& Run) {
    if (!Run)
        return;
    Run->Life.Expire();
    Run->Stop.store(true);
    Run->Wake.Set();
    Run.reset();
}

void FXProgress::WaitForWorkers(DWORD Timeout) {
    const DWORD Start = GetTickCount();
    for (const auto& Run : FRuns) {
        // Freed from inside one of its own steps: that worker ends once the step returns.
        if (Run->InStep)
            continue;
        const DWORD Spent = GetTickCount() - Start;
        Run->Finished.WaitFor(Spent < Timeout ? Timeout - Spent : 0);
    }
    FRuns.clear();
}

bool FXProgress::Gliding() const {
    return FGlide.Running && FProgressThread && !FProgressThread->Finished.IsSet();
}

void FXProgress::AnimateValue(float OldValue) {
    // A running glide notices the new target at its next step.
    if (Gliding())
        return;
    StopRun(FProgressThread);
    FGlide.Start(OldValue, FValue);
    FProgressThread = StartWorker([this] { return GlideStep(); });
}

void FXProgress::StopGlide() {
    FGlide.Finish();
    StopRun(FProgressThread);
}

bool FXProgress::GlideStep() {
    const bool More = FGlide.Step(FValue);
    UpdateRects();
    // Last: a paint handler may free the bar.
    Redraw();
    return More;
}

void FXProgress::SetAnimationThread(bool Active) {
    if (Active == FThreadActive)
        return;
    FThreadActive = Active;
    if (!Active) {
        // No wait: the stopped worker's pending step is skipped, and it ends on its own.
        StopRun(FAnimateThread);
        return;
    }
    FSegment.Offset = 0;
    FGlide.Add = 0;
    FAnimateThread = StartWorker([this] { return SegmentStep(); });
}

bool FXProgress::SegmentStep() {
    if (!FThreadActive)
        return false;
    FSegment = NextSegment(FSegment, TrackLength(DrawRect, FOrientation));
    UpdateRects();
    Redraw();
    return true;
}

// ---- hooks ----

void FXProgress::UpdateRects() {
    FXProgressLayout Layout;
    Layout.Client = ClientRect();
    Layout.Orientation = FOrientation;
    Layout.ActiveLineSize = FProgressActiveLineSize;
    Layout.LineSize = FProgressLineSize;
    Layout.Value = ShownValue();
    Layout.Indeterminate = FProgressKind == FXProgressKind::Intermediate;
    Layout.Offset = FSegment.Offset;
    Layout.InterSize = FSegment.InterSize;
    const FXProgressRects Rects = ProgressRects(Layout);
    DrawRect = Rects.DrawRect;
    FilledRect = Rects.FilledRect;
    LineRect = Rects.LineRect;
}

void FXProgress::UpdateColors() {
    if (ThemeManager)
        FDrawColors->Assign(*ThemeManager->SystemColor);
    if (ThemeManager && ThemeManager->GetHighContrast()) {
        // The track in the text colour shows the whole bar's extent on the window colour.
        const FXHighContrastColors& C = ThemeManager->HighContrastColors();
        FDrawColors->SetBackGroundInterior(C.WindowText);
        FDrawColors->SetAccent(GetEnabled() ? C.Highlight : C.GrayText);
        FOtherColors->SetBackGround(C.HotLight);
        FOtherColors->SetForeGround(C.GrayText);
        return;
    }
    if (!GetEnabled()) {
        FDrawColors->SetAccent(ColorToGrayscale(FDrawColors->GetAccent()));
        return;
    }
    const bool Dark = ThemeManager && ThemeManager->GetDarkTheme();
    if (FCustomColors->GetEnabled()) {
        FDrawColors->LoadFrom(*FCustomColors, Dark);
    } else {
        if (ThemeManager)
            FDrawColors->LoadFrom(*ThemeManager->SystemColorSet, Dark);
        // The track stands out in the opposite brightness.
        FDrawColors->SetBackGroundInterior(Dark ? DarkTrack : LightTrack);
    }
    if (FCustomOtherColors->GetEnabled()) {
        FOtherColors->LoadFrom(*FCustomOtherColors, Dark);
    } else {
        FOtherColors->SetBackGround(Dark ? DarkError : LightError);
        FOtherColors->SetForeGround(Dark ? DarkPaused : LightPaused);
    }
}

void FXProgress::ScaleChanged(float Scaling) {
    // The line sizes stay as they are.
    FXWindowsControl::ScaleChanged(Scaling);
}

void FXProgress::InteractionStateChanged(FXControlState AState) {
    FXWindowsControl::InteractionStateChanged(AState);
    Redraw();
}

void FXProgress::PaintBuffer() {
    SetColor(FDrawColors->GetBackGround());
    PaintBackground(false);
    HDC DC = Buffer().GetHandle();
    if (FProgressKind != FXProgressKind::Intermediate)
        DrawBar(DC, LineRect, FDrawColors->GetBackGroundInterior());
    DrawBar(DC, FilledRect, FillColor());
    FXWindowsControl::PaintBuffer();
}

const TPropertyTable& FXProgress::ClassProperties() {
    using C = FXProgress;
    static const TPropertyTable table(
        &FXWindowsControl::ClassProperties(),
        {Property(L"CustomColors", &C::GetCustomColors, &C::SetCustomColors),
         Property(L"CustomOtherColors", &C::GetCustomOtherColors, &C::SetCustomOtherColors),
         Property(L"Value", &C::GetValue, &C::SetValue),
         Property(L"Animations", &C::GetAnimations, &C::SetAnimations),
         Property(L"Orientation", &C::GetOrientation, &C::SetOrientation),
         Property(L"ProgressKind", &C::GetProgressKind, &C::SetProgressKind),
         Property(L"ProgressActiveLineSize", &C::GetProgressActiveLineSize,
                  &C::SetProgressActiveLineSize),
         Property(L"ProgressLineSize", &C::GetProgressLineSize, &C::SetProgressLineSize)});
    return table;
}

} // namespace quill
