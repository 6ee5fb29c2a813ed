#pragma once
// The desktop-sized images that every blur control of the process shares: the wallpaper,
// blurred and plain, and the blurred screen. They are made on first need and kept for the
// life of the process; a timer's rebuild of the screen blurs on a worker thread.

#include <windows.h>

#include "platform/bitmap.h"
#include "toolkit/material/blur_math.h"

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace quill {

enum class FXBlurVersion { WallpaperBlurred, Wallpaper, Screenshot, None };

// The wallpaper file in use: the system's transcoded copy, else the file the desktop settings
// name; an empty path and size -1 when there is none.
TWallpaperStamp CurrentWallpaperStamp();

// The screen's pixels in Area (screen coordinates), opaque; empty when they cannot be read.
// Any thread may call it.
TPixelImage CaptureScreenPixels(const TRect& Area);

class FXBlurImages {
public:
    static FXBlurImages& Shared();
    FXBlurImages() = default;
    FXBlurImages(const FXBlurImages&) = delete;
    FXBlurImages& operator=(const FXBlurImages&) = delete;
    ~FXBlurImages();

    bool Building() const { return FState.Building(); }
    // The image of Version; null when there is none yet or it is empty (always for None).
    platform::TBitmap* Image(FXBlurVersion Version);
    // Where the images' top-left pixel lies on the screen.
    TPoint Origin() const { return FOrigin; }

    // Builds the images of Version now. Excluded: screen rectangles of windows that must not
    // show in a screenshot (what lies below them is taken from the wallpaper).
    void Rebuild(FXBlurVersion Version, const std::vector<TRect>& Excluded);
    // Rebuilds the wallpaper images when the wallpaper changed, the screenshot when it is
    // missing or two seconds old. True when an image was rebuilt.
    bool Synchronise(FXBlurVersion Version, const std::vector<TRect>& Excluded);
    // Takes the screenshot anew under Area (screen coordinates) alone, as a whole rebuild would
    // give it there; a whole rebuild when there is no screenshot of this desktop yet.
    void RefreshScreenshotArea(const TRect& Area, const std::vector<TRect>& Excluded);
    // For a timer's frequent calls: takes a finished background build, and at most once per
    // two seconds looks for a changed wallpaper or starts a background build of a stale
    // screenshot. True when an image changed.
    bool Poll(FXBlurVersion Version, const std::vector<TRect>& Excluded);

    // Builds finished so far, of any image; the thread that ran the last blur.
    int BuildCount() const { return FBuildCount; }
    DWORD LastBlurThread() const { return FLastBlurThread.load(); }
    bool WorkerRunning() const { return FWorker.joinable(); }
    // Waits for a background build to end, without taking its result.
    void WaitForWorker();
    // Forgets every image and stamp, as if no blur control had asked yet.
    void Clear();

private:
    void BuildWallpaper(const TWallpaperStamp& Stamp);
    void BuildScreenshot(const std::vector<TRect>& Excluded);
    void StartScreenshotWorker(const std::vector<TRect>& Excluded);
    bool AdoptWorkerResult();

    TBlurBuildState FState;
    platform::TBitmap FBlurredWallpaper;
    platform::TBitmap FPlainWallpaper;
    platform::TBitmap FScreenshot;
    // The plain wallpaper's pixels, which a worker reads while the UI thread goes on.
    std::shared_ptr<const TPixelImage> FPlainPixels;
    TPoint FOrigin;
    int FBuildCount = 0;
    std::atomic<DWORD> FLastBlurThread{0};

    std::thread FWorker;
    std::atomic<bool> FWorkerDone{false};
    TPixelImage FWorkerResult; // written by the worker before FWorkerDone
    TPoint FWorkerOrigin;
};

} // namespace quill
