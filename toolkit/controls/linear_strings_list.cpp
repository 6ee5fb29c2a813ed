/*
 * Keeps a vector of strings and draws one per row of the base class's list. Each change of the
 * strings ends in StringsChanged, which gives the base their number as the item count and
 * refreshes the drawing. DrawItem and AccessibleItemName turn a row index back into its string.
 */
#include <windows.h>

#include "toolkit/controls/linear_strings_list.h"

#include "toolkit/drawing/graphics.h"

namespace quill {

using platform::Property;
using platform::TPropertyTable;

FXLinearStringsList::FXLinearStringsList(platform::TComponent* AOwner)
    : FXCustomLinearDrawList(AOwner) {
    FItemMargins = std::make_unique<FXSideValues>(this);
    FItemMargins->OnChange = [this](platform::TPersistent*) { StandardUpdateDraw(); };
    SetFullLine(true);
    SetItemHeight(40);
    StringsChanged();
}

// FStrings must already hold the new content here, so that a draw triggered by the new count finds
// a string for each index.
void FXLinearStringsList::StringsChanged() {
    SetItemCount(static_cast<int>(FStrings.size()));
    StandardUpdateDraw();
}

void FXLinearStringsList::SetItems(const std::vector<std::wstring>& Value) {
    FStrings = Value;
    StringsChanged();
}

void FXLinearStringsList::AddItem(const std::wstring& Value) {
    FStrings.push_back(Value);
    StringsChanged();
}

void FXLinearStringsList::DeleteItem(int Index) {
    if (Index < 0 || Index >= static_cast<int>(FStrings.size()))
        return;
    FStrings.erase(FStrings.begin() + Index);
    StringsChanged();
}

void FXLinearStringsList::ClearItems() {
    FStrings.clear();
    StringsChanged();
}

std::wstring FXLinearStringsList::GetItemsText() const {
    std::wstring Text;
    // The last string gets a line break too, which SetItemsText does not turn into an extra empty
    // line.
    for (const std::wstring& S : FStrings)
        Text += S + L"\r\n";
    return Text;
}

// A break is CR, LF or CR LF, and one at the very end adds no line. For the text a, CR LF, CR LF,
// b the first line is "a"; the next search starts at 3 and stops there, giving an empty line; the
// last line is "b".
void FXLinearStringsList::SetItemsText(const std::wstring& Value) {
    std::vector<std::wstring> Lines;
    std::size_t Start = 0;
    while (Start < Value.size()) {
        std::size_t End = Value.find_first_of(L"\r\n", Start);
        if (End == std::wstring::npos)
            End = Value.size();
        Lines.push_back(Value.substr(Start, End - Start));
        Start = End;
        if (Start < Value.size() && Value[Start] == L'\r')
            ++Start;
        if (Start < Value.size() && Value[Start] == L'\n')
            ++Start;
    }
    SetItems(Lines);
}

std::wstring FXLinearStringsList::AccessibleItemName(int Index) const {
    return Index >= 0 && Index < static_cast<int>(FStrings.size()) ? FStrings[Index] : L"";
}

void FXLinearStringsList::DrawItem(int Index, TRect ARect, platform::TCanvas& Canvas) {
    FXCustomLinearDrawList::DrawItem(Index, ARect, Canvas);
    if (Index < 0 || Index >= static_cast<int>(FStrings.size()))
        return;
    HDC DC = Canvas.GetHandle();
    HGDIOBJ Old = SelectObject(DC, FTextFont.GetHandle());
    SetTextColor(DC, ColorToRGB(GetItemTextColor(Index)));
    const int OldMode = SetBkMode(DC, TRANSPARENT);
    // No accelerator processing: a process name with "&" is shown as it is.
    DrawTextRect(DC, FItemMargins->RectangleInflate(ARect), FStrings[Index],
                 {FXTextFlag::Left, FXTextFlag::VerticalCenter}, 0);
    SetBkMode(DC, OldMode);
    // The earlier font goes back in because a GDI font must not be deleted while it is selected
    // into a DC.
    SelectObject(DC, Old);
}

const TPropertyTable& FXLinearStringsList::ClassProperties() {
    using C = FXLinearStringsList;
    static const TPropertyTable table(
        &FXCustomLinearDrawList::ClassProperties(),
        {Property(L"Items", &C::GetItemsText, &C::SetItemsText),
         Property(L"ItemMargins", &C::GetItemMargins, &C::SetItemMargins)});
    return table;
}

} // namespace quill
