#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/data.h"
#include "engine/base/ref.h"

namespace qh {

class Component;
class Object;

template <class T>
struct Codec;

/// Bad content. The text starts with the file and the path inside it.
class ContentError : public Fault {
public:
    using Fault::Fault;
};

struct Document {
    std::string file;
    Data root;
};

/// One value of a content file. Asking it for what it is not throws a ContentError.
class Reader {
public:
    explicit Reader(const Document& document) : document(&document), data(&document.root) {}

    bool IsNull() const { return data->kind == Data::Kind::Null; }
    bool IsBool() const { return data->kind == Data::Kind::Bool; }
    bool IsNumber() const { return data->kind == Data::Kind::Number; }
    bool IsText() const { return data->kind == Data::Kind::Text; }
    bool IsList() const { return data->kind == Data::Kind::List; }
    bool IsMap() const { return data->kind == Data::Kind::Map; }

    bool Bool() const;
    double Number() const;
    const std::string& Text() const;
    std::vector<Reader> Items() const;
    std::vector<Reader> Members() const;

    /// This value's name in the map that holds it.
    const std::string& Key() const { return data->key; }
    const std::string& File() const { return document->file; }

    /// A member that must be there.
    Reader operator[](std::string_view key) const;
    std::optional<Reader> Find(std::string_view key) const;

    /// Fails on a member with any other name, so that a misspelling is not silently ignored.
    void AllowOnly(std::initializer_list<std::string_view> keys) const;

    /// Reads any type that codec.h knows. A record keeps the fields that are not mentioned.
    template <class T>
    void Into(T& value) const {
        Codec<T>::Read(*this, value);
    }

    template <class T>
    T As() const {
        T value{};
        Into(value);
        return value;
    }

    /// A member that may be absent.
    template <class T>
    T Get(std::string_view key, T fallback) const {
        if (const std::optional<Reader> member = Find(key)) member->Into(fallback);
        return fallback;
    }

    [[noreturn]] void Fail(std::string_view what) const;
    /// The file and the path inside it, as a failure names them.
    std::string Where() const;

    /// The same value, with paths starting at `self`, or at `root` when they begin with a slash.
    Reader Within(Object& self, Object& root) const;

    /// The object whose component is being read; null in any other file.
    Object* Self() const { return self; }

    /// The object that this path or "@template" names.
    Object& ResolveObject() const;

    /// The first component that `accepts` takes on the object that this path names, or the one of its "#label".
    Component& ResolveComponent(bool (*accepts)(Component&), const std::type_info& wanted) const;

private:
    Reader At(const Data& child) const;
    void Expect(Data::Kind kind) const;
    std::vector<Reader> Children() const;

    const Document* document;
    const Data* data;
    Object* self = nullptr;
    Object* root = nullptr;
};

}  // namespace qh
