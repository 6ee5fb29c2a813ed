#include <windows.h>

#include <wincodec.h>

#include "platform/wic_picture.h"

#include "platform/application.h"
#include "syslib/win_handles.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace platform {

namespace {

// Owns what a metadata query puts into the variant: PropVariantClear frees an allocated value such
// as a byte vector, so results must be copied out before the holder goes.
class TPropVariant {
public:
    TPropVariant() { PropVariantInit(&Value); }
    TPropVariant(const TPropVariant&) = delete;
    TPropVariant& operator=(const TPropVariant&) = delete;
    ~TPropVariant() { PropVariantClear(&Value); }
    PROPVARIANT Value;
};

std::string Code(HRESULT Result) {
    char Text[16];
    // The text takes 10 characters and a terminator, for example 0x80004005, and fits the 16
    // bytes.
    std::snprintf(Text, sizeof Text, "0x%08lX", static_cast<unsigned long>(Result));
    return Text;
}

// The decoder of one file of a known kind; E is the error that kind reports.
template <class E>
class TWicFile {
public:
    TWicFile(std::span<const std::uint8_t> Data, const char* Kind, const GUID& Container)
        : FKind(Kind) {
        if (Data.size() > 0xFFFFFFFFu)
            Fail("the file is too large");
        Check(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                               IID_PPV_ARGS(FFactory.Put())),
              "the imaging component is missing");
        Check(FFactory->CreateStream(FStream.Put()), "no stream");
        // The stream reads the caller's bytes in place: they outlive this object.
        Check(FStream->InitializeFromMemory(const_cast<BYTE*>(Data.data()),
                                            static_cast<DWORD>(Data.size())),
              "no stream");
        Check(FFactory->CreateDecoderFromStream(FStream.Get(), nullptr,
                                                WICDecodeMetadataCacheOnLoad, FDecoder.Put()),
              "the file is damaged or truncated");
        GUID Format{};
        Check(FDecoder->GetContainerFormat(&Format), "unknown container");
        if (Format != Container)
            Fail("the file holds another kind of picture");
        Check(FDecoder->GetFrameCount(&FFrameCount), "no frames");
        if (FFrameCount == 0)
            Fail("the file holds no frame");
    }

    [[noreturn]] void Fail(const std::string& Why) const {
        throw E(std::string("Invalid ") + FKind + " image: " + Why);
    }
    void Check(HRESULT Result, const char* Why) const {
        if (FAILED(Result))
            Fail(std::string(Why) + " (" + Code(Result) + ")");
    }

    UINT FrameCount() const { return FFrameCount; }
    IWICBitmapDecoder* Decoder() const { return FDecoder.Get(); }

    // The frame's pixels converted to Format, Stride bytes a row.
    void CopyFrame(IWICBitmapFrameDecode* Frame, const GUID& Format, UINT Height, UINT Stride,
                   BYTE* Pixels) const {
        Check(Converted(Frame, Format)->CopyPixels(nullptr, Stride, Stride * Height, Pixels),
              "the image data is damaged or truncated");
    }
    // The same, BandRows rows at a time into Band(first row, rows, their pixels).
    template <class F>
    void CopyFrameBands(IWICBitmapFrameDecode* Frame, const GUID& Format, UINT Width, UINT Height,
                        UINT Stride, UINT BandRows, BYTE* Buffer, F&& Band) const {
        const tesk::TComPtr<IWICFormatConverter> Converter = Converted(Frame, Format);
        for (UINT Y = 0; Y < Height; Y += BandRows) {
            const UINT Rows = std::min(BandRows, Height - Y);
            const WICRect Rect{0, static_cast<INT>(Y), static_cast<INT>(Width),
                               static_cast<INT>(Rows)};
            Check(Converter->CopyPixels(&Rect, Stride, Stride * Rows, Buffer),
                  "the image data is damaged or truncated");
            Band(Y, Rows, Buffer);
        }
    }

private:
    tesk::TComPtr<IWICFormatConverter> Converted(IWICBitmapFrameDecode* Frame,
                                                 const GUID& Format) const {
        tesk::TComPtr<IWICFormatConverter> Converter;
        Check(FFactory->CreateFormatConverter(Converter.Put()), "no converter");
        Check(Converter->Initialize(Frame, Format, WICBitmapDitherTypeNone, nullptr, 0,
                                    WICBitmapPaletteTypeCustom),
              "its pixels cannot be converted");
        return Converter;
    }

