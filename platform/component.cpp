#include "platform/component.h"

#include <cmath>
#include <cwctype>

namespace platform {

namespace {

// The lengths are compared first, which also keeps b[i] in range. Case is folded one character at
// a time by the current C locale.
bool SameText(std::wstring_view a, std::wstring_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::towlower(a[i]) != std::towlower(b[i]))
            return false;
    return true;
}

} // namespace

// The parent is only pointed to and must outlive this table; the static tables of the
// ClassProperties functions do.
TPropertyTable::TPropertyTable(const TPropertyTable* parent, std::vector<TPropInfo> own)
    : FParent(parent), FOwn(std::move(own)) {}

// The result points into the table and stays valid as long as the table does, since FOwn is not
// changed after construction.
const TPropInfo* TPropertyTable::Find(std::wstring_view name) const {
    for (const TPropertyTable* t = this; t; t = t->FParent)
        for (const TPropInfo& p : t->FOwn)
            if (SameText(p.Name, name))
                return &p;
    return nullptr;
}

// With Name and Tag in the base and Tag and Width in the derived class, the result is Name, the
// derived Tag, Width.
std::vector<const TPropInfo*> TPropertyTable::All() const {
    std::vector<const TPropInfo*> result =
        FParent ? FParent->All() : std::vector<const TPropInfo*>{};
    for (const TPropInfo& p : FOwn) {
        // A redeclared name replaces the base class's entry in place.
        bool replaced = false;
        for (auto& existing : result)
            if (SameText(existing->Name, p.Name)) {
                existing = &p;
                replaced = true;
            }
        if (!replaced)
            result.push_back(&p);
    }
    return result;
}

// An empty value throws too. Integers above 2^53 may lose digits here, so FromPropValue takes a
// stored integer directly when the target is one.
double detail::NumberOf(const TPropValue& v) {
    if (auto* i = std::get_if<long long>(&v))
        return static_cast<double>(*i);
    if (auto* d = std::get_if<double>(&v))
        return *d;
    if (auto* b = std::get_if<bool>(&v))
        return *b ? 1 : 0;
    throw EConvertError("Invalid property value");
}

long long detail::RoundedInteger(double d) {
    // 2^63 is exact as a double; the comparisons also refuse NaN.
    constexpr double limit = 9223372036854775808.0;
    if (!(d >= -limit && d < limit))
        throw EConvertError("Invalid property value");
    // From 2^52 on every double is an integer already.
    if (std::fabs(d) >= 4503599627370496.0)
        return static_cast<long long>(d);
    // Worked out on the parts, both exact: adding a half rounds once more in double
    // arithmetic, and so does the round() of some runtimes.
    const long long whole = static_cast<long long>(d);
    const double fraction = d - static_cast<double>(whole);
    if (fraction >= 0.5)
        return whole + 1;
    if (fraction <= -0.5)
        return whole - 1;
    return whole;
}

// The source picks the conversion through its virtual AssignTo; if no class overrides that, the
// base version throws.
void TPersistent::Assign(const TPersistent* Source) {
    if (Source) {
        Source->AssignTo(this);
        return;
    }
    throw EConvertError("Cannot assign a nil object");
}

void TPersistent::AssignTo(TPersistent*) const {
    throw EConvertError("Cannot assign objects of these classes to each other");
}

const TPropertyTable& TPersistent::ClassProperties() {
    // Built on first call, so a derived table that takes its address during its own construction
    // finds it ready.
    static const TPropertyTable table(nullptr, {});
    return table;
}

// For "MarginsFill.Left" the first pass finds the dot at 11, looks up "MarginsFill" and moves to
// that object; the second looks up "Left" there and returns. Holder receives the object that has
// the last property, and is written only on success.
const TPropInfo* FindPropInfo(const TPersistent& Root, std::wstring_view Path,
                              const TPersistent** Holder) {
    const TPersistent* obj = &Root;
    for (;;) {
        size_t dot = Path.find(L'.');
        const TPropInfo* info = obj->Properties().Find(Path.substr(0, dot));
        if (!info)
            return nullptr;
        if (dot == std::wstring_view::npos) {
            if (Holder)
                *Holder = obj;
            return info;
        }
        if (info->Kind != TPropKind::Object || !info->Get)
            return nullptr;
        TPropValue inner = info->Get(*obj);
        auto* next = std::get_if<TPersistent*>(&inner);
        // A null object in the middle of a path counts as not found, not as an error.
        if (!next || !*next)
            return nullptr;
        obj = *next;
        Path.remove_prefix(dot + 1);
    }
}

std::optional<TPropValue> GetPropValue(const TPersistent& Root, std::wstring_view Path) {
    const TPersistent* holder = nullptr;
    const TPropInfo* info = FindPropInfo(Root, Path, &holder);
    if (!info || !info->Get)
        return std::nullopt;
    return info->Get(*holder);
}

bool SetPropValue(TPersistent& Root, std::wstring_view Path, const TPropValue& Value) {
    const TPersistent* holder = nullptr;
    const TPropInfo* info = FindPropInfo(Root, Path, &holder);
    if (!info || !info->Set)
        return false;
    // The holder was reached from a non-const root.
    info->Set(const_cast<TPersistent&>(*holder), Value);
    return true;
}

