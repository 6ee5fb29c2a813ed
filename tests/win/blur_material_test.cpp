#include <windows.h>

#include "platform/application.h"
#include "platform/forms.h"
#include "tests/win/ui_test_support.h"
#include "toolkit/forms/form.h"
#include "toolkit/material/blur_material.h"
#include "toolkit/theme/theme_manager.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

using namespace quill;
using platform::Create;
using platform::TComponent;
using testing_support::Distance;
using testing_support::PumpUntil;

namespace {

// The blur control with its last frame readable.
class TProbe : public FXBlurMaterial {
public:
    using FXBlurMaterial::FXBlurMaterial;
    // Reads the frame the control drew for itself, in its own coordinates, so windows lying over
    // it on the screen do not matter.
    TColor PixelAt(int X, int Y) { return FrontBuffer().GetCanvas().GetPixel(X, Y); }
};

// A 24-bit BMP whose colour (0x00BBGGRR) at each pixel comes from Paint.
void WriteBmp(const std::wstring& Path, int W, int H,
              const std::function<TColor(int, int)>& Paint) {
    // Rounds the row up to a multiple of four bytes, as BMP demands: a width of 5 gives 15 bytes,
    // and (15 + 3) & ~3 is 16.
    const int Stride = (W * 3 + 3) & ~3;
    BITMAPFILEHEADER File{};
    BITMAPINFOHEADER Info{};
    File.bfType = 0x4D42;
    File.bfOffBits = sizeof File + sizeof Info;
    File.bfSize = File.bfOffBits + Stride * H;
    Info.biSize = sizeof Info;
    Info.biWidth = W;
    Info.biHeight = H;
    Info.biPlanes = 1;
    Info.biBitCount = 24;
    std::string Rows(std::size_t(Stride) * H, '\0');
    for (int Y = 0; Y < H; ++Y)
        for (int X = 0; X < W; ++X) {
            // With a positive height the file stores the bottom row first. Turning Y round lets
            // Paint count from the top, like the screen.
            const TColor C = Paint(X, H - 1 - Y);
            char* P = &Rows[std::size_t(Y) * Stride + X * 3];
            // The file wants blue first, while a TColor has red in its lowest byte.
            P[0] = char(GetBValue(C));
            P[1] = char(GetGValue(C));
            P[2] = char(GetRValue(C));
        }
    std::ofstream Out(Path.c_str(), std::ios::binary | std::ios::trunc);
    Out.write(reinterpret_cast<const char*>(&File), sizeof File);
    Out.write(reinterpret_cast<const char*>(&Info), sizeof Info);
    Out.write(Rows.data(), std::streamsize(Rows.size()));
}

std::wstring TempFile(const wchar_t* Name) {
    wchar_t Temp[MAX_PATH];
    GetTempPathW(MAX_PATH, Temp);
    // GetTempPathW ends its result with a backslash, so the name can follow directly.
    return std::wstring(Temp) + Name;
}

// The desktop shows Path stretched over the screen while it lives; the shared images start
// afresh.
struct TWallpaper {
    explicit TWallpaper(const std::wstring& Path) {
        // The style has to be in the registry before the picture is set, because Windows reads it
        // at that moment. The 4 bytes are one digit and the terminator, two bytes each.
        RegSetKeyValueW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", L"WallpaperStyle", REG_SZ,
                        L"2", 4);
        Set(Path);
    }
    ~TWallpaper() {
        Set(L"");
        FXBlurImages::Shared().Clear();
    }
    void Set(const std::wstring& Path) {
        SystemParametersInfoW(SPI_SETDESKWALLPAPER, 0, const_cast<wchar_t*>(Path.c_str()), 0);
        // Cleared after the switch, so that the next use builds its image from the new picture and
        // not from one kept by an earlier test.
        FXBlurImages::Shared().Clear();
    }
};