    const char* FKind;
    tesk::TComScope FCom;
    tesk::TComPtr<IWICImagingFactory> FFactory;
    tesk::TComPtr<IWICStream> FStream;
    tesk::TComPtr<IWICBitmapDecoder> FDecoder;
    UINT FFrameCount = 0;
};

// A number of the picture's metadata, or Fallback when it has none.
unsigned MetadataNumber(IWICMetadataQueryReader* Reader, const wchar_t* Name, unsigned Fallback) {
    if (!Reader)
        return Fallback;
    TPropVariant V;
    if (FAILED(Reader->GetMetadataByName(Name, &V.Value)))
        return Fallback;
    // The width of the stored number depends on the metadata field, so each unsigned type is read
    // from its own union member. A boolean becomes 1 or 0, and another type counts as missing.
    switch (V.Value.vt) {
    case VT_UI1:
        return V.Value.bVal;
    case VT_UI2:
        return V.Value.uiVal;
    case VT_UI4:
        return V.Value.ulVal;
    case VT_BOOL:
        return V.Value.boolVal != VARIANT_FALSE;
    default:
        return Fallback;
    }
}

std::vector<std::uint8_t> MetadataBytes(IWICMetadataQueryReader* Reader, const wchar_t* Name) {
    TPropVariant V;
    if (!Reader || FAILED(Reader->GetMetadataByName(Name, &V.Value)) ||
        V.Value.vt != (VT_VECTOR | VT_UI1))
        return {};
    // The vector copies the bytes before V is destroyed and frees them.
    return {V.Value.caub.pElems, V.Value.caub.pElems + V.Value.caub.cElems};
}

// The NETSCAPE2.0 extension's loop count, or -1 without one.
int GifLoopCount(IWICMetadataQueryReader* Reader) {
    const auto App = MetadataBytes(Reader, L"/appext/Application");
    const auto Data = MetadataBytes(Reader, L"/appext/Data");
    // The identifier is exactly 11 bytes without a terminator. In the data, byte 0 is the
    // sub-block's length, byte 1 must be 1 for a loop count, and bytes 2 and 3 hold the count, low
    // byte first: 0x2C, 0x01 gives 300. A count of 0 means without end, which Step relies on.
    if (App.size() != 11 || std::memcmp(App.data(), "NETSCAPE2.0", 11) != 0 || Data.size() < 4 ||
        Data[1] != 1)
        return -1;
    return Data[2] | (Data[3] << 8);
}

// Maps the GIF disposal codes; 0 and the reserved values above 3 become Unspecified.
TGifDisposal DisposalOf(unsigned Value) {
    switch (Value) {
    case 1:
        return TGifDisposal::None;
    case 2:
        return TGifDisposal::Background;
    case 3:
        return TGifDisposal::Previous;
    default:
        return TGifDisposal::Unspecified;
    }
}

std::shared_ptr<TBitmap> ScreenBitmap(int Width, int Height, const TGifPixels& Pixels) {
    auto Bitmap = std::make_shared<TBitmap>(Width, Height, TPixelFormat::pf32bit);
    Bitmap->SetAlphaFormat(TAlphaFormat::afPremultiplied);
    // Pixels holds Width * Height values of 4 bytes, top row first. Rows are copied one by one,
    // since ScanLine gives the address of each row in the bitmap.
    for (int Y = 0; Y < Height; ++Y)
        std::memcpy(Bitmap->ScanLine(Y), Pixels.data() + static_cast<std::size_t>(Y) * Width,
                    static_cast<std::size_t>(Width) * 4);
    return Bitmap;
}

} // namespace

bool IsGif(std::span<const std::uint8_t> data) {
    // The size is tested first, so the comparison never reads past a short buffer.
    return data.size() >= 6 && (std::memcmp(data.data(), "GIF87a", 6) == 0 ||
                                std::memcmp(data.data(), "GIF89a", 6) == 0);
}

