/*
 * Turns the desktop's wallpaper and the screen into the bitmaps that blur controls paint from.
 * Pixels come from a window capture, a decoded picture file or a copy of the screen, are blurred
 * in a plain array and then copied into a bitmap. Synchronise and Rebuild do this on the caller's
 * thread, while Poll hands a stale screenshot to a worker and takes its result in a later call.
 * The worker fills result fields of its own, so the bitmaps change on the calling thread alone. A
 * screenshot needs the plain wallpaper pixels first, to cover the excluded windows.
 */
#include <windows.h>

#include <wincodec.h>

#include "toolkit/material/blur_images.h"

#include "syslib/win_handles.h"
#include "toolkit/adapters/fx_paths.h"
#include "toolkit/drawing/graphics.h"
#include "toolkit/theme/theme_system.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace quill {

namespace {

// The screenshot pair is used twice, by BlurredScreen to blur and by RefreshScreenshotArea to size
// its patch. Both must get the same values, or a patch would not match the picture around it.
constexpr double WallpaperRadius = 8, ScreenshotRadius = 3;
constexpr int WallpaperDownscale = 10, ScreenshotDownscale = 8;
constexpr const wchar_t* DesktopKey = L"Control Panel\\Desktop";

// A COLORREF holds red in its lowest byte, a pixel here holds blue there, so the two ends swap:
// RGB(0x10, 0x20, 0x30) is 0x00302010 as a COLORREF and becomes 0xFF102030, with full alpha.
std::uint32_t PixelOf(COLORREF Color) {
    return 0xFF000000u | GetRValue(Color) << 16 | GetGValue(Color) << 8 | GetBValue(Color);
}

// The whole desktop, all monitors; the primary screen where the system names no such area.
TRect DesktopRect() {
    // Left and top are negative when a monitor stands left of or above the primary one, so code
    // that uses this rectangle must not take (0, 0) for its corner.
    const TRect Virtual =
        TRect::Bounds(GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN),
                      GetSystemMetrics(SM_CXVIRTUALSCREEN), GetSystemMetrics(SM_CYVIRTUALSCREEN));
    if (!Virtual.IsEmpty())
        return Virtual;
    return {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

// Identifies a file by path, write time and size without opening it. An empty path, a file that
// cannot be queried and a directory all give no stamp.
std::optional<TWallpaperStamp> StampOf(const std::wstring& Path) {
    WIN32_FILE_ATTRIBUTE_DATA Data;
    if (Path.empty() || !GetFileAttributesExW(Path.c_str(), GetFileExInfoStandard, &Data) ||
        (Data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return std::nullopt;
    const auto Join = [](DWORD High, DWORD Low) {
        // The high half is widened before the shift, because shifting a 32-bit value by 32 is
        // undefined. High 1 and Low 2 give 0x100000002.
        return static_cast<std::int64_t>((static_cast<std::uint64_t>(High) << 32) | Low);
    };
    return TWallpaperStamp{
        Path, Join(Data.ftLastWriteTime.dwHighDateTime, Data.ftLastWriteTime.dwLowDateTime),
        Join(Data.nFileSizeHigh, Data.nFileSizeLow)};
}

std::optional<TWallpaperStamp> TranscodedStamp() {
    // The first candidate that exists wins, so the order of the list is the order of preference.
    for (const std::wstring& Path :
         TranscodedWallpaperCandidates(GetUserShellFolder(tesk::ufAppData), GetWindowsVersion()))
        if (auto Stamp = StampOf(Path))
            return Stamp;
    return std::nullopt;
}

std::wstring DesktopWallpaperPath() {
    wchar_t Path[MAX_PATH] = {};
    // A failed call gives the same empty path as a desktop without a picture, and PlaceWallpaper
    // then answers with the plain background colour.
    if (!SystemParametersInfoW(SPI_GETDESKWALLPAPER, MAX_PATH, Path, 0))
        return L"";
    return Path;
}

// Pixels of a 32-bit bitmap, top row first.
TPixelImage ToPixels(platform::TBitmap& Bitmap) {
    // The row copy below counts four bytes a pixel, so the format is set first. This converts the
    // caller's bitmap itself.
    Bitmap.SetPixelFormat(platform::TPixelFormat::pf32bit);
    TPixelImage Image(Bitmap.GetWidth(), Bitmap.GetHeight());
    for (int Y = 0; Y < Image.Height; ++Y)
        std::memcpy(&Image.At(0, Y), Bitmap.ScanLine(Y), std::size_t(Image.Width) * 4);
    return Image;
}

// Replaces format, size and content of Bitmap. The size is set before the rows are fetched, since
// ScanLine must point into the new pixels.
void FromPixels(const TPixelImage& Image, platform::TBitmap& Bitmap) {
    Bitmap.SetPixelFormat(platform::TPixelFormat::pf32bit);
    Bitmap.SetAlphaFormat(platform::TAlphaFormat::afIgnored);
    Bitmap.SetSize(Image.Width, Image.Height);
    for (int Y = 0; Y < Image.Height; ++Y)
        std::memcpy(Bitmap.ScanLine(Y), &Image.Pixels[std::size_t(Y) * Image.Width],
                    std::size_t(Image.Width) * 4);
}

// Any picture the imaging component reads, as 32-bit pixels; empty when it cannot.
TPixelImage DecodePicture(const std::wstring& Path) {
    // Declared before the interface pointers so that it is destroyed after them: they have to be
    // released while COM is still initialised.
    const tesk::TComScope Com;
    tesk::TComPtr<IWICImagingFactory> Factory;
    tesk::TComPtr<IWICBitmapDecoder> Decoder;
    tesk::TComPtr<IWICBitmapFrameDecode> Frame;
    tesk::TComPtr<IWICFormatConverter> Converter;
    UINT Width = 0, Height = 0;
    // Each step needs the one before it, and the chain stops at the first failure. The last test
    // caps the picture at 67,108,864 pixels (8192 x 8192 just passes), multiplied in 64 bits so it
    // cannot wrap. The cap also keeps the stride and the buffer size of at most 268,435,456 bytes
    // within a UINT.
    if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                IID_PPV_ARGS(Factory.Put()))) ||
        FAILED(Factory->CreateDecoderFromFilename(Path.c_str(), nullptr, GENERIC_READ,
                                                  WICDecodeMetadataCacheOnDemand, Decoder.Put())) ||
        FAILED(Decoder->GetFrame(0, Frame.Put())) ||
        FAILED(Factory->CreateFormatConverter(Converter.Put())) ||
        FAILED(Converter->Initialize(Frame.Get(), GUID_WICPixelFormat32bppBGR,
                                     WICBitmapDitherTypeNone, nullptr, 0,
                                     WICBitmapPaletteTypeCustom)) ||
        FAILED(Converter->GetSize(&Width, &Height)) || Width == 0 || Height == 0 ||
        std::uint64_t(Width) * Height > (std::uint64_t{1} << 26))
        return {};
    TPixelImage Image(static_cast<int>(Width), static_cast<int>(Height));
    if (FAILED(Converter->CopyPixels(nullptr, Width * 4, static_cast<UINT>(Image.Pixels.size() * 4),
                                     reinterpret_cast<BYTE*>(Image.Pixels.data()))))
        return {};
    // The 32bppBGR format leaves the fourth byte of a pixel undefined, so alpha is set to opaque
    // by hand.
    for (std::uint32_t& P : Image.Pixels)
        P |= 0xFF000000u;
    return Image;
}

// The desktop's picture laid out as the desktop shows it, over its background colour.
TPixelImage PlaceWallpaper(const std::wstring& Path, const TRect& Desktop) {
    const std::uint32_t BackPixel = PixelOf(GetSysColor(COLOR_DESKTOP));
    // No picture set is a valid desktop and yields a filled image. A picture that cannot be
    // decoded yields an empty one below, which sends DesktopWallpaper on to the screen capture.
    if (Path.empty())
        return TPixelImage(Desktop.Width(), Desktop.Height(), BackPixel);
    TPixelImage Picture = DecodePicture(Path);
    if (Picture.Empty())
        return {};
    platform::TBitmap Source, Target;
    FromPixels(Picture, Source);
    // Target starts out full of the background colour, which stays visible wherever no rectangle
    // covers it.
    FromPixels(TPixelImage(Desktop.Width(), Desktop.Height(), BackPixel), Target);
    const TDrawMode Mode =
        WallpaperDrawMode(ReadUserString(DesktopKey, L"WallpaperStyle").value_or(L""),
                          ReadUserString(DesktopKey, L"TileWallpaper").value_or(L""));
    // The rectangles count from the desktop's own corner, not from the screen's origin, because
    // Target's pixel (0, 0) is that corner. The picture is drawn once for each rectangle returned.
    for (const TRect& Place : GetDrawModeRects({0, 0, Desktop.Width(), Desktop.Height()},
                                               Picture.Width, Picture.Height, Mode, 0))
        DrawHighQuality(Target.GetCanvas(), Place, Source, 255, true);
    return ToPixels(Target);
}

} // namespace

