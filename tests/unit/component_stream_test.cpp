/*
 * Saves trees of components to memory, loads them again, and checks that damaged bytes are refused
 * with EReadError. TNode has one property of each kind and streams its children itself: WriteData
 * and ReadData must agree on the layout of the piece named "Child". SampleTree registers the
 * classes and builds the reference tree, Save and Load convert between trees and bytes, and
 * Describe turns a tree into text for comparison. NodeAround, Signed and Chain build records byte
 * by byte for depths the writer would not produce. Loading looks classes up by name, so
 * registration must come first.
 */
#include "platform/component_stream.h"
#include "tests/unit/stream_test_bytes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

using namespace platform;
using namespace stream_test;

namespace {

class TPart : public TPersistent {
public:
    int GetLeft() const { return FLeft; }
    void SetLeft(int V) { FLeft = V; }
    static const TPropertyTable& ClassProperties() {
        // The table starts from the parent's table, so inherited properties stay reachable. As a
        // static local it is built once, on first use.
        static const TPropertyTable t(&TPersistent::ClassProperties(),
                                      {Property(L"Left", &TPart::GetLeft, &TPart::SetLeft)});
        return t;
    }
    const TPropertyTable& Properties() const override { return ClassProperties(); }

private:
    int FLeft = 0;
};

// A component of every property kind, with its children streamed as a piece of data.
class TNode : public TComponent, public IStreamedData {
public:
    explicit TNode(TComponent* AOwner) : TComponent(AOwner) {}

    const std::wstring& GetCaption() const { return FCaption; }
    void SetCaption(const std::wstring& V) { FCaption = V; }
    long long GetCount() const { return FCount; }
    void SetCount(long long V) { FCount = V; }
    double GetRatio() const { return FRatio; }
    void SetRatio(double V) { FRatio = V; }
    bool GetFlag() const { return FFlag; }
    void SetFlag(bool V) { FFlag = V; }
    TRect GetBox() const { return FBox; }
    void SetBox(TRect V) { FBox = V; }
    TPoint GetSpot() const { return FSpot; }
    void SetSpot(TPoint V) { FSpot = V; }
    TPart* GetPart() const { return FPart.get(); }
    TNode* GetBuddy() const { return FBuddy; }
    void SetBuddy(TNode* V) { FBuddy = V; }
    int GetTotal() const { return static_cast<int>(Children.size()); }

    static const TPropertyTable& ClassProperties() {
        using C = TNode;
        // Part and Total are given without a setter. Part is an object and is streamed by its own
        // properties, while Total is a plain read-only number; the writer leaves it out, since a
        // reader refuses a value for it.
        static const TPropertyTable t(
            &TComponent::ClassProperties(),
            {Property(L"Caption", &C::GetCaption, &C::SetCaption),
             Property(L"Count", &C::GetCount, &C::SetCount),
             Property(L"Ratio", &C::GetRatio, &C::SetRatio),
             Property(L"Flag", &C::GetFlag, &C::SetFlag), Property(L"Box", &C::GetBox, &C::SetBox),
             Property(L"Spot", &C::GetSpot, &C::SetSpot), Property(L"Part", &C::GetPart),
             Property(L"Buddy", &C::GetBuddy, &C::SetBuddy), Property(L"Total", &C::GetTotal)});
        return t;
    }
    const TPropertyTable& Properties() const override { return ClassProperties(); }

    void WriteData(TWriter& Writer) const override {
        // The count comes first because the reader has no other way to know how many children
        // follow. Each child carries its own signature before its record.
        Writer.WriteDefined(L"Child", [this](TWriter& W) {
            W.WriteCount(static_cast<std::uint32_t>(Children.size()));
            for (const TNode* Child : Children) {
                W.WriteSignature();
                W.WriteComponent(*Child);
            }
        });
    }
    bool ReadData(std::wstring_view Name, TReader& Reader) override {
        // Returning false tells the reader that the name is not known here, which it reports as
        // unknown data. It must happen before anything is read from the piece.
        if (Name != L"Child")
            return false;
        const std::uint32_t Count = Reader.ReadCount();
        // Nothing is reserved from Count, so a damaged, huge count costs no memory: the loop ends
        // with an exception as soon as the data runs out.
        for (std::uint32_t i = 0; i < Count; ++i) {
            Reader.ReadSignature();
            auto Child = Reader.ReadComponent<TNode>(this);
            // The pointer has to be stored before the next line, because moving Child into
            // InsertComponent leaves it null.
            Children.push_back(Child.get());
            InsertComponent(std::move(Child));
        }
        return true;
    }

