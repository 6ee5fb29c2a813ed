// Scrollbars and lists: open vertical and horizontal bars at 0, 50 and 100, with a page size,
// without buttons and shrunk while the mouse is away; a strings list that scrolls, with hover
// and selection.

#include <windows.h>

#include "tests/gallery/gallery_page.h"
#include "toolkit/controls/linear_strings_list.h"
#include "toolkit/controls/scrollbar.h"
#include "toolkit/controls/text_box.h"

#include <string>
#include <vector>

using namespace quill;
using platform::Create;

namespace {

// Just the position is given; the size is left to the text box.
void AddLabel(gallery::TPageContext& Context, const std::wstring& Text, int Left, int Top) {
    auto* Label = Create<FXTextBox>(Context.Form);
    Label->SetParent(Context.Host);
    Label->SetText(Text);
    Label->SetLeft(Left);
    Label->SetTop(Top);
}

// Makes a bar 225 long and 12 thick and returns it for further settings. With Open false the
// shrinking and the animation stay at the control's defaults, which shows the bar as it looks
// while the mouse is away.
FXScrollbar* AddBar(gallery::TPageContext& Context, FXOrientation Orientation, int Left, int Top,
                    std::int64_t Position, bool Open = true) {
    auto* Bar = Create<FXScrollbar>(Context.Form);
    Bar->SetParent(Context.Host);
    Bar->SetOrientation(Orientation);
    // The page is built while the form is being read, when a turn keeps the bounds.
    if (Orientation == FXOrientation::Horizontal)
        Bar->SetBounds(Left, Top, 225, 12);
    else
        Bar->SetBounds(Left, Top, 12, 225);
    if (Open) {
        // Automatic shrinking and the animation go off before the bar is opened, so that it is
        // shown at full width at once and stays so, whatever the mouse does.
        Bar->SetAutoMinimise(false);
        Bar->SetAnimation(false);
        Bar->SetMinimised(false);
    }
    Bar->SetPosition(Position);
    return Bar;
}

void Build(gallery::TPageContext& Context) {
    auto* Heading = Create<FXTextBox>(Context.Form);
    Heading->SetParent(Context.Host);
    Heading->SetText(L"Scrollbars and lists");
    Heading->SetLeft(20);
    Heading->SetTop(14);
    Heading->TextFont().SetHeight(-28);

    AddLabel(Context, L"Scrollbars", 20, 56);
    // Bars of 12 stand 30 apart, which leaves 18 between them. They end at 80 + 225 = 305, above
    // the first horizontal bar at 330.
    AddBar(Context, FXOrientation::Vertical, 20, 80, 0);
    AddBar(Context, FXOrientation::Vertical, 50, 80, 50);
    AddBar(Context, FXOrientation::Vertical, 80, 80, 100);
    // The page size is set after AddBar has set the position, here 30.
    AddBar(Context, FXOrientation::Vertical, 110, 80, 30)->SetPageSize(10);
    AddBar(Context, FXOrientation::Vertical, 140, 80, 70)->SetEnableButtons(false);
    // The same position as the second bar but not held open, for comparison. The last horizontal
    // bar does the same for its direction.
    AddBar(Context, FXOrientation::Vertical, 170, 80, 50, false);

    AddBar(Context, FXOrientation::Horizontal, 20, 330, 0);
    AddBar(Context, FXOrientation::Horizontal, 20, 360, 50);
    AddBar(Context, FXOrientation::Horizontal, 20, 390, 100);
    AddBar(Context, FXOrientation::Horizontal, 20, 420, 50, false);

    AddLabel(Context, L"Running processes", 380, 56);
    auto* List = Create<FXLinearStringsList>(Context.Form);
    List->SetParent(Context.Host);
    List->SetBounds(380, 80, 350, 250);
    List->GetItemMargins()->SetLeft(12);
    std::vector<std::wstring> Items;
    // Forty items are more than a list 250 high can show, so it has to scroll. Item 1 has an
    // ampersand in its name, which would turn into an underline if the text were drawn with
    // accelerator handling.
    for (int I = 0; I < 40; ++I)
        Items.push_back(I == 1 ? L"Print & Scan.exe" : L"Process " + std::to_wstring(I) + L".exe");
    List->SetItems(Items);
    // This list has items, so the text matters just if they are taken away. The next list is the
    // one that shows such a text.
    List->SetNoItemsOutputText(L"No processes");

    // SetItems is never called here, so the list stays empty and its replacement text is seen.
    auto* Empty = Create<FXLinearStringsList>(Context.Form);
    Empty->SetParent(Context.Host);
    Empty->SetBounds(380, 350, 170, 120);
    Empty->SetNoItemsOutputText(L"Nothing is running");

    // Has items as well as being disabled, so that the look of disabled rows can be seen and not
    // just an empty frame. It starts at 560, 10 to the right of the empty list, which ends at 380
    // + 170 = 550.
    auto* Disabled = Create<FXLinearStringsList>(Context.Form);
    Disabled->SetParent(Context.Host);
    Disabled->SetBounds(560, 350, 170, 120);
    Disabled->SetItems({L"Disabled 0", L"Disabled 1", L"Disabled 2"});
    Disabled->SetEnabled(false);
}

// Adds the page under the name "lists" before main starts; Build itself runs later, when it is
// called with a context.
gallery::TPageRegistration Registration("lists", Build);

} // namespace