TPixelImage CaptureScreenPixels(const TRect& Area) {
    if (Area.IsEmpty())
        return {};
    BITMAPINFO Info{};
    Info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    Info.bmiHeader.biWidth = Area.Width();
    // A negative height makes the bitmap top-down. Row 0 is then the top row, and as 32-bit rows
    // have no padding, the whole block can be copied in one go below.
    Info.bmiHeader.biHeight = -Area.Height();
    Info.bmiHeader.biPlanes = 1;
    Info.bmiHeader.biBitCount = 32;
    Info.bmiHeader.biCompression = BI_RGB;
    void* Bits = nullptr;
    const tesk::TClientDc Screen(nullptr);
    const tesk::TGdiObject<HBITMAP> Dib(
        CreateDIBSection(Screen.Dc(), &Info, DIB_RGB_COLORS, &Bits, nullptr, 0));
    if (!Dib || !Bits)
        return {};
    // Stays empty if the copy from the screen fails, which is how the caller learns of it.
    TPixelImage Image;
    const tesk::TMemoryDc Memory(Screen.Dc());
    // Declared after Dib and Memory, so it is destroyed before them and the bitmap is no longer
    // selected when it is deleted.
    const tesk::TSelectObject Selected(Memory.Dc(), Dib.Get());
    // Area is in screen coordinates, and a negative Left or Top reaches monitors beside the
    // primary one. CAPTUREBLT brings layered windows into the copy.
    if (BitBlt(Memory.Dc(), 0, 0, Area.Width(), Area.Height(), Screen.Dc(), Area.Left, Area.Top,
               SRCCOPY | CAPTUREBLT)) {
        // GDI may queue drawing calls, so the queue is flushed before the bitmap's memory is read
        // directly.
        GdiFlush();
        Image = TPixelImage(Area.Width(), Area.Height());
        std::memcpy(Image.Pixels.data(), Bits, Image.Pixels.size() * 4);
        // A screen copy does not supply a usable alpha byte, so each pixel is made opaque.
        for (std::uint32_t& P : Image.Pixels)
            P |= 0xFF000000u;
    }
    return Image;
}

