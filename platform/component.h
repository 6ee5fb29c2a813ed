#pragma once
// Persistent objects with name-based published properties, and components: owned objects
// that their owner frees in reverse order of creation.

#include "platform/types.h"
#include "syslib/convert_error.h"
#include "syslib/set.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace platform {

class TPersistent;

using TNotifyEvent = std::function<void(TPersistent* Sender)>;

using EConvertError = tesk::EConvertError;

// A published property's value as read or written by name. Enumerations and sets travel as
// integers (their underlying value, a set as its bit mask).
using TPropValue = std::variant<std::monostate, long long, double, bool, std::wstring, TPersistent*,
                                TRect, TPoint>;

enum class TPropKind { Integer, Float, Boolean, String, Object, Rect, Point };

struct TPropInfo {
    std::wstring Name;
    TPropKind Kind = TPropKind::Integer;
    std::function<TPropValue(const TPersistent&)> Get;
    std::function<void(TPersistent&, const TPropValue&)> Set; // empty: read-only
};

// The published properties a class adds to those of its base class.
class TPropertyTable {
public:
    TPropertyTable(const TPropertyTable* parent, std::vector<TPropInfo> own);
    const TPropInfo* Find(std::wstring_view name) const; // case-insensitive, own first
    std::vector<const TPropInfo*> All() const;           // base class first

private:
    const TPropertyTable* FParent;
    std::vector<TPropInfo> FOwn;
};

namespace detail {

template <class V>
constexpr bool IsSet = false;
template <class E>
constexpr bool IsSet<tesk::TSet<E>> = true;

template <class V>
TPropValue ToPropValue(const V& v) {
    if constexpr (std::is_same_v<V, bool> || std::is_same_v<V, TRect> || std::is_same_v<V, TPoint>)
        return v;
    else if constexpr (IsSet<V>)
        return static_cast<long long>(v.Bits());
    else if constexpr (std::is_enum_v<V>)
        return static_cast<long long>(v);
    else if constexpr (std::is_integral_v<V>)
        return static_cast<long long>(v);
    else if constexpr (std::is_floating_point_v<V>)
        return static_cast<double>(v);
    else if constexpr (std::is_pointer_v<V>)
        return static_cast<TPersistent*>(
            const_cast<std::remove_const_t<std::remove_pointer_t<V>>*>(v));
    else
        return std::wstring(v);
}

// Throws EConvertError for strings, objects, rectangles and points.
double NumberOf(const TPropValue& v);
// Rounded half away from zero; NaN and values beyond a 64-bit integer throw EConvertError.
long long RoundedInteger(double d);

template <class V>
V FromPropValue(const TPropValue& v) {
    if constexpr (std::is_same_v<V, bool>) {
        return NumberOf(v) != 0;
    } else if constexpr (IsSet<V>) {
        return V::FromBits(static_cast<std::uint64_t>(FromPropValue<long long>(v)));
    } else if constexpr (std::is_enum_v<V> || std::is_integral_v<V>) {
        if (auto* i = std::get_if<long long>(&v))
            return static_cast<V>(*i);
        return static_cast<V>(RoundedInteger(NumberOf(v)));
    } else if constexpr (std::is_floating_point_v<V>) {
        return static_cast<V>(NumberOf(v));
    } else if constexpr (std::is_pointer_v<V>) {
        auto* p = std::get_if<TPersistent*>(&v);
        if (!p)
            throw EConvertError("Invalid property value");
        if (!*p)
            return nullptr;
        auto* typed = dynamic_cast<V>(*p);
        if (!typed)
            throw EConvertError("Invalid property value");
        return typed;
    } else if constexpr (std::is_same_v<V, TRect> || std::is_same_v<V, TPoint>) {
        // Only the same kind converts: a number is no rectangle, nor a rectangle a point.
        auto* g = std::get_if<V>(&v);
        if (!g)
            throw EConvertError("Invalid property value");
        return *g;
    } else {
        auto* s = std::get_if<std::wstring>(&v);
        if (!s)
            throw EConvertError("Invalid property value");
        return *s;
    }
}

template <class V>
constexpr TPropKind KindOf() {
    if constexpr (std::is_same_v<V, bool>)
        return TPropKind::Boolean;
    else if constexpr (IsSet<V> || std::is_enum_v<V> || std::is_integral_v<V>)
        return TPropKind::Integer;
    else if constexpr (std::is_floating_point_v<V>)
        return TPropKind::Float;
    else if constexpr (std::is_pointer_v<V>)
        return TPropKind::Object;
    else if constexpr (std::is_same_v<V, TRect>)
        return TPropKind::Rect;
    else if constexpr (std::is_same_v<V, TPoint>)
        return TPropKind::Point;
    else
        return TPropKind::String;
}

} // namespace detail

// Publishes a Get/Set pair under a name.
template <class C, class G, class S>
TPropInfo Property(std::wstring name, G (C::*get)() const, void (C::*set)(S)) {
    using V = std::remove_cvref_t<G>;
    using W = std::remove_cvref_t<S>;
    TPropInfo info{std::move(name), detail::KindOf<V>(), nullptr, nullptr};
    info.Get = [get](const TPersistent& o) {
        return detail::ToPropValue<V>((dynamic_cast<const C&>(o).*get)());
    };
    info.Set = [set](TPersistent& o, const TPropValue& v) {
        (dynamic_cast<C&>(o).*set)(detail::FromPropValue<W>(v));
    };
    return info;
}