// Moves the file's write time a minute on, as a new picture written later would.
void TouchLater(const std::wstring& Path) {
    HANDLE File =
        CreateFileW(Path.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    FILETIME Time;
    GetFileTime(File, nullptr, nullptr, &Time);
    // A file time comes in two halves. Joining them in one 64-bit number lets the addition carry
    // from the low half into the high one.
    ULARGE_INTEGER T{{Time.dwLowDateTime, Time.dwHighDateTime}};
    // File times count units of 100 ns, so 10,000,000 make a second and 60 times that a minute.
    T.QuadPart += 60ull * 10'000'000;
    Time = {T.LowPart, T.HighPart};
    SetFileTime(File, nullptr, nullptr, &Time);
    CloseHandle(File);
}

// A borderless form at a known place, with controls added by Add. Owner owns the form and the
// controls and frees them when the scene ends.
struct TScene {
    TComponent Owner{nullptr};
    platform::TForm* Form = Create<platform::TForm>(&Owner);
    explicit TScene(bool Dark = false, int Left = 100, int Top = 100) {
        ThemeManager->SetDarkThemeMode(Dark ? FXDarkSetting::ForceDark : FXDarkSetting::ForceLight);
        Form->SetBorderStyle(platform::TFormBorderStyle::bsNone);
        Form->SetBounds(Left, Top, 300, 240);
        // Magenta differs clearly from the colours the tests expect, so a form showing through the
        // control is noticed.
        Form->SetColor(0xFF00FF);
    }
    // The theme setting outlives the scene, so it goes back to light for the tests that follow.
    ~TScene() { ThemeManager->SetDarkThemeMode(FXDarkSetting::ForceLight); }
    // The control measures 120 x 100, so the pixel (60, 50) that the tests read is its middle.
    TProbe* Add(FXBlurVersion Version, int Left = 20, int Top = 20) {
        auto* B = Create<TProbe>(&Owner);
        B->SetVersion(Version);
        B->SetBounds(Left, Top, 120, 100);
        B->SetParent(Form);
        return B;
    }
    void Show() {
        Form->Show();
        // The condition never holds, so messages are pumped for the full 150 ms and the first
        // paint can take place.
        PumpUntil([] { return false; }, 150);
    }
};

} // namespace

TEST(BlurMaterial, DefaultsAndPublishedProperties) {
    TComponent Owner(nullptr);
    auto* B = Create<FXBlurMaterial>(&Owner);
    EXPECT_EQ(B->GetWidth(), 150);
    EXPECT_EQ(B->GetHeight(), 200);
    EXPECT_EQ(B->GetVersion(), FXBlurVersion::WallpaperBlurred);
    EXPECT_EQ(B->GetRefreshMode(), FXGlassRefreshMode::Automatic);
    EXPECT_TRUE(B->GetEnableTinting());
    EXPECT_EQ(B->GetDarkTintOpacity(), 75);
    EXPECT_EQ(B->GetWhiteTintOpacity(), 200);
    EXPECT_FALSE(B->GetCustomColors()->GetEnabled());
    EXPECT_EQ(B->GetCustomColors()->GetLightBackGround(), 0xFFFFFFu);
    EXPECT_EQ(B->GetCustomColors()->GetDarkBackGround(), 0x000000u);
    EXPECT_FALSE(B->TimerEnabled());
    B->SetRefreshMode(FXGlassRefreshMode::Timer);
    EXPECT_TRUE(B->TimerEnabled());
    B->SetRefreshMode(FXGlassRefreshMode::Manual);
    EXPECT_FALSE(B->TimerEnabled());
    // Leaves the mode at Timer, because the loop below expects RefreshMode to read 2.
    B->SetRefreshMode(FXGlassRefreshMode::Timer);
    // Published under these names, with the stream defaults.
    for (auto [Name, Value] : {std::pair{L"Version", 0LL},
                               {L"RefreshMode", 2LL},
                               {L"DarkTintOpacity", 75LL},
                               {L"WhiteTintOpacity", 200LL}}) {
        const platform::TPropInfo* P = B->Properties().Find(Name);
        ASSERT_NE(P, nullptr);
        EXPECT_EQ(P->Get(*B), platform::TPropValue(Value));
    }
    EXPECT_NE(B->Properties().Find(L"EnableTinting"), nullptr);
    EXPECT_NE(B->Properties().Find(L"CustomColors"), nullptr);
}

TEST(BlurMaterial, VersionNoneShowsOnlyTheThemeBackgroundUntinted) {
    for (bool Dark : {false, true}) {
        TScene Scene(Dark);
        TProbe* B = Scene.Add(FXBlurVersion::None);
        Scene.Show();
        EXPECT_EQ(B->PixelAt(60, 50), Dark ? 0x000000u : 0xFFFFFFu) << "dark " << Dark;
        B->GetCustomColors()->SetEnabled(true);
        B->GetCustomColors()->SetLightBackGround(0x405060);
        B->GetCustomColors()->SetDarkBackGround(0x102030);
        // The changed custom colours are read only after this call, which makes the control take
        // up its theme colours again.
        B->UpdateTheme(false);
        EXPECT_EQ(B->PixelAt(60, 50), Dark ? 0x102030u : 0x405060u) << "custom, dark " << Dark;
    }
}