namespace {

// The desktop's wallpaper: the window that shows it, else the picture the settings name,
// else the screen. Empty when none of them can be had.
TPixelImage DesktopWallpaper(bool HaveTranscoded, const TRect& Desktop) {
    // The window capture is tried only when a transcoded wallpaper file was found. A missing,
    // empty or all-black capture falls through to the picture file.
    if (HaveTranscoded)
        if (auto Shot = CaptureWindow(L"Program Manager"); Shot && !Shot->GetEmpty()) {
            TPixelImage Image = ToPixels(*Shot);
            // A window that draws nothing (the wallpaper lives elsewhere) is no wallpaper.
            if (std::any_of(Image.Pixels.begin(), Image.Pixels.end(),
                            [](std::uint32_t P) { return (P & 0xFFFFFF) != 0; }))
                return Image;
        }
    TPixelImage Image = PlaceWallpaper(DesktopWallpaperPath(), Desktop);
    if (Image.Empty())
        Image = CaptureScreenPixels(Desktop);
    return Image;
}

// Puts the wallpaper where the excluded windows are, so no window blurs a picture of itself.
// Shot lies at Origin on the screen, the wallpaper at WallpaperOrigin.
void HideWindows(TPixelImage& Shot, const TPoint& Origin, const std::vector<TRect>& Excluded,
                 const TPixelImage* Wallpaper, const TPoint& WallpaperOrigin) {
    for (const TRect& Window : Excluded) {
        // From screen to Shot coordinates: with Origin (100, 50), a window at (300, 200) lies at
        // (200, 150) in Shot.
        const TRect Local = Window.Offset(-Origin.X, -Origin.Y);
        if (Wallpaper && !Wallpaper->Empty()) {
            // The last argument is where Shot's corner lies within the wallpaper. Origin.X 100 and
            // WallpaperOrigin.X -1920 give 2020.
            Shot.CopyArea(*Wallpaper, Local,
                          {Origin.X - WallpaperOrigin.X, Origin.Y - WallpaperOrigin.Y});
            continue;
        }
        // Without wallpaper pixels the window is covered with the desktop's background colour
        // instead.
        Shot.FillArea(Local, PixelOf(GetSysColor(COLOR_DESKTOP)));
    }
}

// The blurred screen in Area; the wallpaper covers the whole desktop.
TPixelImage BlurredScreen(const TRect& Area, const TRect& Desktop,
                          const std::vector<TRect>& Excluded, const TPixelImage* Wallpaper,
                          std::atomic<DWORD>& BlurThread) {
    TPixelImage Shot = CaptureScreenPixels(Area);
    // The windows must go before the blur, which would otherwise smear their pixels into the
    // surroundings.
    HideWindows(Shot, Area.TopLeft(), Excluded, Wallpaper, Desktop.TopLeft());
    BlurThread = GetCurrentThreadId();
    FastBlurPixels(Shot, ScreenshotRadius, ScreenshotDownscale);
    return Shot;
}

} // namespace

