#pragma once
// Components in a byte stream. A stream holds a signature (four bytes and a format version),
// then the component: its registered class name, its published properties and whatever more
// its class streams (the items of a menu, say). Every record and text is prefixed with its
// length, and the reader checks each length against the bytes that are really there before it
// takes or allocates anything, so a damaged, truncated or foreign stream is refused with
// EReadError and never read past its end.

#include "platform/component.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

namespace platform {

class EFilerError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A damaged, truncated or foreign stream; the message says what is wrong and at which offset.
class EReadError : public EFilerError {
public:
    using EFilerError::EFilerError;
};

// A component of an unregistered class, or objects nested deeper than a reader takes.
class EWriteError : public EFilerError {
public:
    using EFilerError::EFilerError;
};

class TStream {
public:
    virtual ~TStream() = default;
    // Reads at most Count bytes and returns how many it read.
    virtual std::size_t Read(void* Buffer, std::size_t Count) = 0;
    virtual void Write(const void* Buffer, std::size_t Count) = 0;
    virtual std::uint64_t GetPosition() const = 0;
    virtual void SetPosition(std::uint64_t Value) = 0;
    virtual std::uint64_t GetSize() const = 0;
};

// Writing past the end extends it, with zeros where the position was set beyond it.
class TMemoryStream : public TStream {
public:
    TMemoryStream() = default;
    explicit TMemoryStream(std::vector<std::uint8_t> Bytes) : FBytes(std::move(Bytes)) {}
    std::size_t Read(void* Buffer, std::size_t Count) override;
    void Write(const void* Buffer, std::size_t Count) override;
    std::uint64_t GetPosition() const override { return FPosition; }
    void SetPosition(std::uint64_t Value) override { FPosition = Value; }
    std::uint64_t GetSize() const override { return FBytes.size(); }
    const std::vector<std::uint8_t>& Bytes() const { return FBytes; }

private:
    std::vector<std::uint8_t> FBytes;
    std::uint64_t FPosition = 0;
};

// Creates a component of a registered class, owned by Owner but not yet in its list.
using TComponentFactory = std::function<std::unique_ptr<TComponent>(TComponent* Owner)>;

// Makes a class known to the streams under Name; registering a name again replaces it.
void RegisterComponentClass(std::wstring Name, std::type_index Type, TComponentFactory Create);

template <class T>
void RegisterComponentClass(std::wstring Name) {
    RegisterComponentClass(std::move(Name), typeid(T),
                           [](TComponent* Owner) { return std::make_unique<T>(Owner); });
}

// The name under which the component's class is registered; EWriteError when it is not.
std::wstring StreamedClassName(const TComponent& Component);

// Objects and components nested deeper than this are neither written nor read: a stream
// cannot make the reader recurse without bound.
constexpr int MaxStreamDepth = 32;

class TWriter;
class TReader;

// A persistent that streams data beyond its published properties, in named pieces.
class IStreamedData {
public:
    // One WriteDefined per piece.
    virtual void WriteData(TWriter& Writer) const = 0;
    // Reader holds exactly the piece Name; false for a name the class does not know.
    virtual bool ReadData(std::wstring_view Name, TReader& Reader) = 0;

protected:
    ~IStreamedData() = default;
};

// Writes into a buffer of its own; WriteStream hands the whole to the stream, so a write that
// fails leaves the stream as it was.
class TWriter {
public:
    void WriteSignature();
    // The class name, every property that can be read back and the class's own data. An
    // object-valued property is written as the properties of its object, unless the object is
    // a component (a reference, not a part) or nil.
    void WriteComponent(const TComponent& Component);
    // A piece of IStreamedData::WriteData; Body writes its content.
    void WriteDefined(std::wstring_view Name, const std::function<void(TWriter&)>& Body);
    void WriteCount(std::uint32_t Value);
    void WriteInteger(std::int64_t Value);
    void WriteString(std::wstring_view Value);
    const std::vector<std::uint8_t>& Bytes() const { return FBytes; }

private:
    void WriteProperties(const TPersistent& Instance);
    bool WriteProperty(const TPersistent& Instance, const TPropInfo& Info);
    void WriteByte(std::uint8_t Value);
    void WriteUnsigned(std::uint64_t Value, int Bytes);
    std::size_t BeginRecord();
    void EndRecord(std::size_t LengthAt);

    std::vector<std::uint8_t> FBytes;
    int FDepth = 0;
    std::uint32_t FPieces = 0; // pieces written by the WriteData now running
};

class TReader {
public:
    explicit TReader(std::span<const std::uint8_t> Bytes);

    void ReadSignature();
    // A component of the stream's class, owned by Owner but not in its list, still loading
    // (EndLoading on the root of the tree read ends it). Classes Accepts refuses are refused
    // before any of their properties is read.
    std::unique_ptr<TComponent>
    ReadComponent(TComponent* Owner, const std::function<bool(const TComponent&)>& Accepts);
    template <class T>
    std::unique_ptr<T> ReadComponent(TComponent* Owner) {
        auto Read = ReadComponent(
            Owner, [](const TComponent& C) { return dynamic_cast<const T*>(&C) != nullptr; });
        return std::unique_ptr<T>(static_cast<T*>(Read.release()));
    }
    std::uint32_t ReadCount();
    std::int64_t ReadInteger();
    std::wstring ReadString();
    // Bytes taken from the start.
    std::size_t Position() const { return FPosition; }

    // Refuses the stream, naming the offset.
    [[noreturn]] void Fail(const std::string& What) const;

private:
    [[noreturn]] void FailAt(std::size_t Offset, const std::string& What) const;
    std::string EndOfRecord() const;
    const std::uint8_t* Take(std::size_t Count, const char* What);
    std::uint8_t ReadByte(const char* What);
    std::uint64_t ReadUnsigned(int Bytes, const char* What);
    // A length that fits in what is left of the innermost record.
    std::size_t ReadLength(const char* What);
    // Reads a length, then Body within exactly that many bytes.
    void ReadRecord(const char* What, const std::function<void()>& Body);
    void ReadProperties(TPersistent& Instance, const std::wstring& Path);
    void ReadProperty(TPersistent& Instance, const std::wstring& Path);
    void ReadObject(TPersistent& Instance, const TPropInfo& Info, const std::wstring& Path,
                    std::size_t At);
    TPropValue ReadValue(std::uint8_t Kind);

    std::span<const std::uint8_t> FBytes;
    std::size_t FPosition = 0;
    std::size_t FEnd; // the end of the innermost record
    int FDepth = 0;
};

// Runs Write, then writes all it wrote at the stream's position.
void WriteStream(TStream& Stream, const std::function<void(TWriter&)>& Write);
// Runs Read over the rest of the stream; the position moves past what it took, and stays
// where it was when Read throws.
void ReadStream(TStream& Stream, const std::function<void(TReader&)>& Read);

// A signature and the component.
void SaveComponent(TStream& Stream, const TComponent& Component);
// What SaveComponent wrote, as a new component of class T (or one derived from it) owned by
// nobody, its loading ended.
template <class T>
std::unique_ptr<T> LoadComponent(TStream& Stream) {
    std::unique_ptr<T> Root;
    ReadStream(Stream, [&](TReader& Reader) {
        Reader.ReadSignature();
        Root = Reader.ReadComponent<T>(nullptr);
    });
    Root->EndLoading();
    return Root;
}

} // namespace platform
