/*
 * Picks at compile time how a field of a given type is read, copied and named. The general Codec
 * sorts out enums, integers, types with their own functions and described types, and leaves the
 * rest to the Read overloads. The specialisations cover references, assets, owned objects and
 * containers, and hand each element on to its own Codec, so nested types work by recursion. Copy
 * carries a Remap all the way down, because a reference may sit at any depth.
 */
#pragma once

#include <array>
#include <limits>
#include <map>
#include <memory>
#include <optional>

#include "engine/base/enum.h"
#include "engine/scene/types/type_info.h"

namespace qh {

// Declaring these is enough for the references below; code that reads one needs the full type.
struct Bounds;
struct Color;
struct Curve;
struct Gradient;

template <class T>
const TypeInfo& TypeOf();

namespace detail {

void Read(const Reader& reader, bool& value);
void Read(const Reader& reader, float& value);
void Read(const Reader& reader, double& value);
void Read(const Reader& reader, std::string& value);
void Read(const Reader& reader, Vec2& value);
void Read(const Reader& reader, Vec3& value);
void Read(const Reader& reader, Vec4& value);
void Read(const Reader& reader, Quat& value);
void Read(const Reader& reader, Color& value);
void Read(const Reader& reader, Bounds& value);
void Read(const Reader& reader, Curve& value);
void Read(const Reader& reader, Gradient& value);
void Read(const Reader& reader, Value& value);
int64_t ReadInteger(const Reader& reader, double min, double max);
/// A whole number, taken at the nearest bound when beyond them, with a warning.
int64_t ReadClampedInteger(const Reader& reader, double min, double max);
int ReadEnum(const Reader& reader, std::span<const EnumMember> members);
std::string NameOfEnum(std::span<const EnumMember> members);
std::string NameOfField(const std::type_info& type);

// Holds when the result of a static Read can be assigned to a T.
template <class T>
concept ReadsItself = requires(const Reader& reader, T& value) { value = T::Read(reader); };

template <class T>
concept CopiesItself = requires(T& to, const T& from, Remap& remap) { to.CopyFrom(from, remap); };

// Looks for the name alone and does not check the signature.
template <class T>
concept Described = requires { &T::Describe; };

}  // namespace detail

/// How a field of type T is read from content, copied with its object, and named in the reference.
///
/// A class of our own needs no specialisation: it has a `Describe`, or `static T Read(const Reader&)`, and where
/// neither its described fields nor plain assignment copy it, `void CopyFrom(const T&, Remap&)`.
template <class T>
struct Codec {
    static void Read(const Reader& reader, T& value) {
        // The order of the branches decides. A type with both its own Read and a Describe uses its
        // Read, and bool, though integral, is kept from the number branch so that it reaches its
        // overload.
        if constexpr (std::is_enum_v<T>) {
            value = static_cast<T>(detail::ReadEnum(reader, EnumMembers<T>()));
        } else if constexpr (std::is_integral_v<T> && !std::is_same_v<T, bool>) {
            using Limits = std::numeric_limits<T>;
            // The type's own range is the limit, so 256 for a uint8_t fails instead of wrapping to
            // 0.
            value = static_cast<T>(
                detail::ReadInteger(reader, static_cast<double>(Limits::min()), static_cast<double>(Limits::max())));
        } else if constexpr (detail::ReadsItself<T>) {
            value = T::Read(reader);
        } else if constexpr (detail::Described<T>) {
            TypeOf<T>().ReadFields(&value, reader);
        } else {
            detail::Read(reader, value);
        }
    }

    static void Copy(T& to, const T& from, Remap& remap) {
        // CopyFrom goes before the described fields. Plain assignment comes last and does not use
        // the remap, so a Ref inside such a type would keep its old target.
        if constexpr (detail::CopiesItself<T>) {
            to.CopyFrom(from, remap);
        } else if constexpr (detail::Described<T>) {
            TypeOf<T>().CopyFields(&to, &from, remap);
        } else {
            to = from;
        }
    }

