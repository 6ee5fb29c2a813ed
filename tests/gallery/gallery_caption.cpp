#include <windows.h>

#include "tests/gallery/gallery_caption.h"

#include "toolkit/drawing/graphics.h"
#include "toolkit/theme/theme_manager.h"

namespace gallery {

using namespace quill;

void TThemeCaption::PaintBuffer() {
    SetColor(ThemeManager->SystemColor->GetBackGround());
    PaintBackground(false);
    HDC dc = Buffer().GetHandle();
    SelectObject(dc, FTextFont.GetHandle());
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, ThemeManager->SystemColor->GetForeGround());
    DrawTextRect(dc, ClientRect(), Text, {FXTextFlag::Left, FXTextFlag::VerticalCenter});
    FXWindowsControl::PaintBuffer();
}

} // namespace gallery