// Source's properties are visited base class first; those that Dest lacks or has with another kind
// are skipped. An exception from a setter or Assign leaves the earlier ones already copied.
void AssignPublished(TPersistent& Dest, const TPersistent& Source) {
    if (&Dest == &Source)
        return;
    for (const TPropInfo* src : Source.Properties().All()) {
        if (!src->Get)
            continue;
        const TPropInfo* dst = Dest.Properties().Find(src->Name);
        if (!dst || dst->Kind != src->Kind)
            continue;
        TPropValue value = src->Get(Source);
        // With objects on both sides the contents are copied, which works for a read-only property
        // as well. If either is null, the setter below gets Source's pointer itself.
        if (src->Kind == TPropKind::Object && dst->Get) {
            TPropValue current = dst->Get(Dest);
            auto* target = std::get_if<TPersistent*>(&current);
            auto* from = std::get_if<TPersistent*>(&value);
            if (target && *target && from && *from) {
                (*target)->Assign(*from);
                continue;
            }
        }
        if (dst->Set)
            dst->Set(Dest, value);
    }
}

// Only notes the owner. The component joins the owner's list in InsertComponent, and until then
// its index stays -1.
TComponent::TComponent(TComponent* AOwner) : FOwner(AOwner) {}

TComponent::~TComponent() {
    Destroying();
    DestroyComponents();
}

TComponent* TComponent::FindComponent(std::wstring_view Name) const {
    // Unnamed components have an empty name and would otherwise match. Only direct components are
    // searched, and the first match wins.
    if (Name.empty())
        return nullptr;
    for (const auto& c : FComponents)
        if (SameText(c->FName, Name))
            return c.get();
    return nullptr;
}

void TComponent::SetLoadingTree(bool on) {
    if (on)
        FComponentState |= csLoading;
    else
        FComponentState &= ~csLoading;
    for (const auto& c : FComponents)
        c->SetLoadingTree(on);
}

void TComponent::BeginLoading() {
    SetLoadingTree(true);
}

void TComponent::EndLoading() {
    // The flag is cleared in the whole tree before the first Loaded runs, so no Loaded still sees
    // its component as loading.
    SetLoadingTree(false);
    LoadedTree();
}

void TComponent::LoadedTree() {
    // Loaded may create components; walk by index.
    for (size_t i = 0; i < FComponents.size(); ++i)
        FComponents[i]->LoadedTree();
    Loaded();
}

TComponent* TComponent::InsertComponent(std::unique_ptr<TComponent> AComponent) {
    TComponent* c = AComponent.get();
    if (!c)
        return nullptr;
    // An owner given to the constructor does not count by itself: with index -1 the component is
    // in no list yet and may be inserted here.
    if (c->FOwner && c->FOwner != this && c->FComponentIndex >= 0)
        throw EConvertError("Component already has an owner");
    c->FOwner = this;
    c->FComponentIndex = static_cast<int>(FComponents.size());
    // A component added while loading is open joins it, together with everything it owns.
    if (IsLoading())
        c->SetLoadingTree(true);
    FComponents.push_back(std::move(AComponent));
    return c;
}

std::unique_ptr<TComponent> TComponent::RemoveComponent(TComponent* AComponent) {
    for (size_t i = 0; i < FComponents.size(); ++i) {
        if (FComponents[i].get() != AComponent)
            continue;
        // Moved out before the erase, which would otherwise destroy it. Removing index 1 of four
        // then turns indexes 2 and 3 into 1 and 2.
        std::unique_ptr<TComponent> taken = std::move(FComponents[i]);
        FComponents.erase(FComponents.begin() + static_cast<std::ptrdiff_t>(i));
        for (size_t j = i; j < FComponents.size(); ++j)
            FComponents[j]->FComponentIndex = static_cast<int>(j);
        taken->FOwner = nullptr;
        taken->FComponentIndex = -1;
        return taken;
    }
    return nullptr;
}

void TComponent::FreeComponent(TComponent* AComponent) {
    // The component is out of the list before its destructor runs. One that is not owned here
    // gives null, and nothing happens.
    std::unique_ptr<TComponent> taken = RemoveComponent(AComponent);
    taken.reset();
}

// May run more than once, as when a subclass destructor calls it before the one here does.
void TComponent::Destroying() {
    FComponentState |= csDestroying;
    FLife.Expire();
}

void TComponent::DestroyComponents() {
    // Newest first; each leaves the list before its destructor runs.
    while (!FComponents.empty()) {
        // Ends the liveness before any destructor of the component starts, so watchers already see
        // it as dead while its subclass parts go.
        FComponents.back()->Destroying();
        std::unique_ptr<TComponent> last = std::move(FComponents.back());
        FComponents.pop_back();
        last.reset();
    }
}

const TPropertyTable& TComponent::ClassProperties() {
    // Both entries have setters, so AssignPublished copies the name and tag along with the rest.
    static const TPropertyTable table(
        &TPersistent::ClassProperties(),
        {Property(L"Name", &TComponent::GetName, &TComponent::SetName),
         Property(L"Tag", &TComponent::GetTag, &TComponent::SetTag)});
    return table;
}

} // namespace platform