TWallpaperStamp CurrentWallpaperStamp() {
    if (auto Stamp = TranscodedStamp())
        return *Stamp;
    const std::wstring Path = DesktopWallpaperPath();
    if (auto Stamp = StampOf(Path))
        return *Stamp;
    // No real file has size -1, so this cannot be mistaken for the stamp of an existing file. Path
    // may still name a picture that is gone.
    return {Path, 0, -1};
}

FXBlurImages& FXBlurImages::Shared() {
    static FXBlurImages Images;
    return Images;
}

FXBlurImages::~FXBlurImages() {
    // Destroying a std::thread that is still joinable ends the process, and the worker writes to
    // members of this object.
    WaitForWorker();
}

platform::TBitmap* FXBlurImages::Image(FXBlurVersion Version) {
    platform::TBitmap* Result = nullptr;
    switch (Version) {
    case FXBlurVersion::WallpaperBlurred:
        Result = &FBlurredWallpaper;
        break;
    case FXBlurVersion::Wallpaper:
        Result = &FPlainWallpaper;
        break;
    case FXBlurVersion::Screenshot:
        Result = &FScreenshot;
        break;
    case FXBlurVersion::None:
        break;
    }
    return Result && !Result->GetEmpty() ? Result : nullptr;
}

// One build fills both wallpaper bitmaps. The stamp comes from the caller, so Synchronise stores
// the very stamp it compared, and a wallpaper changed during the build differs from it at the next
// check.
void FXBlurImages::BuildWallpaper(const TWallpaperStamp& Stamp) {
    FState.Build(
        [&] {
            const TRect Desktop = DesktopRect();
            TPixelImage Plain = DesktopWallpaper(TranscodedStamp().has_value(), Desktop);
            // The blur below works in place on Plain, so the sharp pixels are copied out first.
            auto Shared = std::make_shared<const TPixelImage>(Plain);
            FLastBlurThread = GetCurrentThreadId();
            FastBlurPixels(Plain, WallpaperRadius, WallpaperDownscale);
            FromPixels(*Shared, FPlainWallpaper);
            FromPixels(Plain, FBlurredWallpaper);
            // The pointer is replaced and the old pixels are left untouched: a worker that holds
            // the earlier pointer goes on reading them until it ends.
            FPlainPixels = std::move(Shared);
            FOrigin = Desktop.TopLeft();
            FState.WallpaperBuilt(Stamp);
        },
        TBlurClock::now());
    ++FBuildCount;
}