    TNode* Add(const std::wstring& Caption) {
        auto* Child = Create<TNode>(this);
        Child->SetCaption(Caption);
        Children.push_back(Child);
        return Child;
    }

    // Plain pointers in streaming order. The nodes belong to the component that owns them, so this
    // list must never delete one.
    std::vector<TNode*> Children;
    int LoadedCalls = 0;

protected:
    void Loaded() override { ++LoadedCalls; }

private:
    std::wstring FCaption;
    long long FCount = 0;
    double FRatio = 0;
    bool FFlag = false;
    TRect FBox;
    TPoint FSpot;
    std::unique_ptr<TPart> FPart = std::make_unique<TPart>();
    TNode* FBuddy = nullptr;
};

class TOther : public TComponent {
public:
    using TComponent::TComponent;
};

// Not registered by any test, so its class name cannot be found by a reader. Being a TNode, it
// still fits into Children.
class TUnregistered : public TNode {
public:
    using TNode::TNode;
};

// Everything the tree holds, as text, read through the getters.
std::wstring Describe(const TNode& N) {
    // std::to_wstring prints six decimals, so a difference in Ratio beyond those would not show.
    // The buddy is left out because loading does not restore it.
    std::wstring S = N.GetName() + L"|" + std::to_wstring(N.GetTag()) + L"|" + N.GetCaption() +
                     L"|" + std::to_wstring(N.GetCount()) + L"|" + std::to_wstring(N.GetRatio()) +
                     L"|" + (N.GetFlag() ? L"T" : L"F");
    const TRect B = N.GetBox();
    for (int v :
         {B.Left, B.Top, B.Right, B.Bottom, N.GetSpot().X, N.GetSpot().Y, N.GetPart()->GetLeft()})
        S += L"|" + std::to_wstring(v);
    S += L"[";
    for (const TNode* C : N.Children)
        S += Describe(*C) + L";";
    return S + L"]";
}

std::unique_ptr<TNode> SampleTree() {
    // Several tests call this function in one process, so registering the same class under the
    // same name again has to be accepted. TOther is registered under a name as long as "TNode",
    // which lets a test swap the two names without moving a byte.
    RegisterComponentClass<TNode>(L"TNode");
    RegisterComponentClass<TOther>(L"TElse");
    auto Root = std::make_unique<TNode>(nullptr);
    Root->SetName(L"Root");
    Root->SetTag(-7);
    Root->SetCaption(L"Grüße \u20ac \U0001F600");
    // The smallest long long. It is written as a subtraction because 9223372036854775808 does not
    // fit the type before the minus sign is applied; the box below does the same for int.
    Root->SetCount(-9223372036854775807LL - 1);
    Root->SetRatio(-0.1);
    Root->SetFlag(true);
    Root->SetBox({-1, 2, 2147483647, -2147483647 - 1});
    Root->SetSpot({5, -6});
    Root->GetPart()->SetLeft(42);
    TNode* A = Root->Add(L"A");
    A->SetCount(1);
    A->Add(L"A1")->SetFlag(true);
    A->Add(L"");
    Root->Add(L"B")->GetPart()->SetLeft(-3);
    return Root;
}

TBytes Save(const TComponent& C) {
    TMemoryStream S;
    SaveComponent(S, C);
    return S.Bytes();
}

std::unique_ptr<TNode> Load(const TBytes& Bytes) {
    TMemoryStream S(Bytes);
    return LoadComponent<TNode>(S);
}

// Four letters, then the version with its low byte first; changing the byte at index 4 makes it
// another version.
const TBytes SignatureBytes{'P', 'C', 'M', 'P', 1, 0};

void Append(TBytes& To, const TBytes& From) {
    for (std::uint8_t B : From)
        To.push_back(B);
}

// A component record of class TNode (no properties but its children) round Children, each
// signed, as the writer lays it out: the length, the class name, the property count, then the
// piece "Child": its name, kind 8, its length, the count and the children.
TBytes NodeAround(const std::vector<TBytes>& Children) {
    TBytes Piece(4, 0);
    Put32(Piece, 0, static_cast<std::uint32_t>(Children.size()));
    for (const TBytes& C : Children) {
        Append(Piece, SignatureBytes);
        Append(Piece, C);
    }
    TBytes Body{5, 0, 0, 0,   'T', 'N', 'o', 'd', 'e', 1, 0, 0, 0, 5,
                0, 0, 0, 'C', 'h', 'i', 'l', 'd', 8,   0, 0, 0, 0};
    // The last four bytes of Body are the piece's length, still 0 until now. They must be filled
    // in before the piece is appended, while they are still the end of Body. With no children the
    // piece is 4 bytes, Body grows from 27 to 31, and the record is 35 bytes with its own length.
    Put32(Body, Body.size() - 4, static_cast<std::uint32_t>(Piece.size()));
    Append(Body, Piece);
    TBytes Record(4, 0);
    Put32(Record, 0, static_cast<std::uint32_t>(Body.size()));
    Append(Record, Body);
    return Record;
}

TBytes Signed(const TBytes& Record) {
    TBytes S = SignatureBytes;
    Append(S, Record);
    return S;
}

// Builds from the innermost node outward, because each outer length includes the finished inner
// record. Depth counts nodes: 1 gives a single node without children.
TBytes Chain(int Depth) {
    TBytes Record = NodeAround({});
    for (int i = 1; i < Depth; ++i)
        Record = NodeAround({Record});
    return Signed(Record);
}

} // namespace

