#pragma once
// The toolkit's thin progress bar: a track line with a thicker rounded fill over it whose
// length shows a percentage. A change of the value glides to the new length; the
// indeterminate kind runs a segment along the track; paused and error kinds recolour the fill.
// Both motions are stepped by low-priority workers that hand every step to the UI thread.

#include <windows.h>

#include "platform/component.h"
#include "toolkit/controls/progress_bar_math.h"
#include "toolkit/core/windows_control.h"
#include "toolkit/theme/colors.h"

#include <functional>
#include <memory>
#include <vector>

namespace quill {

// Intermediate is the published name of the indeterminate kind: no amount, a moving fill.
enum class FXProgressKind { Normal, Intermediate, Paused, Error };

class FXProgress : public FXWindowsControl {
public:
    explicit FXProgress(platform::TComponent* AOwner);
    ~FXProgress() override;

    TRect DrawRect;
    TRect FilledRect;
    TRect LineRect;

    FXCompleteColorSets* GetCustomColors() const { return FCustomColors.get(); }
    void SetCustomColors(FXCompleteColorSets* Value) { FCustomColors->Assign(Value); }
    FXColorSets* GetCustomOtherColors() const { return FCustomOtherColors.get(); }
    void SetCustomOtherColors(FXColorSets* Value) { FCustomOtherColors->Assign(Value); }
    const FXCompleteColorSet& DrawColors() const { return *FDrawColors; }
    // BackGround is the error colour, ForeGround the paused one.
    const FXColorSet& OtherColors() const { return *FOtherColors; }

    FXPercent GetValue() const { return FValue; }
    void SetValue(FXPercent Value);
    bool GetAnimations() const { return FAnimations; }
    void SetAnimations(bool Value) { FAnimations = Value; }
    FXOrientation GetOrientation() const { return FOrientation; }
    void SetOrientation(FXOrientation Value);
    FXProgressKind GetProgressKind() const { return FProgressKind; }
    void SetProgressKind(FXProgressKind Value);
    int GetProgressActiveLineSize() const { return FProgressActiveLineSize; }
    void SetProgressActiveLineSize(int Value);
    int GetProgressLineSize() const { return FProgressLineSize; }
    void SetProgressLineSize(int Value);

    // Back to 0 at once: no glide, no running segment.
    void Reset();

    // The value drawn now, the glide's offset included.
    double ShownValue() const { return static_cast<double>(FValue) + FGlide.Add; }
    bool Gliding() const;
    bool SegmentRunning() const { return FThreadActive; }
    const FXSegmentState& Segment() const { return FSegment; }
    // The colour the fill is painted in, for the kind and the theme in force.
    TColor FillColor() const;
    // Progress workers of every bar that have not ended yet.
    static int RunningWorkers();

    TColor Background() override;

    static const platform::TPropertyTable& ClassProperties();
    const platform::TPropertyTable& Properties() const override { return ClassProperties(); }

protected:
    void PaintBuffer() override;
    void UpdateRects() override;
    void UpdateColors() override;
    void ScaleChanged(float Scaling) override;
    void InteractionStateChanged(FXControlState AState) override;
    long AccessibleRole() override { return ROLE_SYSTEM_PROGRESSBAR; }
    // The percentage, whole, as the system's own bars give it.
    std::wstring AccessibleValue() override;

private:
    struct TRun;

    void AnimateValue(float OldValue);
    void SetAnimationThread(bool Active);
    void StopGlide();
    // One step of a worker on the UI thread; false when the worker is done.
    bool GlideStep();
    bool SegmentStep();
    std::shared_ptr<TRun> StartWorker(std::function<bool()> Step);
    void StopRun(std::shared_ptr<TRun>& Run);
    // Waits, serving the workers' calls, until every worker of this bar has ended.
    void WaitForWorkers(DWORD Timeout);

    std::unique_ptr<FXCompleteColorSet> FDrawColors;
    std::unique_ptr<FXCompleteColorSets> FCustomColors;
    std::unique_ptr<FXColorSet> FOtherColors;
    std::unique_ptr<FXColorSets> FCustomOtherColors;
    bool FAnimations = true;
    FXOrientation FOrientation = FXOrientation::Horizontal;
    FXSegmentState FSegment;
    std::shared_ptr<TRun> FProgressThread;
    FXValueGlide FGlide;
    std::shared_ptr<TRun> FAnimateThread;
    bool FThreadActive = false;
    FXPercent FValue = 0;
    FXProgressKind FProgressKind = FXProgressKind::Normal;
    int FProgressActiveLineSize = 4;
    int FProgressLineSize = 2;
    // Every run started and perhaps not ended yet; destruction waits for them.
    std::vector<std::shared_ptr<TRun>> FRuns;
};

} // namespace quill
