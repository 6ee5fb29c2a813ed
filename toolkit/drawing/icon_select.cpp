/*
 * Holds an icon as a picture, a bitmap, a string of glyphs and an index side by side, and draws
 * the one that FType selects. The content setters store their value whatever the current type is,
 * then go through ChangedIf, so OnChange fires just for content of the type on show. Copies raise
 * FCopying to hold back the inner notifications and report once at the end. Being disabled is
 * simply the type None, with the former type put aside in FActiveType.
 */
#include <windows.h>

#include "toolkit/drawing/icon_select.h"

#include "toolkit/drawing/glyphs.h"
#include "toolkit/drawing/graphics.h"

namespace quill {

FXIconSelect::FXIconSelect(platform::TPersistent* AOwner) : FXPersistent(AOwner) {
    FSegoeText = std::wstring(1, glyph::FavoriteStar);
    // The getters hand out the picture and bitmap by reference, so edits made directly on them
    // reach OnChange through these two handlers.
    FPicture.OnChange = [this] { ChangedIf(FXIconType::Image); };
    FBitMap.OnChange = [this] { ChangedIf(FXIconType::BitMap); };
}

void FXIconSelect::Changed() {
    if (!FCopying && OnChange)
        OnChange(this);
}

void FXIconSelect::ChangedIf(FXIconType AType) {
    if (FType == AType)
        Changed();
}

void FXIconSelect::SetEnabled(bool Value) {
    if (Value == GetEnabled())
        return;
    // Image, disabled and enabled again, passes through None and comes back as Image from
    // FActiveType. Setting the type None through SetIconType keeps nothing, so enabling then
    // restores whatever the last SetEnabled(false) kept, or SegoeIcon if there was none.
    if (Value) {
        FType = FActiveType;
    } else {
        FActiveType = FType;
        FType = FXIconType::None;
    }
    Changed();
}

void FXIconSelect::SetIconType(FXIconType Value) {
    if (Value == FType)
        return;
    FType = Value;
    Changed();
}

void FXIconSelect::SetSelectSegoe(const std::wstring& Value) {
    FSegoeText = Value;
    ChangedIf(FXIconType::SegoeIcon);
}

void FXIconSelect::SetSelectImageIndex(int Value) {
    FImageIndex = Value;
    ChangedIf(FXIconType::ImageList);
}

void FXIconSelect::SetSelectPicture(const platform::TPicture& Value) {
    // While the flag is up Changed does nothing, so a notification raised inside Assign is
    // swallowed and the ChangedIf below reports the copy once.
    FCopying = true;
    FPicture.Assign(Value);
    FCopying = false;
    ChangedIf(FXIconType::Image);
}

void FXIconSelect::SetSelectBitmap(const platform::TBitmap& Value) {
    FCopying = true;
    FBitMap.Assign(Value);
    FCopying = false;
    ChangedIf(FXIconType::BitMap);
}

void FXIconSelect::SetPictureProperty(const platform::TPicture* Value) {
    if (Value) {
        SetSelectPicture(*Value);
        return;
    }
    const platform::TPicture Empty;
    SetSelectPicture(Empty);
}

void FXIconSelect::SetBitmapProperty(const platform::TBitmap* Value) {
    if (Value) {
        SetSelectBitmap(*Value);
        return;
    }
    const platform::TBitmap Empty;
    SetSelectBitmap(Empty);
}

// The type must come first: SetTo(Image, false) sets Image and then puts it aside for re-enabling.
// In the other order the type set last would leave the icon enabled.
void FXIconSelect::SetTo(FXIconType AType, bool AEnabled) {
    SetIconType(AType);
    SetEnabled(AEnabled);
}

void FXIconSelect::Assign(const platform::TPersistent* Source) {
    auto* From = dynamic_cast<const FXIconSelect*>(Source);
    // A null Source ends up here too, since the cast of null yields null.
    if (!From) {
        FXPersistent::Assign(Source);
        return;
    }
    if (From == this)
        return;
    FCopying = true;
    FType = From->FType;
    FPicture.Assign(From->FPicture);
    FBitMap.Assign(From->FBitMap);
    FSegoeText = From->FSegoeText;
    FImageIndex = From->FImageIndex;
    FCopying = false;
    // Reported without regard to type, because the type itself may have changed.
    Changed();
}

void FXIconSelect::DrawIcon(platform::TCanvas& Canvas, const TRect& ARectangle) {
    switch (FType) {
    case FXIconType::Image:
        if (FPicture.GetGraphic())
            DrawGraphicInMode(Canvas, ARectangle, FPicture.GetGraphic(), TDrawMode::CenterFit, 0);
        break;
    case FXIconType::BitMap:
        if (!FBitMap.GetEmpty())
            DrawGraphicInMode(Canvas, ARectangle, &FBitMap, TDrawMode::CenterFit, 0);
        break;
    case FXIconType::SegoeIcon:
        DrawGlyphs(Canvas.GetHandle(), ARectangle, Canvas.GetFont().GetColor());
        break;
    case FXIconType::ImageList:
    case FXIconType::None:
        break;
    }
}

// The canvas font is left alone: the glyph font comes from the cache at the fitted height.
void FXIconSelect::DrawGlyphs(HDC DC, const TRect& ARectangle, TColor Color) const {
    if (FSegoeText.empty() || ARectangle.IsEmpty())
        return;
    const int Height =
        GlyphHeightToFit(FSegoeText.front(), ARectangle.Width(), ARectangle.Height());
    for (wchar_t Glyph : FSegoeText)
        DrawGlyph(DC, ARectangle, Glyph, Height, Color);
}

const platform::TPropertyTable& FXIconSelect::ClassProperties() {
    using platform::Property;
    using C = FXIconSelect;
    // Built on the first call and shared by the instances. A property set by name runs the same
    // setters as code does, notifications included.
    static const platform::TPropertyTable Table(
        &platform::TPersistent::ClassProperties(),
        {Property(L"Enabled", &C::GetEnabled, &C::SetEnabled),
         Property(L"IconType", &C::GetIconType, &C::SetIconType),
         Property(L"SelectPicture", &C::GetPictureProperty, &C::SetPictureProperty),
         Property(L"SelectBitmap", &C::GetBitmapProperty, &C::SetBitmapProperty),
         Property(L"SelectSegoe", &C::GetSelectSegoe, &C::SetSelectSegoe),
         Property(L"SelectImageIndex", &C::GetSelectImageIndex, &C::SetSelectImageIndex)});
    return Table;
}

} // namespace quill
