/*
 * Tests component ownership, the loading bracket, access to published properties by name, and
 * tokens that tell whether an object still lives. Small local classes publish one kind of property
 * each or a mix of them, through tables chained to the table of their base class. SetPropValue and
 * GetPropValue find a property by a dotted path in those tables, and AssignPublished copies the
 * writable ones from one object to another. The ownership tests instead read a shared log that
 * components write to when loaded or destroyed, so the order of its entries is the result.
 */
#include "platform/component.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

using namespace platform;

namespace {

// Points to a vector local to the running test. It must stay set until the components of that test
// are gone, and be null again before the vector dies, as destructors write through it.
std::vector<std::wstring>* Log = nullptr;

// A component that logs its own name, which makes the order of Loaded calls and destructors
// visible.
class TLogged : public TComponent {
public:
    explicit TLogged(TComponent* AOwner, std::wstring AName) : TComponent(AOwner) {
        SetName(AName);
    }
    ~TLogged() override {
        // The name is still readable here, since the TComponent part is destroyed after this body.
        if (Log)
            Log->push_back(L"~" + GetName());
    }
    bool WasLoading = false;

protected:
    void Loaded() override {
        if (Log)
            Log->push_back(L"loaded " + GetName());
    }
};

// A plain object meant to be held as a property value. Assigned counts successful copies, so a
// test can tell a copy of contents from an exchanged pointer.
class TSides : public TPersistent {
public:
    int GetLeft() const { return FLeft; }
    void SetLeft(int V) { FLeft = V; }
    double GetScale() const { return FScale; }
    void SetScale(double V) { FScale = V; }
    void Assign(const TPersistent* Source) override {
        if (auto* s = dynamic_cast<const TSides*>(Source)) {
            FLeft = s->FLeft;
            FScale = s->FScale;
            ++Assigned;
            return;
        }
        // A source of another class, or a null one, ends up in the base method, which raises
        // EConvertError for a class it cannot convert.
        TPersistent::Assign(Source);
    }
    int Assigned = 0;
    static const TPropertyTable& ClassProperties() {
        // The table is built once, on first use, and linked to the parent's table so that
        // inherited names are found as well.
        static const TPropertyTable t(&TPersistent::ClassProperties(),
                                      {Property(L"Left", &TSides::GetLeft, &TSides::SetLeft),
                                       Property(L"Scale", &TSides::GetScale, &TSides::SetScale)});
        return t;
    }
    // Lookups start from this virtual call. A class that publishes something must override it, or
    // callers see just the table of its base.
    const TPropertyTable& Properties() const override { return ClassProperties(); }

private:
    int FLeft = 0;
    double FScale = 1;
};

class TWidget : public TComponent {
public:
    using TComponent::TComponent;
    TSides* GetMarginsFill() const { return FMargins.get(); }
    // Copies the contents and keeps the object the widget owns, so V still belongs to the caller
    // and pointers from GetMarginsFill stay valid.
    void SetMarginsFill(TSides* V) { FMargins->Assign(V); }
    const std::wstring& GetText() const { return FText; }
    void SetText(const std::wstring& V) { FText = V; }
    bool GetFlag() const { return FFlag; }
    void SetFlag(bool V) { FFlag = V; }
    // Published below without a setter, which makes Area read-only.
    int GetArea() const { return 42; }
    static const TPropertyTable& ClassProperties() {
        static const TPropertyTable t(
            &TComponent::ClassProperties(),
            {Property(L"MarginsFill", &TWidget::GetMarginsFill, &TWidget::SetMarginsFill),
             Property(L"Text", &TWidget::GetText, &TWidget::SetText),
             Property(L"Flag", &TWidget::GetFlag, &TWidget::SetFlag),
             Property(L"Area", &TWidget::GetArea)});
        return t;
    }
    const TPropertyTable& Properties() const override { return ClassProperties(); }

private:
    std::unique_ptr<TSides> FMargins = std::make_unique<TSides>();
    std::wstring FText;
    bool FFlag = false;
};

// Rectangle and point properties, one of them read-only.
class TFrame : public TPersistent {
public:
    TRect GetBounds() const { return FBounds; }
    void SetBounds(const TRect& V) { FBounds = V; }
    // Computed from FBounds on each call, so {1, 2, 30, 40} gives {2, 3, 29, 39}.
    TRect GetClient() const { return FBounds.Inflated(-1); }
    TPoint GetOrigin() const { return FOrigin; }
    void SetOrigin(TPoint V) { FOrigin = V; }
    static const TPropertyTable& ClassProperties() {
        static const TPropertyTable t(
            &TPersistent::ClassProperties(),
            {Property(L"Bounds", &TFrame::GetBounds, &TFrame::SetBounds),
             Property(L"Client", &TFrame::GetClient),
             Property(L"Origin", &TFrame::GetOrigin, &TFrame::SetOrigin)});
        return t;
    }
    const TPropertyTable& Properties() const override { return ClassProperties(); }

private:
    TRect FBounds;
    TPoint FOrigin;
};

// A set property whose enumeration reaches the top bit of the mask.
enum class TEdge { Near, Far, Last = 63 };
using TEdges = tesk::TSet<TEdge>;

// Publishes its set as an integer mask in which each element is the bit of its own value; Last
// therefore occupies bit 63, the sign bit of a signed 64-bit number.
class TFence : public TPersistent {
public:
    TEdges GetEdges() const { return FEdges; }
    void SetEdges(TEdges V) { FEdges = V; }
    static const TPropertyTable& ClassProperties() {
        static const TPropertyTable t(&TPersistent::ClassProperties(),
                                      {Property(L"Edges", &TFence::GetEdges, &TFence::SetEdges)});
        return t;
    }
    const TPropertyTable& Properties() const override { return ClassProperties(); }

private:
    TEdges FEdges;
};

} // namespace

