#pragma once
// The icon descriptor that buttons, check boxes and icon views own: where an icon comes from
// (a picture, a bitmap, an image-list index or glyphs of the icon font) and how it is drawn
// into a rectangle.

#include <windows.h>

#include "platform/bitmap.h"
#include "platform/canvas.h"
#include "platform/picture.h"
#include "toolkit/base/persistent.h"
#include "toolkit/base/types.h"

#include <string>

namespace quill {

enum class FXIconType { None, Image, BitMap, ImageList, SegoeIcon };

class FXIconSelect : public FXPersistent {
public:
    explicit FXIconSelect(platform::TPersistent* AOwner = nullptr);

    // Published.
    bool GetEnabled() const { return FType != FXIconType::None; }
    void SetEnabled(bool Value);
    FXIconType GetIconType() const { return FType; }
    void SetIconType(FXIconType Value);
    const std::wstring& GetSelectSegoe() const { return FSegoeText; }
    void SetSelectSegoe(const std::wstring& Value);
    int GetSelectImageIndex() const { return FImageIndex; }
    void SetSelectImageIndex(int Value);
    platform::TNotifyEvent OnChange;

    // The owned picture and bitmap; a change inside them counts for their own type only.
    platform::TPicture& GetSelectPicture() { return FPicture; }
    void SetSelectPicture(const platform::TPicture& Value);
    platform::TBitmap& GetSelectBitmap() { return FBitMap; }
    void SetSelectBitmap(const platform::TBitmap& Value);

    void SetTo(FXIconType AType, bool AEnabled);
    // Copies type, picture, bitmap, glyphs and index (not the type kept for re-enabling).
    void Assign(const platform::TPersistent* Source) override;

    // Into ARectangle in the canvas's font colour: a picture or bitmap fitted and centred,
    // glyphs layered on top of each other at the size that fits the first.
    void DrawIcon(platform::TCanvas& Canvas, const TRect& ARectangle);

    static const platform::TPropertyTable& ClassProperties();
    const platform::TPropertyTable& Properties() const override { return ClassProperties(); }

private:
    // By name the picture and bitmap travel as objects; a null one empties them.
    const platform::TPicture* GetPictureProperty() const { return &FPicture; }
    void SetPictureProperty(const platform::TPicture* Value);
    const platform::TBitmap* GetBitmapProperty() const { return &FBitMap; }
    void SetBitmapProperty(const platform::TBitmap* Value);

    void Changed();
    void ChangedIf(FXIconType AType);
    void DrawGlyphs(HDC DC, const TRect& ARectangle, TColor Color) const;

    FXIconType FType = FXIconType::None;
    platform::TPicture FPicture;
    platform::TBitmap FBitMap;
    std::wstring FSegoeText;
    int FImageIndex = 0;
    FXIconType FActiveType = FXIconType::SegoeIcon;
    bool FCopying = false; // inner change notifications are folded into one
};

} // namespace quill
