#pragma once
// A linear list of full-width rows, one string each, drawn on one line as they stand (an "&"
// shows as itself).

#include "toolkit/controls/draw_list.h"

#include <string>
#include <vector>

namespace quill {

class FXLinearStringsList : public FXCustomLinearDrawList {
public:
    explicit FXLinearStringsList(platform::TComponent* AOwner);

    // Every change of the strings sets the item count to their number.
    const std::vector<std::wstring>& GetItems() const { return FStrings; }
    void SetItems(const std::vector<std::wstring>& Value);
    void AddItem(const std::wstring& Value);
    void DeleteItem(int Index);
    void ClearItems();
    // The strings as lines separated by CR LF, as the property table carries them.
    std::wstring GetItemsText() const;
    void SetItemsText(const std::wstring& Value);
    FXSideValues* GetItemMargins() const { return FItemMargins.get(); }
    void SetItemMargins(FXSideValues* Value) { FItemMargins->Assign(Value); }

    static const platform::TPropertyTable& ClassProperties();
    const platform::TPropertyTable& Properties() const override { return ClassProperties(); }

protected:
    void DrawItem(int Index, TRect ARect, platform::TCanvas& Canvas) override;
    std::wstring AccessibleItemName(int Index) const override;

private:
    void StringsChanged();

    std::vector<std::wstring> FStrings;
    std::unique_ptr<FXSideValues> FItemMargins;
};

} // namespace quill