void FXBlurImages::BuildScreenshot(const std::vector<TRect>& Excluded) {
    // The wallpaper is needed to cover the excluded windows. It is built ahead of the screenshot's
    // own Build call, not inside it, and adds one to the build count itself.
    if (!FPlainPixels)
        BuildWallpaper(CurrentWallpaperStamp());
    FState.Build(
        [&] {
            const TRect Desktop = DesktopRect();
            FromPixels(
                BlurredScreen(Desktop, Desktop, Excluded, FPlainPixels.get(), FLastBlurThread),
                FScreenshot);
            FOrigin = Desktop.TopLeft();
        },
        TBlurClock::now());
    ++FBuildCount;
}

// Builds without asking whether anything is stale, which is the difference from Synchronise.
void FXBlurImages::Rebuild(FXBlurVersion Version, const std::vector<TRect>& Excluded) {
    switch (Version) {
    case FXBlurVersion::WallpaperBlurred:
    case FXBlurVersion::Wallpaper:
        BuildWallpaper(CurrentWallpaperStamp());
        break;
    case FXBlurVersion::Screenshot:
        BuildScreenshot(Excluded);
        break;
    case FXBlurVersion::None:
        break;
    }
}

bool FXBlurImages::Synchronise(FXBlurVersion Version, const std::vector<TRect>& Excluded) {
    switch (Version) {
    case FXBlurVersion::WallpaperBlurred:
    case FXBlurVersion::Wallpaper:
        if (const TWallpaperStamp Stamp = CurrentWallpaperStamp(); FState.WallpaperStale(Stamp)) {
            BuildWallpaper(Stamp);
            return true;
        }
        return false;
    case FXBlurVersion::Screenshot:
        if (FState.ScreenshotStale(!FScreenshot.GetEmpty(), TBlurClock::now())) {
            // Drops the worker's picture, which is older than the one built next. Left in place, a
            // later Poll would adopt it over the new one.
            WaitForWorker();
            BuildScreenshot(Excluded);
            return true;
        }
        return false;
    case FXBlurVersion::None:
        break;
    }
    return false;
}

void FXBlurImages::RefreshScreenshotArea(const TRect& Area, const std::vector<TRect>& Excluded) {
    // A background build taken after this would put back an older picture of Area.
    if (WorkerRunning()) {
        // AdoptWorkerResult does nothing until the flag is set, so the caller blocks here until
        // the worker has finished.
        while (!FWorkerDone.load(std::memory_order_acquire))
            Sleep(1);
        AdoptWorkerResult();
    }
    const TRect Desktop = DesktopRect();
    // A patch fits only a screenshot with the same corner and size as the present desktop. After a
    // change of monitors the whole picture is made again.
    if (FScreenshot.GetEmpty() || !FPlainPixels || FOrigin != Desktop.TopLeft() ||
        FScreenshot.GetWidth() != Desktop.Width() || FScreenshot.GetHeight() != Desktop.Height()) {
        BuildScreenshot(Excluded);
        return;
    }
    const TRect Local = Area.Offset(-Desktop.Left, -Desktop.Top);
    const TRect Bounds{0, 0, Desktop.Width(), Desktop.Height()};
    // Blurred pixels depend on their neighbours, so Patch is the area to capture and blur, while
    // only Inner, the part of Local on the desktop, is written back.
    const TRect Patch = BlurPatchArea(Local, Bounds, ScreenshotRadius, ScreenshotDownscale);
    TRect Inner;
    if (Patch.IsEmpty() || !platform::IntersectRect(Inner, Local, Bounds))
        return;
    // The earlier build time is passed on, so patching one area does not put off the next full
    // rebuild. The build count stays as it is.
    FState.Build(
        [&] {
            const TPixelImage Piece =
                BlurredScreen(Patch.Offset(Desktop.Left, Desktop.Top), Desktop, Excluded,
                              FPlainPixels.get(), FLastBlurThread);
            if (Piece.Empty())
                return;
            FScreenshot.SetPixelFormat(platform::TPixelFormat::pf32bit);
            // Inner is in desktop coordinates and Piece starts at Patch's corner. With Patch at
            // (80, 200), Piece 300 wide and Inner.Left 100, row 210 is read from index 10 * 300 +
            // 20 = 3020 and written at byte 400 of the screenshot's row.
            for (int Y = Inner.Top; Y < Inner.Bottom; ++Y)
                std::memcpy(FScreenshot.ScanLine(Y) + std::size_t(Inner.Left) * 4,
                            &Piece.Pixels[std::size_t(Y - Patch.Top) * Piece.Width + Inner.Left -
                                          Patch.Left],
                            std::size_t(Inner.Width()) * 4);
        },
        FState.BuildTime().value_or(TBlurClock::now()));
}

