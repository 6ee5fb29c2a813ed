#pragma once
// GIF and JPEG pictures, decoded by the Windows Imaging Component (part of Windows, and of
// Wine). A GIF keeps every frame laid out on its logical screen and plays them on the UI
// thread's timers; a JPEG is a 24-bit bitmap.

#include <windows.h>

#include "platform/bitmap.h"
#include "platform/gif_frames.h"
#include "platform/picture.h"

#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace platform {

// A damaged, truncated or unreadable file; the message says which kind and what failed.
class EGifError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
class EJpegError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

bool IsGif(std::span<const std::uint8_t> data);
bool IsJpeg(std::span<const std::uint8_t> data);

// Pictures whose frames together would exceed this many pixels are refused.
inline constexpr std::uint64_t MaxWicPixels = std::uint64_t{1} << 26;

// How an animation repeats: once, as many times as the file says, or for ever.
enum class TGifLoop { glDisabled, glEnabled, glContinuously };

class TGifImage : public TGraphic {
public:
    TGifImage() = default;
    ~TGifImage() override;

    // Each load either replaces the image or, on EGifError (or EInvalidGraphic for a file
    // that cannot be read), keeps it. It reports its progress frame by frame; the first
    // frame can be drawn as soon as that is reported.
    void LoadFromBuffer(std::span<const std::uint8_t> data) override;
    void LoadFromFile(const std::wstring& fileName);

    int GetWidth() const override { return FWidth; }
    int GetHeight() const override { return FHeight; }
    int FrameCount() const { return static_cast<int>(FFrames.size()); }
    const TGifFrameInfo& FrameInfo(int index) const { return FFrames.at(index).Info; }
    // The whole picture as it shows with that frame on, premultiplied 32-bit.
    TBitmap& FrameBitmap(int index) { return *FFrames.at(index).Bitmap; }
    int GetCurrentFrame() const { return FCurrent; }
    // Shows another frame (wrapped into range) and tells the picture.
    void SetCurrentFrame(int index);
    TBitmap* CurrentBitmap() { return FFrames.empty() ? nullptr : FFrames[FCurrent].Bitmap.get(); }
    // The file's loop count: 0 for ever, -1 when it names none.
    int GetLoopCount() const { return FLoopCount; }

    bool GetAnimate() const { return FAnimate; }
    void SetAnimate(bool value);
    // Percent of the file's speed; 0 or less holds the current frame.
    int GetAnimationSpeed() const { return FSpeed; }
    void SetAnimationSpeed(int value);
    TGifLoop GetAnimateLoop() const { return FLoop; }
    void SetAnimateLoop(TGifLoop value);
    // True while the animation's timer runs.
    bool Playing() const { return FTimer != 0; }

    // True when any pixel of any frame is clear.
    bool GetTransparent() const override { return FHasClearPixels; }
    void Draw(TCanvas& canvas, const TRect& rect) override;
    void DrawTransparent(TCanvas& canvas, const TRect& rect, std::uint8_t opacity) override;
    std::unique_ptr<TGraphic> Clone() const override;

private:
    struct TFrame {
        TGifFrameInfo Info;
        std::shared_ptr<TBitmap> Bitmap; // frames never change, so copies share them
    };
    void Schedule();
    void StopTimer();
    void Step();
    template <class TFile>
    void LoadFrames(TFile& File, int Width, int Height);

    int FWidth = 0, FHeight = 0;
    std::vector<TFrame> FFrames;
    int FLoopCount = -1;
    bool FHasClearPixels = false;
    int FCurrent = 0;
    bool FAnimate = false;
    int FSpeed = 100;
    TGifLoop FLoop = TGifLoop::glEnabled;
    int FRoundsDone = 0;
    UINT_PTR FTimer = 0;
};

// A JPEG is decoded in bands of about this many pixels, each reported as loaded.
inline constexpr unsigned JpegBandPixels = 1u << 16;

class TJpegImage : public TGraphic {
public:
    // Each load either replaces the image or, on EJpegError (or EInvalidGraphic), keeps it.
    // The rows loaded so far can be drawn as each band is reported.
    void LoadFromBuffer(std::span<const std::uint8_t> data) override;
    void LoadFromFile(const std::wstring& fileName);

    int GetWidth() const override { return FBitmap.GetWidth(); }
    int GetHeight() const override { return FBitmap.GetHeight(); }
    // The decoded pixels, a 24-bit bitmap.
    TBitmap& GetBitmap() { return FBitmap; }
    // A JPEG has no clear pixels, whatever its transparency is set to.
    bool GetTransparent() const override { return false; }
    void Draw(TCanvas& canvas, const TRect& rect) override;
    void DrawTransparent(TCanvas& canvas, const TRect& rect, std::uint8_t opacity) override;
    std::unique_ptr<TGraphic> Clone() const override;

private:
    TBitmap FBitmap;
};

} // namespace platform