bool IsJpeg(std::span<const std::uint8_t> data) {
    return data.size() >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF;
}

// ---- TGifImage ----

TGifImage::~TGifImage() {
    // The timer's closure holds a plain pointer to this object, so it must not outlive it.
    StopTimer();
}

void TGifImage::LoadFromBuffer(std::span<const std::uint8_t> data) {
    if (!IsGif(data))
        throw EGifError("Invalid GIF image: no GIF signature");
    TWicFile<EGifError> File(data, "GIF", GUID_ContainerFormatGif);
    tesk::TComPtr<IWICMetadataQueryReader> Screen;
    File.Decoder()->GetMetadataQueryReader(Screen.Put());
    int Width = static_cast<int>(MetadataNumber(Screen.Get(), L"/logscrdesc/Width", 0));
    int Height = static_cast<int>(MetadataNumber(Screen.Get(), L"/logscrdesc/Height", 0));

    // The frames go in one by one, so that the picture can be shown while it loads; a
    // failure brings back the picture from before.
    StopTimer();
    struct TBefore {
        int Width, Height;
        std::vector<TFrame> Frames;
        int LoopCount, Current, RoundsDone;
        bool Clear;
    } Before{FWidth,   FHeight,     std::move(FFrames), FLoopCount,
             FCurrent, FRoundsDone, FHasClearPixels};
    FFrames.clear();
    FCurrent = 0;
    FRoundsDone = 0;
    try {
        LoadFrames(File, Width, Height);
    } catch (...) {
        FWidth = Before.Width;
        FHeight = Before.Height;
        FFrames = std::move(Before.Frames);
        FLoopCount = Before.LoopCount;
        FCurrent = Before.Current;
        FRoundsDone = Before.RoundsDone;
        FHasClearPixels = Before.Clear;
        Schedule();
        throw;
    }
    FLoopCount = GifLoopCount(Screen.Get());
    Progress(TProgressStage::psEnding, 100, false, {0, 0, FWidth, FHeight});
    Schedule();
    Changed();
}

template <class TFile>
void TGifImage::LoadFrames(TFile& File, int Width, int Height) {
    bool Clear = false;
    std::unique_ptr<TGifComposer> Composer;
    const UINT Count = File.FrameCount();
    for (UINT Index = 0; Index < Count; ++Index) {
        tesk::TComPtr<IWICBitmapFrameDecode> Frame;
        File.Check(File.Decoder()->GetFrame(Index, Frame.Put()), "a frame is damaged");
        UINT W = 0, H = 0;
        File.Check(Frame->GetSize(&W, &H), "a frame has no size");
        if (Index == 0 && (Width <= 0 || Height <= 0)) {
            Width = static_cast<int>(W);
            Height = static_cast<int>(H);
        }
        if (Width <= 0 || Height <= 0)
            File.Fail("the picture is empty");
        if (std::uint64_t{static_cast<unsigned>(Width)} * static_cast<unsigned>(Height) *
                (Index + 1) >
            MaxWicPixels)
            File.Fail("the picture is too large");
        if (!Composer)
            Composer = std::make_unique<TGifComposer>(Width, Height);
        tesk::TComPtr<IWICMetadataQueryReader> Meta;
        Frame->GetMetadataQueryReader(Meta.Put());
        TGifFrameInfo Info;
        Info.Left = static_cast<int>(MetadataNumber(Meta.Get(), L"/imgdesc/Left", 0));
        Info.Top = static_cast<int>(MetadataNumber(Meta.Get(), L"/imgdesc/Top", 0));
        Info.Width = static_cast<int>(W);
        Info.Height = static_cast<int>(H);
        Info.DelayCentiseconds =
            static_cast<int>(MetadataNumber(Meta.Get(), L"/grctlext/Delay", 0));
        Info.Disposal = DisposalOf(MetadataNumber(Meta.Get(), L"/grctlext/Disposal", 0));
        TGifPixels Pixels(static_cast<std::size_t>(W) * H);
        File.CopyFrame(Frame.Get(), GUID_WICPixelFormat32bppPBGRA, H, W * 4,
                       reinterpret_cast<BYTE*>(Pixels.data()));
        const TGifPixels Shown = Composer->Add(Info, Pixels);
        for (std::uint32_t P : Shown)
            Clear = Clear || (P >> 24) != 0xFF;
        FFrames.push_back({Info, ScreenBitmap(Width, Height, Shown)});
        if (Index == 0) {
            FWidth = Width;
            FHeight = Height;
            Progress(TProgressStage::psStarting, 0, false, {0, 0, Width, Height});
        }
        FHasClearPixels = Clear;
        // Only the first frame is on show while the rest loads.
        Progress(TProgressStage::psRunning, static_cast<std::uint8_t>((Index + 1) * 100 / Count),
                 Index == 0, TRect::Bounds(Info.Left, Info.Top, Info.Width, Info.Height));
    }
}

