/*
 * Turns a component tree into bytes and back, using a class registry that ties each stream name to
 * a C++ type and a factory. Writing collects bytes in a TWriter, where each record and each
 * property count gets a placeholder that is patched once its content is known. Reading runs a
 * TReader over the remaining bytes of a stream and narrows its end to the innermost record, so
 * nested content cannot reach beyond its parent. Both sides recurse from component to properties
 * to objects and data pieces, with a shared depth limit. They must agree byte for byte: a change
 * to one needs the same change in the other.
 */
#include "platform/component_stream.h"

#include "syslib/utf8.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <limits>
#include <mutex>

namespace platform {

namespace {

constexpr std::array<std::uint8_t, 4> Magic{'P', 'C', 'M', 'P'};
// ReadSignature accepts this number and no other, so raising it makes streams written before
// unreadable.
constexpr std::uint16_t FormatVersion = 1;

// The kinds as the stream spells them, apart from TPropKind so that its order stays free.
enum class TStreamedKind : std::uint8_t {
    // These values are bytes in existing streams, so they must keep their numbers. Counting from 1
    // leaves 0 invalid. ReadProperty checks the range Integer to Point, so a new property kind has
    // to fall inside that range and Data has to stay outside it.
    Integer = 1,
    Float,
    Boolean,
    String,
    Object,
    Rect,
    Point,
    Data // a piece of IStreamedData
};

TStreamedKind StreamedKind(TPropKind Kind) {
    switch (Kind) {
    case TPropKind::Integer:
        return TStreamedKind::Integer;
    case TPropKind::Float:
        return TStreamedKind::Float;
    case TPropKind::Boolean:
        return TStreamedKind::Boolean;
    case TPropKind::String:
        return TStreamedKind::String;
    case TPropKind::Object:
        return TStreamedKind::Object;
    case TPropKind::Rect:
        return TStreamedKind::Rect;
    case TPropKind::Point:
        return TStreamedKind::Point;
    }
    // Reached by a property kind without a case above. ReadProperty then finds that it matches
    // none of the kinds it lets through, and refuses the property.
    return TStreamedKind::Data;
}

const char* KindName(TStreamedKind Kind) {
    // Indexed by the streamed number, so the order follows TStreamedKind and the first entry fills
    // the unused 0. Rect is 6 and gives "a rectangle". A new kind needs an entry here too.
    constexpr std::array<const char*, 9> Names{"?",           "an integer", "a number",
                                               "a Boolean",   "a text",     "an object",
                                               "a rectangle", "a point",    "data"};
    return Names[static_cast<std::size_t>(Kind)];
}

struct TRegistered {
    std::wstring Name;
    std::type_index Type;
    TComponentFactory Create;
};

// A local static is built on first use, so classes can be registered from static initializers in
// other source files, whatever order those run in. The same holds for Registry, which may be
// touched only while this lock is held.
std::mutex& RegistryLock() {
    static std::mutex Lock;
    return Lock;
}

std::vector<TRegistered>& Registry() {
    static std::vector<TRegistered> Classes;
    return Classes;
}

// Returns a copy, so the factory runs after the lock is released. A factory that itself looked up
// or registered a class would otherwise block on this non-recursive mutex. An unknown name gives
// an empty function, which the caller has to test.
TComponentFactory FactoryOf(std::wstring_view Name) {
    const std::lock_guard Guard(RegistryLock());
    for (const TRegistered& R : Registry())
        if (R.Name == Name)
            return R.Create;
    return nullptr;
}

std::string Quoted(std::wstring_view Text) {
    std::string Result(1, '\'');
    Result += tesk::Narrow(Text);
    Result += '\'';
    return Result;
}

// Holds a nesting level for as long as a component or object is being written or read.
class TNesting {
public:
    // The level is counted before TooDeep is asked: with a limit of 32 the 32nd level passes and
    // the 33rd is refused. The destructor gives the level back on exceptions as well.
    explicit TNesting(int& Depth) : FDepth(Depth) { ++FDepth; }
    ~TNesting() { --FDepth; }
    TNesting(const TNesting&) = delete;
    TNesting& operator=(const TNesting&) = delete;
    bool TooDeep() const { return FDepth > MaxStreamDepth; }

private:
    int& FDepth;
};

const std::string TooDeepText =
    "components and objects nested more than " + std::to_string(MaxStreamDepth) + " deep";

} // namespace

// ---- TMemoryStream ----

std::size_t TMemoryStream::Read(void* Buffer, std::size_t Count) {
    // SetPosition takes any value, so the position may lie beyond the end. Returning here keeps
    // the subtraction below from wrapping around.
    if (FPosition >= FBytes.size())
        return 0;
    const std::size_t Start = static_cast<std::size_t>(FPosition);
    const std::size_t Taken = std::min(Count, FBytes.size() - Start);
    if (Taken > 0)
        std::memcpy(Buffer, FBytes.data() + Start, Taken);
    FPosition += Taken;
    return Taken;
}

// Overwrites what is there and grows only by the excess: with 10 bytes and position 8, writing 4
// replaces the last two, extends the stream to 12 and leaves the position at 12.
void TMemoryStream::Write(const void* Buffer, std::size_t Count) {
    // An empty write returns before the resize, so a position set beyond the end does not extend
    // the stream by itself.
    if (Count == 0)
        return;
    const std::size_t Start = static_cast<std::size_t>(FPosition);
    if (Start + Count > FBytes.size())
        FBytes.resize(Start + Count);
    std::memcpy(FBytes.data() + Start, Buffer, Count);
    FPosition += Count;
}

// ---- Class registry ----

void RegisterComponentClass(std::wstring Name, std::type_index Type, TComponentFactory Create) {
    const std::lock_guard Guard(RegistryLock());
    auto& Classes = Registry();
    // Drops entries that share either the name or the type, which keeps both unique and lets
    // StreamedClassName and FactoryOf undo each other. Registering a type under a second name
    // therefore makes the first name unknown to readers. This has to come before Name is moved
    // from.
    std::erase_if(Classes, [&](const TRegistered& R) { return R.Name == Name || R.Type == Type; });
    Classes.push_back({std::move(Name), Type, std::move(Create)});
}

std::wstring StreamedClassName(const TComponent& Component) {
    // typeid through the reference gives the dynamic type, so a derived class needs its own
    // registration; that of its base does not cover it.
    const std::type_index Type(typeid(Component));
    {
        const std::lock_guard Guard(RegistryLock());
        for (const TRegistered& R : Registry())
            if (R.Type == Type)
                return R.Name;
    }
    throw EWriteError(std::string("class ") + Type.name() + " is not registered for streaming");
}

// ---- TWriter ----

void TWriter::WriteByte(std::uint8_t Value) {
    FBytes.push_back(Value);
}

// Lowest byte first, whatever the byte order of the machine: 0x0102 in two bytes becomes 02 01.
// TReader::ReadUnsigned is the inverse.
void TWriter::WriteUnsigned(std::uint64_t Value, int Bytes) {
    for (int i = 0; i < Bytes; ++i)
        WriteByte(static_cast<std::uint8_t>(Value >> (8 * i)));
}

void TWriter::WriteSignature() {
    FBytes.insert(FBytes.end(), Magic.begin(), Magic.end());
    WriteUnsigned(FormatVersion, 2);
}

void TWriter::WriteCount(std::uint32_t Value) {
    WriteUnsigned(Value, 4);
}

void TWriter::WriteInteger(std::int64_t Value) {
    WriteUnsigned(static_cast<std::uint64_t>(Value), 8);
}

void TWriter::WriteString(std::wstring_view Value) {
    // The length prefix counts the narrowed bytes, not the characters of Value, so the conversion
    // comes first.
    const std::string Text = tesk::Narrow(Value);
    if (Text.size() > std::numeric_limits<std::uint32_t>::max())
        throw EWriteError("a text too long for a component stream");
    WriteCount(static_cast<std::uint32_t>(Text.size()));
    FBytes.insert(FBytes.end(), Text.begin(), Text.end());
}

// Reserves four bytes for the length and returns their index. A pointer would not do, since FBytes
// may reallocate while the content is appended.
std::size_t TWriter::BeginRecord() {
    const std::size_t LengthAt = FBytes.size();
    WriteCount(0);
    return LengthAt;
}

void TWriter::EndRecord(std::size_t LengthAt) {
    // The length leaves out its own four bytes: a record begun at 10 in a buffer now 30 long gets
    // 16. Inner records are ended first, so the outer length includes them with their prefixes.
    const std::size_t Length = FBytes.size() - LengthAt - 4;
    if (Length > std::numeric_limits<std::uint32_t>::max())
        throw EWriteError("a record too long for a component stream");
    for (int i = 0; i < 4; ++i)
        FBytes[LengthAt + static_cast<std::size_t>(i)] =
            static_cast<std::uint8_t>(Length >> (8 * i));
}

void TWriter::WriteComponent(const TComponent& Component) {
    const TNesting Nesting(FDepth);
    if (Nesting.TooDeep())
        throw EWriteError(TooDeepText);
    const std::size_t LengthAt = BeginRecord();
    WriteString(StreamedClassName(Component));
    WriteProperties(Component);
    EndRecord(LengthAt);
}

void TWriter::WriteProperties(const TPersistent& Instance) {
    // The count is known only after the loop, because WriteProperty may skip a property, so zeros
    // hold its place. It covers properties and data pieces together, as ReadProperties reads both
    // in one loop.
    const std::size_t CountAt = FBytes.size();
    WriteCount(0);
    std::uint32_t Count = 0;
    for (const TPropInfo* Info : Instance.Properties().All())
        if (WriteProperty(Instance, *Info))
            ++Count;
    if (auto* Data = dynamic_cast<const IStreamedData*>(&Instance)) {
        // A piece may contain components whose own WriteData runs through here, so the outer tally
        // is set aside. If two pieces are done and the third holds a component with five, the
        // inner call starts at 0, adds 5 to its own Count and puts 2 back; WriteDefined then makes
        // it 3.
        const std::uint32_t Outer = std::exchange(FPieces, 0);
        Data->WriteData(*this);
        Count += std::exchange(FPieces, Outer);
    }
    for (int i = 0; i < 4; ++i)
        FBytes[CountAt + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(Count >> (8 * i));
}

bool TWriter::WriteProperty(const TPersistent& Instance, const TPropInfo& Info) {
    if (!Info.Get)
        return false;
    const TPropValue Value = Info.Get(Instance);
    if (auto* Object = std::get_if<TPersistent*>(&Value)) {
        // A component is a reference to something streamed elsewhere, not a part of this one.
        if (!*Object || dynamic_cast<const TComponent*>(*Object))
            return false;
        // No setter is required for an object, because ReadObject fills the one the getter returns
        // and assigns nothing.
        const TNesting Nesting(FDepth);
        if (Nesting.TooDeep())
            throw EWriteError(TooDeepText);
        WriteString(Info.Name);
        WriteByte(static_cast<std::uint8_t>(TStreamedKind::Object));
        const std::size_t LengthAt = BeginRecord();
        WriteProperties(**Object);
        EndRecord(LengthAt);
        return true;
    }
    // What could not be set again is not written.
    if (!Info.Set || std::holds_alternative<std::monostate>(Value))
        return false;
    // From here on the property must be completed and counted. Each return of false comes before
    // the first byte, or the reader would meet bytes that the count does not include.
    WriteString(Info.Name);
    if (auto* I = std::get_if<long long>(&Value)) {
        WriteByte(static_cast<std::uint8_t>(TStreamedKind::Integer));
        WriteInteger(*I);
    } else if (auto* D = std::get_if<double>(&Value)) {
        WriteByte(static_cast<std::uint8_t>(TStreamedKind::Float));
        // The bit pattern is kept, so the value comes back exactly, negative zero and NaN
        // included.
        WriteUnsigned(std::bit_cast<std::uint64_t>(*D), 8);
    } else if (auto* B = std::get_if<bool>(&Value)) {
        WriteByte(static_cast<std::uint8_t>(TStreamedKind::Boolean));
        WriteByte(*B ? 1 : 0);
    } else if (auto* S = std::get_if<std::wstring>(&Value)) {
        WriteByte(static_cast<std::uint8_t>(TStreamedKind::String));
        WriteString(*S);
    } else if (auto* R = std::get_if<TRect>(&Value)) {
        WriteByte(static_cast<std::uint8_t>(TStreamedKind::Rect));
        // Left, top, right, bottom is the order ReadValue expects. Going through the unsigned type
        // keeps negative sides: -1 becomes four FF bytes, and the reader's cast to a signed 32-bit
        // value restores it.
        for (int Side : {R->Left, R->Top, R->Right, R->Bottom})
            WriteUnsigned(static_cast<std::uint32_t>(Side), 4);
    } else if (auto* P = std::get_if<TPoint>(&Value)) {
        WriteByte(static_cast<std::uint8_t>(TStreamedKind::Point));
        WriteUnsigned(static_cast<std::uint32_t>(P->X), 4);
        WriteUnsigned(static_cast<std::uint32_t>(P->Y), 4);
    }
    return true;
}

// A piece has the shape of a property: name, kind, then a record. Pieces reach a property count
// only when written from WriteData, since WriteProperties starts its tally at 0 just before that
// call.
void TWriter::WriteDefined(std::wstring_view Name, const std::function<void(TWriter&)>& Body) {
    WriteString(Name);
    WriteByte(static_cast<std::uint8_t>(TStreamedKind::Data));
    const std::size_t LengthAt = BeginRecord();
    Body(*this);
    EndRecord(LengthAt);
    ++FPieces;
}

// ---- TReader ----

TReader::TReader(std::span<const std::uint8_t> Bytes) : FBytes(Bytes), FEnd(Bytes.size()) {}

void TReader::Fail(const std::string& What) const {
    FailAt(FPosition, What);
}

// Takes the offset separately so that a message can point to where the faulty item began, even
// when the reader has moved past it.
void TReader::FailAt(std::size_t Offset, const std::string& What) const {
    throw EReadError("Damaged component stream: " + What + " (at byte " + std::to_string(Offset) +
                     ")");
}

std::string TReader::EndOfRecord() const {
    return FEnd == FBytes.size() ? "the end of the stream" : "the end of its record";
}

const std::uint8_t* TReader::Take(std::size_t Count, const char* What) {
    // FPosition never exceeds FEnd, so the difference cannot wrap, while a sum of position and
    // Count could. At position 6 with the end at 10, a Count of 5 is refused. All reading passes
    // through here.
    if (Count > FEnd - FPosition)
        Fail(std::string(What) + " runs past " + EndOfRecord());
    const std::uint8_t* At = FBytes.data() + FPosition;
    FPosition += Count;
    return At;
}

std::uint8_t TReader::ReadByte(const char* What) {
    return *Take(1, What);
}

std::uint64_t TReader::ReadUnsigned(int Bytes, const char* What) {
    const std::uint8_t* At = Take(static_cast<std::size_t>(Bytes), What);
    std::uint64_t Value = 0;
    for (int i = 0; i < Bytes; ++i)
        Value |= std::uint64_t{At[i]} << (8 * i);
    return Value;
}

std::size_t TReader::ReadLength(const char* What) {
    const std::size_t LengthAt = FPosition;
    const std::uint64_t Length = ReadUnsigned(4, "a length");
    // Measured after the four length bytes are taken: with the record's end at 100 and the length
    // at 90, 6 bytes remain and a length of 7 is refused.
    if (Length > FEnd - FPosition)
        FailAt(LengthAt, "the length " + std::to_string(Length) + " of " + What + " runs past " +
                             EndOfRecord());
    return static_cast<std::size_t>(Length);
}

void TReader::ReadRecord(const char* What, const std::function<void()>& Body) {
    const std::size_t Length = ReadLength(What);
    // ReadLength has checked the length against the current end, so the new end can only be the
    // same or nearer. Body and all it calls are held to it.
    const std::size_t Outer = std::exchange(FEnd, FPosition + Length);
    Body();
    // Body must use up its record exactly. Leftover bytes mean that writer and reader disagree on
    // the layout, and reading on would take them for the next item.
    if (FPosition != FEnd)
        Fail(std::to_string(FEnd - FPosition) + " bytes of " + What + " left unread");
    FEnd = Outer;
}

void TReader::ReadSignature() {
    const std::size_t At = FPosition;
    const std::uint8_t* Bytes = Take(Magic.size(), "the signature");
    if (!std::equal(Magic.begin(), Magic.end(), Bytes))
        FailAt(At, "no component stream signature");
    const std::uint64_t Version = ReadUnsigned(2, "the format version");
    if (Version != FormatVersion)
        FailAt(At, "format version " + std::to_string(Version) + ", this program reads version " +
                       std::to_string(FormatVersion));
}

std::uint32_t TReader::ReadCount() {
    return static_cast<std::uint32_t>(ReadUnsigned(4, "a count"));
}

std::int64_t TReader::ReadInteger() {
    return static_cast<std::int64_t>(ReadUnsigned(8, "an integer"));
}

std::wstring TReader::ReadString() {
    const std::size_t Length = ReadLength("a text");
    const auto* Text = reinterpret_cast<const char*>(Take(Length, "a text"));
    return tesk::Widen(std::string_view(Text, Length));
}

std::unique_ptr<TComponent>
TReader::ReadComponent(TComponent* Owner, const std::function<bool(const TComponent&)>& Accepts) {
    const TNesting Nesting(FDepth);
    if (Nesting.TooDeep())
        Fail(TooDeepText);
    std::unique_ptr<TComponent> Component;
    ReadRecord("a component", [&] {
        const std::size_t NameAt = FPosition;
        const std::wstring ClassName = ReadString();
        const TComponentFactory Create = FactoryOf(ClassName);
        if (!Create)
            FailAt(NameAt, "unknown class " + Quoted(ClassName));
        // Accepts judges a real object, so the component is created first; if it is refused, the
        // unique_ptr destroys it while the exception leaves.
        Component = Create(Owner);
        if (!Accepts(*Component))
            FailAt(NameAt, "a component of class " + Quoted(ClassName) + " where it has no place");
        // Comes before the first property is set, so that every setter called by ReadProperties
        // runs while the component is loading.
        Component->BeginLoading();
        ReadProperties(*Component, ClassName);
    });
    return Component;
}

// Path serves the error messages only. It starts as the class name and gains a part per nested
// object, so a fault deep inside is reported as 'Class.Object.Property'.
void TReader::ReadProperties(TPersistent& Instance, const std::wstring& Path) {
    const std::uint32_t Count = ReadCount();
    // Taken as they come, nothing reserved: each costs bytes, so a false count runs out.
    for (std::uint32_t i = 0; i < Count; ++i)
        ReadProperty(Instance, Path);
}

void TReader::ReadProperty(TPersistent& Instance, const std::wstring& Path) {
    const std::size_t At = FPosition;
    const std::wstring Name = ReadString();
    const std::string Full = Quoted(Path + L"." + Name);
    const auto Kind = static_cast<TStreamedKind>(ReadByte("a property kind"));
    // Tested before the property lookup, because names of data pieces belong to the class's
    // ReadData and not to its published properties.
    if (Kind == TStreamedKind::Data) {
        auto* Data = dynamic_cast<IStreamedData*>(&Instance);
        ReadRecord("data", [&] {
            if (!Data || !Data->ReadData(Name, *this))
                FailAt(At, "unknown data " + Full);
        });
        return;
    }
    // Also keeps KindName below within its table, since the byte comes straight from the stream.
    if (Kind < TStreamedKind::Integer || Kind > TStreamedKind::Point)
        FailAt(At,
               "unknown property kind " + std::to_string(static_cast<int>(Kind)) + " of " + Full);
    const TPropInfo* Info = Instance.Properties().Find(Name);
    if (!Info)
        FailAt(At, "unknown property " + Full);
    // Kinds must match exactly; an integer in the stream is not converted for a Float property.
    // The setter thus receives the kind of value its property declares.
    if (StreamedKind(Info->Kind) != Kind)
        FailAt(At, "property " + Full + " is " + KindName(StreamedKind(Info->Kind)) +
                       ", the stream holds " + KindName(Kind));
    if (Kind == TStreamedKind::Object) {
        ReadObject(Instance, *Info, Path + L"." + Name, At);
        return;
    }
    const TPropValue Value = ReadValue(static_cast<std::uint8_t>(Kind));
    if (!Info->Set)
        FailAt(At, "property " + Full + " is read-only");
    try {
        Info->Set(Instance, Value);
    } catch (const EConvertError& E) {
        FailAt(At, "property " + Full + ": " + E.what());
    }
}

void TReader::ReadObject(TPersistent& Instance, const TPropInfo& Info, const std::wstring& Path,
                         std::size_t At) {
    TPersistent* Target = nullptr;
    if (Info.Get) {
        const TPropValue Current = Info.Get(Instance);
        if (auto* Object = std::get_if<TPersistent*>(&Current))
            Target = *Object;
    }
    // A component is refused here because the writer treats it as a reference and never writes its
    // properties in this place.
    if (!Target || dynamic_cast<TComponent*>(Target))
        FailAt(At, "property " + Quoted(Path) + " holds no object to read into");
    const TNesting Nesting(FDepth);
    if (Nesting.TooDeep())
        Fail(TooDeepText);
    ReadRecord("an object", [&] { ReadProperties(*Target, Path); });
}

// Takes the kind as a plain byte because TStreamedKind is known only inside this source file.
// Objects and data are read elsewhere, so ReadProperty does not get to the default case.
TPropValue TReader::ReadValue(std::uint8_t Kind) {
    switch (static_cast<TStreamedKind>(Kind)) {
    case TStreamedKind::Integer:
        return static_cast<long long>(ReadInteger());
    case TStreamedKind::Float:
        return std::bit_cast<double>(ReadUnsigned(8, "a number"));
    case TStreamedKind::Boolean: {
        const std::uint8_t B = ReadByte("a Boolean");
        // Only 0 and 1 are ever written, so another value shows damage and is not taken as true.
        if (B > 1)
            Fail("a Boolean that is " + std::to_string(B));
        return B == 1;
    }
    case TStreamedKind::String:
        return ReadString();
    case TStreamedKind::Rect: {
        TRect R;
        for (int* Side : {&R.Left, &R.Top, &R.Right, &R.Bottom})
            *Side = static_cast<std::int32_t>(ReadUnsigned(4, "a rectangle"));
        return R;
    }
    case TStreamedKind::Point: {
        TPoint P;
        P.X = static_cast<std::int32_t>(ReadUnsigned(4, "a point"));
        P.Y = static_cast<std::int32_t>(ReadUnsigned(4, "a point"));
        return P;
    }
    default:
        return std::monostate{};
    }
}

// ---- Streams ----

void WriteStream(TStream& Stream, const std::function<void(TWriter&)>& Write) {
    TWriter Writer;
    Write(Writer);
    Stream.Write(Writer.Bytes().data(), Writer.Bytes().size());
}

void ReadStream(TStream& Stream, const std::function<void(TReader&)>& Read) {
    const std::uint64_t Start = Stream.GetPosition();
    const std::uint64_t Size = Stream.GetSize();
    // As many bytes as the stream really holds, whatever its content claims.
    std::vector<std::uint8_t> Rest(Start < Size ? static_cast<std::size_t>(Size - Start) : 0);
    // Cut to the number of bytes received, so the reader's end does not cover bytes that were
    // never filled.
    Rest.resize(Stream.Read(Rest.data(), Rest.size()));
    TReader Reader(Rest);
    try {
        Read(Reader);
    } catch (...) {
        // The read above moved the stream to the end of what it took, so the old position has to
        // be put back for any exception, not just EReadError.
        Stream.SetPosition(Start);
        throw;
    }
    // Steps back over bytes that were fetched but not used: starting at 100 with 50 fetched and 30
    // taken, the stream ends at 130, ready for whatever follows.
    Stream.SetPosition(Start + Reader.Position());
}

// The signature goes first because LoadComponent checks it before it reads the component.
void SaveComponent(TStream& Stream, const TComponent& Component) {
    WriteStream(Stream, [&](TWriter& Writer) {
        Writer.WriteSignature();
        Writer.WriteComponent(Component);
    });
}

} // namespace platform