    static std::string Name() {
        // A type that reads itself is not named by its description, since its content need not
        // look like its fields.
        if constexpr (std::is_enum_v<T>) {
            return detail::NameOfEnum(EnumMembers<T>());
        } else if constexpr (detail::Described<T> && !detail::ReadsItself<T>) {
            return TypeOf<T>().name;
        } else {
            return detail::NameOfField(typeid(T));
        }
    }
};

/// A path to an object, or to the object that has the component; "@Name" for a template; null for none.
template <class T>
struct Codec<Ref<T>> {
    static void Read(const Reader& reader, Ref<T>& ref) {
        if (reader.IsNull()) {
            ref = nullptr;
        } else if constexpr (std::is_same_v<T, Object>) {
            ref = reader.ResolveObject();
        } else {
            constexpr auto accepts = [](auto& component) {
                // Every component of a type derived from T is one; asking would only compare an address with null.
                if constexpr (std::is_base_of_v<T, std::remove_cvref_t<decltype(component)>>) {
                    return true;
                } else {
                    return dynamic_cast<T*>(&component) != nullptr;
                }
            };
            // T may be an interface beside Component, which a static cast could not reach from
            // here. `accepts` has made the same test on the component.
            ref = dynamic_cast<T*>(&reader.ResolveComponent(accepts, typeid(T)));
        }
    }
    // Goes through the remap instead of being assigned, so that a reference can be turned to the
    // matching object of the copy.
    static void Copy(Ref<T>& to, const Ref<T>& from, Remap& remap) { to = remap(from); }
    static std::string Name() { return "path to " + NameOfType(typeid(T)); }
};

/// An asset, shared by all copies. T has `static std::shared_ptr<T> Load(const Reader&)`, or is read as a record.
template <class T>
struct Codec<std::shared_ptr<T>> {
    static void Read(const Reader& reader, std::shared_ptr<T>& asset) {
        if (reader.IsNull()) {
            asset = nullptr;
        } else if constexpr (requires { T::Load(reader); }) {
            asset = T::Load(reader);
        } else {
            // Filled while still mutable and handed over afterwards, which lets T be const.
            auto record = std::make_shared<std::remove_const_t<T>>();
            reader.Into(*record);
            asset = std::move(record);
        }
    }
    // The pointer alone is copied, so both objects see the same asset and no remap applies.
    static void Copy(std::shared_ptr<T>& to, const std::shared_ptr<T>& from, Remap&) { to = from; }
    static std::string Name() { return Codec<std::remove_const_t<T>>::Name(); }
};

/// Any registered kind of T, which each copy owns: `{"type": "Name", ...its fields}`.
template <class T>
struct Codec<std::unique_ptr<T>> {
    static void Read(const Reader& reader, std::unique_ptr<T>& owned) {
        // Dropped first, so content replaces the old object as a whole and null leaves none.
        owned = nullptr;
        if (reader.IsNull()) return;
        const TypeInfo& type = Types::Require(reader["type"].Text(), TypeOf<T>(), reader["type"]);
        // Create stores the object in `owned` before its fields are read, so it is freed even if
        // reading throws. "type" is named here because it picks the kind and is not one of the
        // fields.
        type.ReadFields(Create(type, owned), reader, "type");
    }
    static void Copy(std::unique_ptr<T>& to, const std::unique_ptr<T>& from, Remap& remap) {
        to = nullptr;
        if (!from) return;
        const T& original = *from;
        // typeid of the dereferenced object gives its actual class, so a derived object is copied
        // whole and not cut down to T.
        const TypeInfo& type = Types::Of(typeid(original));
        // The cast to void finds the start of the complete object, which can differ from the
        // address of its T part. Create returns the same kind of address for the target.
        type.CopyFields(Create(type, to), dynamic_cast<const void*>(&original), remap);
    }
    static std::string Name() { return "any " + NameOfType(typeid(T)); }

private:
    // Returns the address of the complete object for the field functions, while `owned` keeps the
    // T part. Since `owned` deletes through T, a T with derived kinds needs a virtual destructor.
    static void* Create(const TypeInfo& type, std::unique_ptr<T>& owned) {
        void* object = type.create();
        owned.reset(static_cast<T*>(type.CastTo(TypeOf<T>(), object)));
        return object;
    }
};

template <class T>
struct Codec<std::optional<T>> {
    static void Read(const Reader& reader, std::optional<T>& value) {
        if (reader.IsNull()) return value.reset();
        // Reads over the present value if there is one, and otherwise over a default T.
        reader.Into(value ? *value : value.emplace());
    }
    static void Copy(std::optional<T>& to, const std::optional<T>& from, Remap& remap) {
        if (!from) return to.reset();
        // Emplacing discards the old value, so nothing of it mixes with the copy.
        Codec<T>::Copy(to.emplace(), *from, remap);
    }
    static std::string Name() { return Codec<T>::Name() + " or null"; }
};

template <class T>
struct Codec<std::vector<T>> {
    static void Read(const Reader& reader, std::vector<T>& items) {
        // A list replaces the old one, unlike a map.
        items.clear();
        for (const Reader& item : reader.Items()) items.push_back(item.As<T>());
    }
    static void Copy(std::vector<T>& to, const std::vector<T>& from, Remap& remap) {
        // Numbers hold no references and can be assigned in one go. This also serves vector<bool>,
        // whose elements cannot be bound to a bool reference.
        if constexpr (std::is_arithmetic_v<T>) {
            to = from;
        } else {
            // Cleared before resizing, so that each element is copied into a fresh T and not over
            // an old one.
            to.clear();
            to.resize(from.size());
            for (size_t i = 0; i < from.size(); ++i) Codec<T>::Copy(to[i], from[i], remap);
        }
    }
    static std::string Name() { return "list of " + Codec<T>::Name(); }
};

template <class T, size_t Count>
struct Codec<std::array<T, Count>> {
    static void Read(const Reader& reader, std::array<T, Count>& items) {
        const std::vector<Reader> given = reader.Items();
        // The length is fixed, so a shorter list is an error and does not leave the rest at their
        // defaults.
        if (given.size() != Count) reader.Fail("expected a list of " + std::to_string(Count));
        for (size_t i = 0; i < Count; ++i) given[i].Into(items[i]);
    }
    static void Copy(std::array<T, Count>& to, const std::array<T, Count>& from, Remap& remap) {
        for (size_t i = 0; i < Count; ++i) Codec<T>::Copy(to[i], from[i], remap);
    }
    static std::string Name() { return "list of " + std::to_string(Count) + " " + Codec<T>::Name(); }
};

/// An override adds to the map.
template <class T, class Compare>
struct Codec<std::map<std::string, T, Compare>> {
    using Map = std::map<std::string, T, Compare>;

    static void Read(const Reader& reader, Map& map) {
        // The index finds the present entry or makes a default one, and the member is read over
        // it. With a and b in the map, content for b and c keeps a, updates b and adds c.
        for (const Reader& member : reader.Members()) member.Into(map[member.Key()]);
    }
    static void Copy(Map& to, const Map& from, Remap& remap) {
        // A copy, unlike a read, must not keep entries that the source lacks.
        to.clear();
        for (const auto& [key, value] : from) Codec<T>::Copy(to[key], value, remap);
    }
    static std::string Name() { return "map of " + Codec<T>::Name(); }
};

}  // namespace qh