TEST(BlurMaterial, AFlatWallpaperShowsMixedWithTheTintAtItsOpacity) {
    const std::wstring Path = TempFile(L"blur_flat.bmp");
    const TColor Flat = 0x3C9628; // r 40, g 150, b 60
    // Blurring a single colour gives that colour back, so the blurred and the plain control can
    // share one expected value.
    WriteBmp(Path, 64, 40, [&](int, int) { return Flat; });
    TWallpaper Wallpaper(Path);
    for (bool Dark : {false, true}) {
        TScene Scene(Dark);
        TProbe* Blurred = Scene.Add(FXBlurVersion::WallpaperBlurred);
        TProbe* Plain = Scene.Add(FXBlurVersion::Wallpaper, 160, 20);
        Scene.Show();
        const TColor Tint = Dark ? 0x000000 : 0xFFFFFF;
        const TColor Expected = TintedColor(Flat, Tint, Dark ? 75 : 200);
        EXPECT_LE(Distance(Blurred->PixelAt(60, 50), Expected), 3) << std::hex << Expected;
        EXPECT_LE(Distance(Plain->PixelAt(5, 90), Expected), 3) << std::hex << Expected;
        // The pixel is read right after the setter with no messages pumped between, so the setter
        // itself must redraw the frame.
        Blurred->SetEnableTinting(false);
        EXPECT_LE(Distance(Blurred->PixelAt(60, 50), Flat), 2);
        Blurred->SetEnableTinting(true);
        // The whole value, clamped: 300 covers the wallpaper, its low byte (44) would not.
        Dark ? Blurred->SetDarkTintOpacity(300) : Blurred->SetWhiteTintOpacity(300);
        EXPECT_EQ(Blurred->PixelAt(60, 50), Tint);
    }
}

TEST(BlurMaterial, WallpaperRebuiltWhenThePictureChangesAtTheSameSize) {
    const std::wstring Path = TempFile(L"blur_same_size.bmp");
    WriteBmp(Path, 32, 32, [](int, int) { return TColor(0x0000FF); });
    TWallpaper Wallpaper(Path);
    TScene Scene;
    TProbe* B = Scene.Add(FXBlurVersion::Wallpaper);
    B->SetEnableTinting(false);
    Scene.Show();
    EXPECT_LE(Distance(B->PixelAt(50, 50), 0x0000FF), 2);
    // The count tells a reused image from one built again, which the pixels alone could not show.
    const int Builds = FXBlurImages::Shared().BuildCount();
    B->SyncroniseImage();
    EXPECT_EQ(FXBlurImages::Shared().BuildCount(), Builds) << "nothing changed, nothing built";

    WriteBmp(Path, 32, 32, [](int, int) { return TColor(0xFF0000); });
    // The new picture has the same path and size, and both writes may come close together. Moving
    // the time on makes sure the change can be seen.
    TouchLater(Path);
    B->SyncroniseImage();
    EXPECT_EQ(FXBlurImages::Shared().BuildCount(), Builds + 1);
    EXPECT_LE(Distance(B->PixelAt(50, 50), 0xFF0000), 2);
}

TEST(BlurMaterial, MovingTheFormShowsThePartOfTheWallpaperBehindItsNewPlace) {
    // Left of the screen's middle green, right of it blue.
    const int Middle = GetSystemMetrics(SM_CXSCREEN) / 2;
    const std::wstring Path = TempFile(L"blur_halves.bmp");
    // The picture is exactly as large as the screen, so stretching does not shift it and the
    // colours meet at Middle.
    WriteBmp(Path, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN),
             [&](int X, int) { return X < Middle ? TColor(0x00C000) : TColor(0xC00000); });
    TWallpaper Wallpaper(Path);
    ThemeManager->SetDarkThemeMode(FXDarkSetting::ForceLight);
    TComponent Owner(nullptr);
    auto* Form = Create<FXForm>(&Owner);
    // The form reaches from Middle - 350 to Middle - 50, wholly over the green half. The later
    // move to Middle + 50 puts it wholly over the blue one.
    Form->SetBounds(Middle - 350, 100, 300, 240);
    auto* B = Create<TProbe>(&Owner);
    B->SetVersion(FXBlurVersion::Wallpaper);
    B->SetEnableTinting(false);
    B->SetBounds(20, 40, 120, 100);
    B->SetParent(Form);
    Form->Show();
    PumpUntil([] { return false; }, 150);
    EXPECT_LE(Distance(B->PixelAt(60, 50), 0x00C000), 2);
    Form->SetBounds(Middle + 50, 100, 300, 240);
    EXPECT_LE(Distance(B->PixelAt(60, 50), 0xC00000), 2) << "refreshed when the form moved";

    // In manual mode the move alone must not refresh: the control keeps its blue frame over the
    // green half until SyncroniseImage.
    B->SetRefreshMode(FXGlassRefreshMode::Manual);
    Form->SetBounds(Middle - 350, 100, 300, 240);
    EXPECT_LE(Distance(B->PixelAt(60, 50), 0xC00000), 2) << "manual: only when asked";
    B->SyncroniseImage();
    EXPECT_LE(Distance(B->PixelAt(60, 50), 0x00C000), 2);
}