bool FXBlurImages::Poll(FXBlurVersion Version, const std::vector<TRect>& Excluded) {
    // A finished result is taken before the due check, so it shows at the next tick and does not
    // wait for the interval.
    if (AdoptWorkerResult())
        return true;
    if (WorkerRunning() || Version == FXBlurVersion::None || !FState.CheckDue(TBlurClock::now()))
        return false;
    // With no screenshot or no wallpaper pixels there is nothing to show or to cover windows with,
    // so the first build runs on this thread.
    if (Version != FXBlurVersion::Screenshot || FScreenshot.GetEmpty() || !FPlainPixels)
        return Synchronise(Version, Excluded);
    // Nothing has changed yet when the worker starts, hence the false below; a later call reports
    // the change.
    if (FState.ScreenshotStale(true, TBlurClock::now()))
        StartScreenshotWorker(Excluded);
    return false;
}

void FXBlurImages::StartScreenshotWorker(const std::vector<TRect>& Excluded) {
    // Cleared before the thread starts, or the flag of the previous run would pass for this one.
    // FWorker must not be joinable here, since assigning over a running thread ends the process;
    // Poll checks that.
    FWorkerDone = false;
    // The worker gets its own copies of the rectangles and of the shared pointer, so the wallpaper
    // pixels outlive a rebuild or Clear's reset meanwhile.
    FWorker = std::thread([this, Excluded, Wallpaper = FPlainPixels, Desktop = DesktopRect()] {
        FWorkerResult = BlurredScreen(Desktop, Desktop, Excluded, Wallpaper.get(), FLastBlurThread);
        FWorkerOrigin = Desktop.TopLeft();
        // Set last, with release order: a thread that reads true with acquire also sees the
        // finished result and origin.
        FWorkerDone.store(true, std::memory_order_release);
    });
}

bool FXBlurImages::AdoptWorkerResult() {
    if (!FWorker.joinable() || !FWorkerDone.load(std::memory_order_acquire))
        return false;
    // The flag is already set, so this waits only for the thread to exit. Afterwards FWorker is
    // not joinable and a new worker may start.
    FWorker.join();
    TPixelImage Result = std::move(FWorkerResult);
    // A failed capture leaves the old screenshot in place.
    if (Result.Empty())
        return false;
    // The origin is the one the worker captured with, as the desktop may have changed since.
    FState.Build(
        [&] {
            FromPixels(Result, FScreenshot);
            FOrigin = FWorkerOrigin;
        },
        TBlurClock::now());
    ++FBuildCount;
    return true;
}

void FXBlurImages::WaitForWorker() {
    if (FWorker.joinable())
        FWorker.join();
    // FWorkerDone may remain true here, but AdoptWorkerResult tests joinable first and so will not
    // take this emptied result.
    FWorkerResult = {};
}

void FXBlurImages::Clear() {
    // The worker writes to members that are reset below, so it has to end first.
    WaitForWorker();
    FState = {};
    for (platform::TBitmap* Bitmap : {&FBlurredWallpaper, &FPlainWallpaper, &FScreenshot})
        Bitmap->SetSize(0, 0);
    FPlainPixels.reset();
    FOrigin = {};
    FBuildCount = 0;
    FLastBlurThread = 0;
}

} // namespace quill