TEST(Component, OwnerFreesInReverseOrderOfCreationAndRenumbersOnEarlyFree) {
    std::vector<std::wstring> log;
    Log = &log;
    {
        TLogged root(nullptr, L"root");
        auto* a = Create<TLogged>(&root, L"a");
        auto* b = Create<TLogged>(&root, L"b");
        auto* c = Create<TLogged>(&root, L"c");
        Create<TLogged>(b, L"b1");
        EXPECT_EQ(a->GetComponentIndex(), 0);
        EXPECT_EQ(c->GetComponentIndex(), 2);
        EXPECT_EQ(root.FindComponent(L"B"), b);
        // Taken before the component is freed, because afterwards there is no object left to ask.
        TLiveness life = a->Liveness();
        root.FreeComponent(a);
        EXPECT_FALSE(life.Alive());
        EXPECT_EQ(b->GetComponentIndex(), 0);
        EXPECT_EQ(c->GetComponentIndex(), 1);
        EXPECT_EQ(root.ComponentCount(), 2);
        // Drops the "~a" entry, leaving the log to the destructors that run at the closing brace.
        log.clear();
    }
    Log = nullptr;
    // The root's own destructor body runs first, then the owned ones go newest first.
    EXPECT_EQ(log, (std::vector<std::wstring>{L"~root", L"~c", L"~b", L"~b1"}));
}

TEST(Component, LoadingBracketCoversLateChildrenAndCallsLoadedOwnerLast) {
    std::vector<std::wstring> log;
    Log = &log;
    {
        TLogged root(nullptr, L"root");
        Create<TLogged>(&root, L"early");
        TLogged* late = nullptr;
        {
            // The bracket opens here and closes when the scope ends. It covers "early", which
            // already existed, and also components created while it is open.
            TLoadingScope loading(root);
            late = Create<TLogged>(&root, L"late");
            EXPECT_TRUE(root.IsLoading());
            EXPECT_TRUE(late->IsLoading());
            EXPECT_TRUE(root.Components(0)->IsLoading());
        }
        EXPECT_FALSE(late->IsLoading());
        EXPECT_EQ(log,
                  (std::vector<std::wstring>{L"loaded early", L"loaded late", L"loaded root"}));
        log.clear();
    }
    Log = nullptr;
}

TEST(Component, ClosingTheBracketLoadsTheWholeOwnershipTreeOwnedBeforeTheirOwner) {
    std::vector<std::wstring> log;
    Log = &log;
    {
        TLogged root(nullptr, L"root");
        {
            TLoadingScope loading(root);
            auto* a = Create<TLogged>(&root, L"a");
            auto* a1 = Create<TLogged>(a, L"a1");
            Create<TLogged>(a1, L"a1x");
            Create<TLogged>(a, L"a2");
            Create<TLogged>(&root, L"b");
            EXPECT_TRUE(a1->Components(0)->IsLoading());
        }
        // Each owner follows all that it owns, and siblings keep their creation order: a1x comes
        // before a1, then a2, and only then a.
        EXPECT_EQ(log, (std::vector<std::wstring>{L"loaded a1x", L"loaded a1", L"loaded a2",
                                                  L"loaded a", L"loaded b", L"loaded root"}));
        log.clear();
    }
    Log = nullptr;
}