template <class C, class G>
TPropInfo Property(std::wstring name, G (C::*get)() const) {
    using V = std::remove_cvref_t<G>;
    TPropInfo info{std::move(name), detail::KindOf<V>(), nullptr, nullptr};
    info.Get = [get](const TPersistent& o) {
        return detail::ToPropValue<V>((dynamic_cast<const C&>(o).*get)());
    };
    return info;
}

class TPersistent {
public:
    TPersistent() = default;
    TPersistent(const TPersistent&) = delete;
    TPersistent& operator=(const TPersistent&) = delete;
    virtual ~TPersistent() = default;

    // Copies Source into this object; by default Source's AssignTo decides, and a pair
    // that does not know each other fails with EConvertError.
    virtual void Assign(const TPersistent* Source);

    static const TPropertyTable& ClassProperties();
    virtual const TPropertyTable& Properties() const { return ClassProperties(); }

protected:
    virtual void AssignTo(TPersistent* Dest) const;
};

// Properties reached by a dotted path from Root ("MarginsFill.Left").
const TPropInfo* FindPropInfo(const TPersistent& Root, std::wstring_view Path,
                              const TPersistent** Holder = nullptr);
std::optional<TPropValue> GetPropValue(const TPersistent& Root, std::wstring_view Path);
// False when the path names no writable property; conversion errors throw EConvertError.
bool SetPropValue(TPersistent& Root, std::wstring_view Path, const TPropValue& Value);

// Copies every readable published property of Source to the writable property of the same
// name in Dest; object-valued properties are assigned into Dest's object when it has one.
void AssignPublished(TPersistent& Dest, const TPersistent& Source);

// Something a worker may hold instead of a pointer: it tells whether the object lives.
class TLiveness {
public:
    TLiveness() = default;
    bool Alive() const { return !FToken.expired(); }

private:
    friend class TLifeToken;
    explicit TLiveness(std::weak_ptr<const char> token) : FToken(std::move(token)) {}
    std::weak_ptr<const char> FToken;
};

// The living side; Renew starts a new generation, so watchers of the old one see it dead.
class TLifeToken {
public:
    TLifeToken() : FToken(std::make_shared<const char>('\0')) {}
    TLiveness Watch() const { return TLiveness(FToken); }
    void Expire() { FToken.reset(); }
    void Renew() { FToken = std::make_shared<const char>('\0'); }
    bool Alive() const { return FToken != nullptr; }

private:
    std::shared_ptr<const char> FToken;
};

enum TComponentStateFlag : unsigned { csLoading = 1, csDestroying = 2, csDesigning = 4 };

class TComponent : public TPersistent {
public:
    explicit TComponent(TComponent* AOwner);
    ~TComponent() override;

    TComponent* GetOwner() const { return FOwner; }
    const std::wstring& GetName() const { return FName; }
    void SetName(const std::wstring& Value) { FName = Value; }
    long long GetTag() const { return FTag; }
    void SetTag(long long Value) { FTag = Value; }
    // Position in the owner's list, the order of creation; -1 without an owner.
    int GetComponentIndex() const { return FComponentIndex; }

    int ComponentCount() const { return static_cast<int>(FComponents.size()); }
    TComponent* Components(int Index) const { return FComponents.at(Index).get(); }
    TComponent* FindComponent(std::wstring_view Name) const;

    unsigned ComponentState() const { return FComponentState; }
    bool IsLoading() const { return (FComponentState & csLoading) != 0; }
    bool IsDestroying() const { return (FComponentState & csDestroying) != 0; }
    bool IsDesigning() const { return (FComponentState & csDesigning) != 0; }

    // The loading bracket: while it is open (on this component and all it owns, including
    // components created meanwhile), setters skip painting; closing it calls Loaded on every
    // owned component in creation order, then on this one, and so down the whole ownership
    // tree: a component's own components are loaded before it.
    void BeginLoading();
    void EndLoading();

    TComponent* InsertComponent(std::unique_ptr<TComponent> AComponent);
    std::unique_ptr<TComponent> RemoveComponent(TComponent* AComponent);
    // Frees an owned component now (later ones move down by one index).
    void FreeComponent(TComponent* AComponent);

    TLiveness Liveness() const { return FLife.Watch(); }

    static const TPropertyTable& ClassProperties();
    const TPropertyTable& Properties() const override { return ClassProperties(); }

protected:
    virtual void Loaded() {}
    // Marks the component as being destroyed and its liveness as over; destructors of
    // subclasses that still need their own members while owned components go call it first,
    // followed by DestroyComponents.
    void Destroying();
    void DestroyComponents();

private:
    void SetLoadingTree(bool on);
    void LoadedTree();

    TComponent* FOwner = nullptr;
    std::vector<std::unique_ptr<TComponent>> FComponents;
    std::wstring FName;
    long long FTag = 0;
    int FComponentIndex = -1;
    unsigned FComponentState = 0;
    TLifeToken FLife;
};

// Creates a component owned by AOwner (which must not be null) and returns it.
template <class T, class... A>
T* Create(TComponent* AOwner, A&&... args) {
    auto p = std::make_unique<T>(AOwner, std::forward<A>(args)...);
    T* raw = p.get();
    AOwner->InsertComponent(std::move(p));
    return raw;
}

class TLoadingScope {
public:
    explicit TLoadingScope(TComponent& Root) : FRoot(Root) { FRoot.BeginLoading(); }
    ~TLoadingScope() { FRoot.EndLoading(); }
    TLoadingScope(const TLoadingScope&) = delete;
    TLoadingScope& operator=(const TLoadingScope&) = delete;

private:
    TComponent& FRoot;
};

} // namespace platform