void TGifImage::LoadFromFile(const std::wstring& fileName) {
    LoadFromBuffer(ReadGraphicFile(fileName));
}

void TGifImage::SetCurrentFrame(int index) {
    if (FFrames.empty())
        return;
    const int Count = FrameCount();
    // The remainder of a negative number is negative in C++, hence the second step: with 4 frames,
    // -1 becomes 3 and 9 becomes 1.
    index = ((index % Count) + Count) % Count;
    if (index == FCurrent)
        return;
    FCurrent = index;
    // Restarts the wait, so the chosen frame is shown for its own full delay.
    Schedule();
    Changed();
}

void TGifImage::SetAnimate(bool value) {
    if (value == FAnimate)
        return;
    FAnimate = value;
    // Rounds are counted afresh, but playing goes on from the current frame, not from the first.
    FRoundsDone = 0;
    Schedule();
}

void TGifImage::SetAnimationSpeed(int value) {
    if (value == FSpeed)
        return;
    FSpeed = value;
    // The running timer was set with the old speed; this starts the current frame's delay again
    // with the new one.
    Schedule();
}

void TGifImage::SetAnimateLoop(TGifLoop value) {
    // Step reads the mode when a round ends, so a running timer need not be restarted.
    FLoop = value;
}

void TGifImage::StopTimer() {
    if (FTimer != 0) {
        // When the application object is gone, the id is simply forgotten.
        if (TApplication* App = TApplication::Current())
            App->StopTimer(FTimer);
        FTimer = 0;
    }
}

void TGifImage::Schedule() {
    // Stopping first keeps at most one timer per picture, whichever method asks for a new one.
    StopTimer();
    if (!FAnimate || FFrames.size() < 2)
        return;
    // Each frame has its own delay, so the timer is set anew for every frame. A result of 0 or
    // less starts none and holds the frame.
    const int Delay = GifFrameDelayMs(FFrames[FCurrent].Info.DelayCentiseconds, FSpeed);
    if (Delay > 0)
        FTimer = Application().StartTimer(static_cast<UINT>(Delay), [this] { Step(); });
}

void TGifImage::Step() {
    int Next = FCurrent + 1;
    if (Next >= FrameCount()) {
        ++FRoundsDone;
        // 0 stands for no limit. The file's count is used only with glEnabled, and a file that
        // names none plays once. With a count of 3, the timer stops when the last frame's delay
        // ends for the third time.
        const int Rounds = FLoop == TGifLoop::glContinuously ? 0
                           : FLoop == TGifLoop::glDisabled   ? 1
                           : FLoopCount < 0                  ? 1
                                                             : FLoopCount;
        if (Rounds > 0 && FRoundsDone >= Rounds) {
            StopTimer(); // the last frame stays
            return;
        }
        Next = 0;
    }
    // Set before Schedule, which reads the delay of the frame at FCurrent.
    FCurrent = Next;
    Schedule();
    Changed(); // last: a listener may free the picture
}

void TGifImage::Draw(TCanvas& canvas, const TRect& rect) {
    if (TBitmap* Bitmap = CurrentBitmap())
        Bitmap->Draw(canvas, rect);
}

void TGifImage::DrawTransparent(TCanvas& canvas, const TRect& rect, std::uint8_t opacity) {
    if (TBitmap* Bitmap = CurrentBitmap())
        Bitmap->DrawTransparent(canvas, rect, opacity);
}

