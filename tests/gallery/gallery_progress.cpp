// Progress bars: 0, 33, 67 and 100 %, the running indeterminate segment, the paused, error and
// disabled looks, a bar that glides between two values, and a vertical one.

#include <windows.h>

#include "platform/timer.h"
#include "tests/gallery/gallery_page.h"
#include "toolkit/controls/progress_bar.h"
#include "toolkit/controls/text_box.h"

using namespace quill;
using platform::Create;

namespace {

// Labels start at 20 and bars at 200, so a label has 180 pixels before it runs under its bar.
constexpr int BarLeft = 200;
constexpr int FirstRow = 80;
constexpr int RowStep = 45;

void AddLabel(gallery::TPageContext& Context, const std::wstring& Text, int Top) {
    auto* Label = Create<FXTextBox>(Context.Form);
    Label->SetParent(Context.Host);
    Label->SetText(Text);
    Label->SetLeft(20);
    Label->SetTop(Top - 1);
}

// Adds the label and the bar of one row and returns the bar, so that a caller can go on to disable
// or animate it. Value is in percent, and Kind sets the look apart from the value.
FXProgress* AddRow(gallery::TPageContext& Context, int Row, const std::wstring& Text, float Value,
                   FXProgressKind Kind = FXProgressKind::Normal) {
    // Row 8, the last one, lies at 80 + 8 * 45 = 440.
    const int Top = FirstRow + Row * RowStep;
    AddLabel(Context, Text, Top);
    auto* Bar = Create<FXProgress>(Context.Form);
    Bar->SetParent(Context.Host);
    Bar->SetBounds(BarLeft, Top, 423, 20);
    Bar->SetValue(Value);
    Bar->SetProgressKind(Kind);
    return Bar;
}

void Build(gallery::TPageContext& Context) {
    auto* Heading = Create<FXTextBox>(Context.Form);
    Heading->SetParent(Context.Host);
    Heading->SetText(L"Progress bars");
    Heading->SetLeft(20);
    Heading->SetTop(14);
    Heading->TextFont().SetHeight(-28);

    AddRow(Context, 0, L"0 %", 0);
    AddRow(Context, 1, L"33 %", 33);
    AddRow(Context, 2, L"67 %", 67);
    AddRow(Context, 3, L"100 %", 100);
    // Intermediate is the kind with the running segment, so the value of 0 is just a filler.
    AddRow(Context, 4, L"Indeterminate", 0, FXProgressKind::Intermediate);
    AddRow(Context, 5, L"Paused", 50, FXProgressKind::Paused);
    AddRow(Context, 6, L"Error", 50, FXProgressKind::Error);
    AddRow(Context, 7, L"Disabled", 50)->SetEnabled(false);
    // Kept for the timer below. The start at 25 is under the limit of 50, so the first tick sends
    // it up to 75.
    FXProgress* Gliding = AddRow(Context, 8, L"Glides to and fro", 25);

    // Each tick sets the other value, and the bar glides there.
    auto* Timer = Create<platform::TTimer>(Context.Form);
    Timer->SetInterval(1500);
    Timer->OnTimer = [Gliding](platform::TPersistent*) {
        // The bar's own value is the only state, so no flag is needed: 25 is below 50 and gives
        // 75, and 75 is not and gives 25. Both ends must stay on opposite sides of 50, or the bar
        // stops moving.
        Gliding->SetValue(Gliding->GetValue() < 50 ? 75.0f : 25.0f);
    };

    // Built by hand, since AddRow makes horizontal bars with a label. The bounds come after the
    // orientation, so the bar ends up 20 x 300 whatever the turn did to its size. It stands to the
    // right of the rows, which end at 200 + 423 = 623.
    auto* Vertical = Create<FXProgress>(Context.Form);
    Vertical->SetParent(Context.Host);
    Vertical->SetOrientation(FXOrientation::Vertical);
    Vertical->SetBounds(680, FirstRow, 20, 300);
    Vertical->SetValue(67);
}

// Registers the page before main. The name is its key in Pages(), so it should differ from those
// of the other pages.
gallery::TPageRegistration Registration("progress", Build);

} // namespace