TEST(ComponentStream, ATreeOfEveryKindComesBackWholeAndLoaded) {
    auto Root = SampleTree();
    TNode Elsewhere(nullptr);
    // The buddy is set to show that a reference to a component outside the tree neither stops the
    // saving nor comes back as a pointer.
    Root->SetBuddy(&Elsewhere);

    TMemoryStream S;
    SaveComponent(S, *Root);
    const std::size_t OneComponent = S.Bytes().size();
    // Makes the second copy differ from the first, so reading the same one twice would be noticed.
    // The caption is set back to "A" before the first copy is compared.
    Root->Children[0]->SetCaption(L"second");
    SaveComponent(S, *Root);

    S.SetPosition(0);
    auto First = LoadComponent<TNode>(S);
    EXPECT_EQ(S.GetPosition(), OneComponent); // the next component is left for the next read
    auto Second = LoadComponent<TNode>(S);
    EXPECT_EQ(S.GetPosition(), S.GetSize());

    EXPECT_EQ(Describe(*Second), Describe(*Root));
    Root->Children[0]->SetCaption(L"A");
    EXPECT_EQ(Describe(*First), Describe(*Root));
    EXPECT_TRUE(std::signbit(First->GetRatio()));
    // A reference to another component is not a part of this one.
    EXPECT_EQ(First->GetBuddy(), nullptr);
    // The children are owned by the node that read them, and the loading has ended everywhere.
    ASSERT_EQ(First->ComponentCount(), 2);
    EXPECT_EQ(First->Components(0), First->Children[0]);
    EXPECT_EQ(First->Children[0]->Children[1]->GetOwner(), First->Children[0]);
    EXPECT_FALSE(First->Children[0]->Children[0]->IsLoading());
    // Loaded must run once for each node, the root and the inner ones alike, not once for each
    // level above it.
    EXPECT_EQ(First->LoadedCalls, 1);
    EXPECT_EQ(First->Children[0]->Children[0]->LoadedCalls, 1);
}

TEST(ComponentStream, WritingRefusesWhatCannotBeReadAndLeavesTheStreamAlone) {
    auto Root = SampleTree();
    // The bad child comes after valid content. The stream must still hold just its three bytes, so
    // a failed save leaves no half-written component behind.
    Root->Children.push_back(Create<TUnregistered>(Root.get()));
    TMemoryStream S(TBytes{1, 2, 3});
    S.SetPosition(3);
    EXPECT_THROW(SaveComponent(S, *Root), EWriteError);
    EXPECT_EQ(S.Bytes(), (TBytes{1, 2, 3}));

    // As deep as a reader takes is written; one more is not. The innermost node's part is
    // the deepest level.
    TNode Deep(nullptr);
    TNode* Last = &Deep;
    // With a limit of 32 the loop adds 30 nodes, making 31 with the root; the innermost node's
    // part is level 32. One more node puts its part on level 33.
    for (int i = 2; i < MaxStreamDepth; ++i)
        Last = Last->Add(L"");
    EXPECT_NO_THROW(Load(Save(Deep)));
    Last->Add(L"");
    EXPECT_THROW(Save(Deep), EWriteError);
}

