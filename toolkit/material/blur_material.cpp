/*
 * Paints a control as the piece of a shared wallpaper or screenshot that lies behind it, with an
 * optional tint on top. A move message, a timer tick or a direct call has FXBlurImages bring the
 * picture up to date, and PaintBuffer then copies the part at the control's screen position. The
 * list of live controls tells which windows a screenshot must leave out and which controls to
 * repaint after a timer's rebuild. That list has no lock, so controls must be created, ticked and
 * destroyed on one thread.
 */
#include <windows.h>

#include "toolkit/material/blur_material.h"

#include "toolkit/drawing/graphics.h"
#include "toolkit/forms/form.h"
#include "toolkit/theme/theme_manager.h"

#include <algorithm>

namespace quill {

namespace {

// Every blur control alive, so a screenshot can leave out the windows that show one and a
// background build can repaint all that show its image.
std::vector<FXBlurMaterial*>& LiveControls() {
    // Holds plain pointers and owns nothing: the constructor adds a control and the destructor
    // takes it out. As a function's static it exists as soon as the first control asks for it.
    static std::vector<FXBlurMaterial*> Controls;
    return Controls;
}

bool DarkTheme() {
    return ThemeManager && ThemeManager->GetDarkTheme();
}

} // namespace

std::vector<TRect> BlurHostWindows(const std::vector<HWND>& Kept) {
    std::vector<HWND> Hosts;
    // Several controls may sit in one top-level window, which is listed once. Wallpaper versions
    // are skipped, since their picture does not come from the screen. Windows in Kept stay visible
    // in the screenshot.
    for (FXBlurMaterial* Control : LiveControls())
        if (Control->GetVersion() == FXBlurVersion::Screenshot && Control->HandleAllocated())
            if (HWND Root = GetAncestor(Control->Handle(), GA_ROOT);
                Root && IsWindowVisible(Root) &&
                std::find(Hosts.begin(), Hosts.end(), Root) == Hosts.end() &&
                std::find(Kept.begin(), Kept.end(), Root) == Kept.end())
                Hosts.push_back(Root);
    std::vector<TRect> Result;
    for (HWND Host : Hosts)
        if (RECT R; GetWindowRect(Host, &R))
            Result.push_back({R.left, R.top, R.right, R.bottom});
    return Result;
}

FXBlurMaterial::FXBlurMaterial(platform::TComponent* AOwner) : FXWindowsControl(AOwner) {
    SetTabStop(false); // a backdrop takes no focus
    Tick = std::make_unique<platform::TTimer>(nullptr);
    Tick->SetEnabled(false);
    // One tick a millisecond is asked for so that a moved control is repainted soon; the costly
    // work is held back inside Poll. The timer stays off until SetRefreshMode turns it on.
    Tick->SetInterval(1);
    Tick->OnTimer = [this](platform::TPersistent*) { TimerTick(); };
    FCustomColors = std::make_unique<FXColorSets>(false);
    FCustomColors->SetDarkBackGround(0x000000);
    FCustomColors->SetLightBackGround(0xFFFFFF);
    if (ThemeManager)
        FCustomColors->SetAccent(ThemeManager->GetAccentColor());
    FDrawColors = std::make_unique<FXColorSet>(this);
    // Reads both colour sets, so it has to follow their creation.
    UpdateColors();
    SetWidth(150);
    SetHeight(200);
    LiveControls().push_back(this);
}

FXBlurMaterial::~FXBlurMaterial() {
    // The timer goes first, so that no tick reaches a control that is being taken apart.
    Tick.reset();
    std::erase(LiveControls(), this);
    // The window goes before the colour sets its last paint would read.
    Destroying();
    DestroyHandle();
    FCustomColors.reset();
    FDrawColors.reset();
}

void FXBlurMaterial::SetVersion(FXBlurVersion Value) {
    if (Value == FVersion)
        return;
    FVersion = Value;
    // A control that is not ready yet gets its image later, from ComponentCreated.
    if (IsReadyForUpdate())
        SyncroniseImage();
}

void FXBlurMaterial::SetRefreshMode(FXGlassRefreshMode Value) {
    if (Value == FRefreshMode)
        return;
    FRefreshMode = Value;
    // In the designer the mode is stored but the timer stays off.
    if (!IsDesigning())
        Tick->SetEnabled(Value == FXGlassRefreshMode::Timer);
}

void FXBlurMaterial::SetEnableTinting(bool Value) {
    if (Value == FEnableTinting)
        return;
    FEnableTinting = Value;
    Redraw();
}

void FXBlurMaterial::SetDarkTintOpacity(int Value) {
    if (Value == FDarkTintOpacity)
        return;
    FDarkTintOpacity = Value;
    Redraw();
}

void FXBlurMaterial::SetWhiteTintOpacity(int Value) {
    if (Value == FWhiteTintOpacity)
        return;
    FWhiteTintOpacity = Value;
    Redraw();
}

void FXBlurMaterial::SetCustomColors(FXColorSets* Value) {
    FCustomColors->Assign(Value);
    UpdateTheme(false);
}

void FXBlurMaterial::SyncroniseImage() {
    FXBlurImages::Shared().Synchronise(FVersion, BlurHostWindows());
    // Redraws even if no image was rebuilt, because the control may have moved over another part
    // of it.
    Redraw();
}

void FXBlurMaterial::SyncroniseArea(const TRect& ScreenArea, const std::vector<HWND>& Kept) {
    // Refreshing a single area makes sense for a screenshot; the other versions go through the
    // usual check.
    if (FVersion != FXBlurVersion::Screenshot) {
        SyncroniseImage();
        return;
    }
    FXBlurImages::Shared().RefreshScreenshotArea(ScreenArea, BlurHostWindows(Kept));
    Redraw();
}

void FXBlurMaterial::RebuildImage() {
    // Leaves the repaint to the caller, unlike SyncroniseImage.
    FXBlurImages::Shared().Rebuild(FVersion, BlurHostWindows());
}

// A rebuild every two seconds at most, its blur on a worker; in between a tick only looks
// whether the control moved on the screen.
void FXBlurMaterial::TimerTick() {
    if (IsDesigning() || !IsReadyForUpdate())
        return;
    if (FXBlurImages::Shared().Poll(FVersion, BlurHostWindows())) {
        // The image is shared, so each control that shows this version is repainted, not just the
        // one whose timer ticked. The loop runs over a copy, which keeps its iterators valid if
        // the list changes meanwhile.
        for (FXBlurMaterial* Control : std::vector<FXBlurMaterial*>(LiveControls()))
            if (Control->GetVersion() == FVersion)
                Control->Redraw();
        return;
    }
    // FPaintedAt is the position of the last copied picture; a difference means that the part on
    // show no longer fits the place.
    if (ScreenOrigin() != FPaintedAt)
        Redraw();
}

void FXBlurMaterial::UpdateColors() {
    // High contrast overrides custom colours, and these override the theme. HighContrast is true
    // only with a ThemeManager, so the pointer can be used here without another test.
    if (HighContrast()) {
        FDrawColors->SetAccent(ThemeManager->HighContrastColors().Highlight);
        FDrawColors->SetBackGround(ThemeManager->HighContrastColors().Window);
        return;
    }
    if (FCustomColors->GetEnabled()) {
        FDrawColors->LoadFrom(*FCustomColors, DarkTheme());
        return;
    }
    if (ThemeManager)
        FDrawColors->SetAccent(ThemeManager->GetAccentColor());
    FDrawColors->SetBackGround(DarkTheme() ? 0x000000 : 0xFFFFFF);
}

void FXBlurMaterial::ComponentCreated() {
    FXWindowsControl::ComponentCreated();
    SyncroniseImage();
}

bool FXBlurMaterial::HighContrast() {
    return ThemeManager && ThemeManager->GetHighContrast();
}

// Without a window handle the answer is (0, 0).
TPoint FXBlurMaterial::ScreenOrigin() {
    POINT P{0, 0};
    if (HandleAllocated())
        ::ClientToScreen(Handle(), &P);
    return {P.x, P.y};
}

// Copies the part of Image behind the control; false when none of it is.
bool FXBlurMaterial::PaintImage(HDC DC, platform::TBitmap& Image) {
    const TRect Dest = ClientRect();
    const TPoint Origin = FXBlurImages::Shared().Origin();
    // Recorded even when nothing gets copied, so a control lying off the image is not redrawn at
    // each tick.
    FPaintedAt = ScreenOrigin();
    // The control's area in image coordinates: at screen position (100, 60) with the image's
    // origin at (-1920, 0), Source starts at (2020, 60).
    const TRect Source = Dest.Offset(FPaintedAt.X - Origin.X, FPaintedAt.Y - Origin.Y);
    TRect Part;
    if (!platform::IntersectRect(Part, Source, {0, 0, Image.GetWidth(), Image.GetHeight()}))
        return false;
    // The target moves by as much as was cut off. If Source.Left is -30, Part.Left is 0 and the
    // copy starts 30 pixels into the control.
    BitBlt(DC, Dest.Left + Part.Left - Source.Left, Dest.Top + Part.Top - Source.Top, Part.Width(),
           Part.Height(), Image.GetCanvas().GetHandle(), Part.Left, Part.Top, SRCCOPY);
    return true;
}

void FXBlurMaterial::PaintBuffer() {
    const TColor Back = FDrawColors->GetBackGround();
    SetColor(Back);
    PaintBackground(false);
    platform::TCanvas& Canvas = Buffer();
    HDC DC = Canvas.GetHandle();
    // The designer shows a dashed outline in place of any picture.
    if (IsDesigning()) {
        Canvas.GetBrush().SetStyle(platform::TBrushStyle::bsClear);
        Canvas.GetPen().SetStyle(platform::TPenStyle::psDash);
        Canvas.GetPen().SetColor(0xFFFF00);
        Canvas.Rectangle(ClientRect());
        return;
    }
    FXBlurImages& Images = FXBlurImages::Shared();
    // During a build the bitmaps are being refilled, so a paint that arrives then shows the plain
    // background.
    platform::TBitmap* Image = Images.Building() ? nullptr : Images.Image(FVersion);
    RECT Clip;
    // An empty clip region gives no usable box, so the whole control is filled.
    if (GetClipBox(DC, &Clip) == NULLREGION)
        Clip = {0, 0, GetWidth(), GetHeight()};
    // What the image leaves uncovered (off the desktop) shows the plain background.
    Canvas.GetBrush().SetStyle(platform::TBrushStyle::bsSolid);
    Canvas.GetBrush().SetColor(Back);
    Canvas.FillRect({Clip.left, Clip.top, Clip.right, Clip.bottom});
    // High contrast shows no picture through the material, only the window colour.
    if (Image && !HighContrast() && PaintImage(DC, *Image) && FEnableTinting)
        GDIFillRect(DC, ClientRect().Inflated(1), Back,
                    TintAlpha(DarkTheme() ? FDarkTintOpacity : FWhiteTintOpacity));
    // Comes after the backdrop, so that whatever the base class draws lies on top of it.
    FXWindowsControl::PaintBuffer();
}

void FXBlurMaterial::WndProc(platform::TMessage& Message) {
    FXWindowsControl::WndProc(Message);
    // Timer mode finds moves by itself in TimerTick, so only Automatic mode answers this message.
    // A move within two seconds of the last screenshot just redraws another part of it.
    if (Message.Msg == WM_FX_FORM_MOVED && FRefreshMode == FXGlassRefreshMode::Automatic &&
        IsReadyForUpdate() && HandleAllocated())
        SyncroniseImage();
}

const platform::TPropertyTable& FXBlurMaterial::ClassProperties() {
    using platform::Property;
    using C = FXBlurMaterial;
    // Built once, on the first call, and linked to the base class's table.
    static const platform::TPropertyTable Table(
        &FXWindowsControl::ClassProperties(),
        {Property(L"Version", &C::GetVersion, &C::SetVersion),
         Property(L"RefreshMode", &C::GetRefreshMode, &C::SetRefreshMode),
         Property(L"EnableTinting", &C::GetEnableTinting, &C::SetEnableTinting),
         Property(L"DarkTintOpacity", &C::GetDarkTintOpacity, &C::SetDarkTintOpacity),
         Property(L"WhiteTintOpacity", &C::GetWhiteTintOpacity, &C::SetWhiteTintOpacity),
         Property(L"CustomColors", &C::GetCustomColors, &C::SetCustomColors)});
    return Table;
}

} // namespace quill