TEST(PropertyPaths, ReadAndWriteThroughObjectValuedProperties) {
    TWidget w(nullptr);
    EXPECT_TRUE(SetPropValue(w, L"MarginsFill.Left", 12LL));
    EXPECT_EQ(w.GetMarginsFill()->GetLeft(), 12);
    // Numbers convert between kinds; names are case-insensitive.
    EXPECT_TRUE(SetPropValue(w, L"marginsfill.left", 7.6));
    EXPECT_EQ(w.GetMarginsFill()->GetLeft(), 8);
    EXPECT_TRUE(SetPropValue(w, L"MarginsFill.Scale", 3LL));
    EXPECT_DOUBLE_EQ(w.GetMarginsFill()->GetScale(), 3.0);
    EXPECT_EQ(std::get<long long>(*GetPropValue(w, L"MarginsFill.Left")), 8);
    // Tag is declared by TComponent and is reached through the chained table.
    EXPECT_TRUE(SetPropValue(w, L"Tag", 5LL));
    EXPECT_EQ(w.GetTag(), 5);

    // A path that leads nowhere gives an empty result, and a write to a read-only property returns
    // false. Exceptions are kept for values that the property's kind cannot take.
    EXPECT_FALSE(GetPropValue(w, L"MarginsFill.Nothing").has_value());
    EXPECT_FALSE(GetPropValue(w, L"Text.Left").has_value()); // not an object
    EXPECT_FALSE(SetPropValue(w, L"Area", 1LL));             // read-only
    EXPECT_THROW(SetPropValue(w, L"Text", 1LL), EConvertError);
    EXPECT_THROW(SetPropValue(w, L"MarginsFill.Left", std::wstring(L"x")), EConvertError);
}

TEST(PropertyPaths, AssignPublishedCopiesValuesAndAssignsObjectsInPlace) {
    TWidget a(nullptr), b(nullptr);
    a.SetText(L"hello");
    a.SetFlag(true);
    a.SetName(L"first");
    a.GetMarginsFill()->SetLeft(9);
    // Remembered before the copy, to prove below that b still holds the same object.
    TSides* own = b.GetMarginsFill();
    AssignPublished(b, a);
    EXPECT_EQ(b.GetText(), L"hello");
    EXPECT_TRUE(b.GetFlag());
    EXPECT_EQ(b.GetName(), L"first");
    EXPECT_EQ(b.GetMarginsFill(), own); // contents copied, never the pointer
    EXPECT_EQ(own->GetLeft(), 9);
    // One copy through TSides::Assign, so the object property went through its setter exactly
    // once.
    EXPECT_EQ(own->Assigned, 1);
    // A pair of classes that do not know each other refuses.
    TSides s;
    // TSides does not recognise a widget as a source and passes it to the base method, which
    // throws.
    EXPECT_THROW(s.Assign(&a), EConvertError);
}

TEST(PropertyPaths, RectanglesAndPointsTravelByNameAndAssignSkipsReadOnlyOnes) {
    TFrame a, b;
    EXPECT_EQ(a.Properties().Find(L"bounds")->Kind, TPropKind::Rect);
    EXPECT_EQ(a.Properties().Find(L"Origin")->Kind, TPropKind::Point);
    EXPECT_TRUE(SetPropValue(a, L"Bounds", TRect{1, 2, 30, 40}));
    EXPECT_TRUE(SetPropValue(a, L"Origin", TPoint{-3, 7}));
    EXPECT_EQ(std::get<TRect>(*GetPropValue(a, L"Bounds")), (TRect{1, 2, 30, 40}));
    EXPECT_EQ(std::get<TRect>(*GetPropValue(a, L"Client")), (TRect{2, 3, 29, 39}));
    EXPECT_EQ(std::get<TPoint>(*GetPropValue(a, L"Origin")), (TPoint{-3, 7}));
    EXPECT_FALSE(SetPropValue(a, L"Client", TRect{}));         // read-only
    EXPECT_FALSE(GetPropValue(a, L"Bounds.Left").has_value()); // a value, not an object

    AssignPublished(b, a); // would throw if it tried to write the read-only Client
    EXPECT_EQ(b.GetBounds(), a.GetBounds());
    EXPECT_EQ(b.GetOrigin(), a.GetOrigin());
}