// Each case changes one thing and names the part of the message expected. Offsets follow the
// layout of a property, name, kind byte, value: the kind of "Caption" is 7 bytes after its start,
// the value of "Flag" 5 bytes after. The four bytes before a name are its length. Replacement
// names have the same number of letters, so no length has to change with them.
TEST(ComponentStream, ADamagedStreamIsRefusedWithWhatAndWhere) {
    const TBytes Good = Save(*SampleTree());
    const std::size_t Caption = Find(Good, "Caption");
    const std::size_t Count = Find(Good, "Count");
    const std::size_t Flag = Find(Good, "Flag");
    const std::size_t Part = Find(Good, "Part");
    const std::size_t Child = Find(Good, "Child"); // the root's piece: it ends the stream
    // The first match is the root's class name; starting one byte after it finds the first
    // child's.
    const std::size_t InnerClass = Find(Good, "TNode", Find(Good, "TNode") + 1);
    // Bytes 6 to 9, right after the signature, are the root record's length, which is why several
    // cases work on offset 6.
    const auto Grow = [](TBytes& B, std::size_t LengthAt) {
        Put32(B, LengthAt, Get32(B, LengthAt) + 1);
    };
    const TDamage Cases[] = {
        {"wrong magic", [](TBytes& B) { B[1] = 'X'; }, "no component stream signature (at byte 0)"},
        {"newer version", [](TBytes& B) { B[4] = 2; },
         "format version 2, this program reads version 1"},
        {"only a signature", [](TBytes& B) { B.resize(6); },
         "a length runs past the end of the stream"},
        {"record longer than the stream", [&](TBytes& B) { Grow(B, 6); },
         "of a component runs past the end of the stream (at byte 6)"},
        {"record shorter than its content", [](TBytes& B) { Put32(B, 6, Get32(B, 6) - 1); },
         "of data runs past the end of its record"},
        {"object shorter than its content",
         [=](TBytes& B) { Put32(B, Part + 5, Get32(B, Part + 5) - 1); },
         "an integer runs past the end of its record"},
        {"text length past the end", [=](TBytes& B) { Put32(B, Caption - 4, 0xFFFFFFF0u); },
         "the length 4294967280 of a text runs past the end"},
        {"unknown kind", [=](TBytes& B) { B[Caption + 7] = 9; },
         "unknown property kind 9 of 'TNode.Caption'"},
        {"kind zero", [=](TBytes& B) { B[Caption + 7] = 0; }, "unknown property kind 0"},
        {"other kind", [=](TBytes& B) { B[Flag + 4] = 1; },
         "property 'TNode.Flag' is a Boolean, the stream holds an integer"},
        {"Boolean of 2", [=](TBytes& B) { B[Flag + 5] = 2; }, "a Boolean that is 2"},
        {"unknown property", [=](TBytes& B) { B[Caption] = 'K'; },
         "unknown property 'TNode.Kaption'"},
        {"read-only property", [=](TBytes& B) { std::memcpy(&B[Count], "Total", 5); },
         "property 'TNode.Total' is read-only"},
        {"unknown data", [=](TBytes& B) { B[Child] = 'W'; }, "unknown data 'TNode.Whild'"},
        {"unknown class", [=](TBytes& B) { B[InnerClass + 1] = 'M'; }, "unknown class 'TMode'"},
        {"class out of place", [=](TBytes& B) { std::memcpy(&B[InnerClass], "TElse", 5); },
         "a component of class 'TElse' where it has no place"},
        {"bytes left in a record",
         [&](TBytes& B) {
             // The extra byte has to be counted in the root record and in its last piece alike.
             // Then both lengths are valid and only the content of the piece ends too early.
             B.push_back(0);
             Grow(B, 6);
             Grow(B, Child + 6);
         },
         "1 bytes of data left unread"},
        {"nested too deep", [](TBytes& B) { B = Chain(MaxStreamDepth + 1); },
         "nested more than 32 deep"},
    };
    for (const TDamage& C : Cases)
        ExpectRefused(Good, C, [](TStream& S) { LoadComponent<TNode>(S); });
    // The same limit from the other side. These nodes have no part, so 32 nodes are 32 levels, one
    // node more than the writer test can use.
    EXPECT_NO_THROW(Load(Chain(MaxStreamDepth)));
}

// Every cut and every changed byte is either read or refused, never read past (the sanitizers
// watch) and never taken as a length to allocate.
TEST(ComponentStream, EveryTruncationIsRefusedAndNoFlippedByteReadsAstray) {
    const TBytes Good = Save(*SampleTree());
    for (std::size_t Length = 0; Length < Good.size(); ++Length) {
        TMemoryStream S(TBytes(Good.begin(), Good.begin() + static_cast<std::ptrdiff_t>(Length)));
        // A cut stream is never accepted as a shorter tree, not even when just the last byte is
        // missing.
        EXPECT_THROW(LoadComponent<TNode>(S), EReadError) << "cut at " << Length;
    }
    for (std::size_t At = 0; At < Good.size(); ++At)
        for (std::uint8_t Mask : {0x01, 0x80, 0xFF}) {
            TBytes Bad = Good;
            Bad[At] ^= Mask;
            try {
                // A changed letter in a caption still loads, so success is allowed. Only
                // EReadError is caught: an exception of another type escapes and fails the test.
                Load(Bad);
            } catch (const EReadError&) {
            }
        }
}