std::unique_ptr<TGraphic> TGifImage::Clone() const {
    auto Copy = std::make_unique<TGifImage>();
    Copy->FWidth = FWidth;
    Copy->FHeight = FHeight;
    Copy->FFrames = FFrames;
    Copy->FLoopCount = FLoopCount;
    Copy->FHasClearPixels = FHasClearPixels;
    Copy->FCurrent = FCurrent;
    Copy->FSpeed = FSpeed;
    Copy->FLoop = FLoop;
    Copy->FTransparent = FTransparent;
    // Comes after the frames, the position and the speed, because it calls Schedule, which reads
    // them. The copy gets its own timer and starts counting rounds at 0; the timer id is
    // deliberately left out above, since it belongs to the source.
    Copy->SetAnimate(FAnimate);
    return Copy;
}

// ---- TJpegImage ----

void TJpegImage::LoadFromBuffer(std::span<const std::uint8_t> data) {
    if (!IsJpeg(data))
        throw EJpegError("Invalid JPEG image: no JPEG signature");
    TWicFile<EJpegError> File(data, "JPEG", GUID_ContainerFormatJpeg);
    tesk::TComPtr<IWICBitmapFrameDecode> Frame;
    File.Check(File.Decoder()->GetFrame(0, Frame.Put()), "the frame is damaged");
    UINT W = 0, H = 0;
    File.Check(Frame->GetSize(&W, &H), "the frame has no size");
    if (W == 0 || H == 0)
        File.Fail("the picture is empty");
    if (std::uint64_t{W} * H > MaxWicPixels)
        File.Fail("the picture is too large");
    const UINT Stride = (W * 3 + 3) & ~3u;
    const UINT BandRows = std::max(1u, std::min(H, JpegBandPixels / W));
    std::vector<BYTE> Band(static_cast<std::size_t>(Stride) * BandRows);

    // The rows go into the image band by band, so that it can be shown while it loads; a
    // failure brings back the image from before.
    TBitmap Before;
    Before.Assign(FBitmap);
    FBitmap.SetSize(0, 0);
    FBitmap.SetPixelFormat(TPixelFormat::pf24bit);
    FBitmap.SetSize(static_cast<int>(W), static_cast<int>(H));
    Progress(TProgressStage::psStarting, 0, false, {0, 0, GetWidth(), GetHeight()});
    try {
        File.CopyFrameBands(
            Frame.Get(), GUID_WICPixelFormat24bppBGR, W, H, Stride, BandRows, Band.data(),
            [&](UINT First, UINT Rows, const BYTE* Pixels) {
                for (UINT Y = 0; Y < Rows; ++Y)
                    std::memcpy(FBitmap.ScanLine(static_cast<int>(First + Y)),
                                Pixels + std::size_t{Y} * Stride, std::size_t{W} * 3);
                Progress(TProgressStage::psRunning,
                         static_cast<std::uint8_t>(std::uint64_t{First + Rows} * 100 / H), true,
                         {0, static_cast<int>(First), GetWidth(), static_cast<int>(First + Rows)});
            });
    } catch (...) {
        FBitmap.Assign(Before);
        throw;
    }
    Progress(TProgressStage::psEnding, 100, false, {0, 0, GetWidth(), GetHeight()});
    Changed();
}

void TJpegImage::LoadFromFile(const std::wstring& fileName) {
    LoadFromBuffer(ReadGraphicFile(fileName));
}

void TJpegImage::Draw(TCanvas& canvas, const TRect& rect) {
    FBitmap.Draw(canvas, rect);
}

void TJpegImage::DrawTransparent(TCanvas& canvas, const TRect& rect, std::uint8_t opacity) {
    FBitmap.DrawTransparent(canvas, rect, opacity);
}

std::unique_ptr<TGraphic> TJpegImage::Clone() const {
    auto Copy = std::make_unique<TJpegImage>();
    Copy->FBitmap.Assign(FBitmap);
    // This setting is not part of the bitmap, so it is copied separately.
    Copy->FTransparent = FTransparent;
    return Copy;
}

} // namespace platform