TEST(BlurMaterial, TheScreenshotLeavesOutTheWindowsThatShowIt) {
    const std::wstring Path = TempFile(L"blur_shot.bmp");
    const TColor Flat = 0x207050;
    WriteBmp(Path, 16, 16, [&](int, int) { return Flat; });
    TWallpaper Wallpaper(Path);
    // Another window, which the screenshot keeps.
    TComponent Owner(nullptr);
    // A yellow window at 600 to 800 across and 100 to 300 down, clear of the scene's form, which
    // ends at 400.
    auto* Other = Create<platform::TForm>(&Owner);
    Other->SetBorderStyle(platform::TFormBorderStyle::bsNone);
    Other->SetBounds(600, 100, 200, 200);
    Other->SetColor(0x00FFFF);
    Other->Show();
    {
        TScene Scene(false, 100, 100); // a magenta form
        TProbe* B = Scene.Add(FXBlurVersion::Screenshot);
        B->SetEnableTinting(false);
        Scene.Show();
        B->RebuildImage();
        platform::TBitmap* Shot = FXBlurImages::Shared().Image(FXBlurVersion::Screenshot);
        ASSERT_NE(Shot, nullptr);
        // The image's top left corner in screen coordinates. Subtracting it turns a screen point
        // into a pixel of the image: (250, 220) lies within the magenta form and (700, 200) within
        // the yellow window.
        const TPoint O = FXBlurImages::Shared().Origin();
        EXPECT_LE(Distance(Shot->GetCanvas().GetPixel(250 - O.X, 220 - O.Y), Flat), 4)
            << "the wallpaper where the magenta form is";
        EXPECT_LE(Distance(Shot->GetCanvas().GetPixel(700 - O.X, 200 - O.Y), 0x00FFFF), 4)
            << "other windows stay";
        // Brings the rebuilt image into the control's own frame before that is read.
        B->SyncroniseImage();
        EXPECT_LE(Distance(B->PixelAt(60, 50), Flat), 4);
    }
}

TEST(BlurMaterialTiming, TheTimerRebuildsAtMostEveryTwoSecondsAndBlursOffTheUIThread) {
    const std::wstring Path = TempFile(L"blur_timer.bmp");
    WriteBmp(Path, 16, 16, [](int, int) { return TColor(0x808080); });
    TWallpaper Wallpaper(Path);
    TScene Scene;
    TProbe* B = Scene.Add(FXBlurVersion::Screenshot);
    Scene.Show();
    FXBlurImages& Images = FXBlurImages::Shared();
    // The baseline, so that the build made on showing the form is not counted as the timer's work.
    const int First = Images.BuildCount();
    ASSERT_GE(First, 1) << "the first screenshot comes at once";
    B->SetRefreshMode(FXGlassRefreshMode::Timer);

    DWORD Longest = 0, Last = GetTickCount();
    const DWORD Start = Last;
    while (GetTickCount() - Start < 5000) {
        platform::Application().ProcessMessages();
        const DWORD Now = GetTickCount();
        // Measures the longest time between two turns of the loop. A blur done on this thread
        // would hold up ProcessMessages and show here.
        Longest = std::max(Longest, Now - Last);
        Last = Now;
        Sleep(1);
    }
    // The timer is stopped first and the worker awaited next. Otherwise a build still under way
    // could change the count while it is read.
    B->SetRefreshMode(FXGlassRefreshMode::Manual);
    Images.WaitForWorker();
    // Five seconds hold two full intervals of two seconds, so the upper limit of 3 leaves room for
    // one more at the edges.
    const int Rebuilt = Images.BuildCount() - First;
    EXPECT_GE(Rebuilt, 1) << "the timer rebuilds a stale screenshot";
    EXPECT_LE(Rebuilt, 3) << "at most once per two seconds";
    EXPECT_NE(Images.LastBlurThread(), GetCurrentThreadId());
    EXPECT_LT(Longest, 60u) << "no tick holds the UI thread through a whole blur";
}