TEST(PropertyPaths, RectanglesAndPointsConvertToNothingElse) {
    TFrame f;
    TWidget w(nullptr);
    struct Case {
        TPersistent* Target;
        const wchar_t* Path;
        TPropValue Value;
    };
    // Neither numbers, text nor a null object turn into a rectangle or point, and the reverse
    // fails too. Even text that looks like four coordinates is not parsed.
    const Case cases[] = {
        {&f, L"Bounds", 5LL},
        {&f, L"Bounds", 1.5},
        {&f, L"Bounds", true},
        {&f, L"Bounds", std::wstring(L"0,0,1,1")},
        {&f, L"Bounds", TPoint{1, 2}},
        {&f, L"Bounds", static_cast<TPersistent*>(nullptr)},
        {&f, L"Origin", TRect{0, 0, 1, 1}},
        {&f, L"Origin", 3LL},
        {&w, L"Tag", TRect{0, 0, 1, 1}},
        {&w, L"Tag", TPoint{1, 1}},
        {&w, L"Flag", TPoint{1, 1}},
        {&w, L"Text", TRect{}},
        {&w, L"MarginsFill.Scale", TPoint{}},
        {&w, L"MarginsFill", TRect{}},
    };
    for (const Case& c : cases)
        EXPECT_THROW(SetPropValue(*c.Target, c.Path, c.Value), EConvertError)
            << c.Path << " from kind " << c.Value.index();
    // The failed writes left the targets at their defaults, so the conversion is refused before a
    // setter is called.
    EXPECT_EQ(f.GetBounds(), TRect{});
    EXPECT_EQ(f.GetOrigin(), TPoint{});
    EXPECT_EQ(w.GetTag(), 0);
}

TEST(LifeToken, RenewEndsTheOldGeneration) {
    TLifeToken token;
    TLiveness first = token.Watch();
    EXPECT_TRUE(first.Alive());
    // Ends the watches handed out so far and starts a new generation; Expire below ends the
    // current one without a successor being watched.
    token.Renew();
    TLiveness second = token.Watch();
    EXPECT_FALSE(first.Alive());
    EXPECT_TRUE(second.Alive());
    token.Expire();
    EXPECT_FALSE(second.Alive());
    // A default-made watch belongs to no token and counts as not alive.
    EXPECT_FALSE(TLiveness().Alive());
}

TEST(PropertyPaths, SetsTravelAsTheirBitMask) {
    TFence a, b;
    EXPECT_EQ(a.Properties().Find(L"Edges")->Kind, TPropKind::Integer);
    const TEdges all{TEdge::Near, TEdge::Far, TEdge::Last};
    a.SetEdges(all);
    const TPropValue read = *GetPropValue(a, L"Edges");
    // With bit 63 set the stored number is negative, so it is cast back to unsigned before the
    // comparison.
    EXPECT_EQ(static_cast<std::uint64_t>(std::get<long long>(read)), all.Bits());
    EXPECT_TRUE(SetPropValue(b, L"Edges", read)); // the top bit survives the round trip
    EXPECT_EQ(b.GetEdges(), all);

    // The whole number 2 is bit 1 of the mask, which is Far.
    EXPECT_TRUE(SetPropValue(b, L"Edges", 2.0));
    EXPECT_EQ(b.GetEdges(), TEdges{TEdge::Far});
    // Text, a value that is not a number, and a rectangle have no meaning as a mask. The check
    // after the loop shows that Far was kept.
    for (const TPropValue& bad :
         {TPropValue(std::wstring(L"Far")), TPropValue(std::nan("")), TPropValue(TRect{})})
        EXPECT_THROW(SetPropValue(b, L"Edges", bad), EConvertError) << bad.index();
    EXPECT_EQ(b.GetEdges(), TEdges{TEdge::Far});

    // Emptied first, so that the full set seen afterwards can come only from AssignPublished.
    b.SetEdges({});
    AssignPublished(b, a);
    EXPECT_EQ(b.GetEdges(), all);
}
