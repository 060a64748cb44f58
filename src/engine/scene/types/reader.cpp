/*
 * Walks a parsed content file with light cursors: a Reader points at one node of a Document and
 * copies itself to step to a child. The typed getters check the node's kind first, and a mismatch
 * ends in Fail, which works out the node's path by searching down from the document's root. The
 * document must therefore outlive its readers, and its nodes must stay where they are. Within adds
 * the two objects from which ResolveObject and ResolveComponent follow paths, and child readers
 * inherit them.
 */
#include "engine/scene/types/reader.h"

#include <algorithm>

#include "engine/scene/component.h"
#include "engine/scene/loading/templates.h"

namespace qh {
namespace {

const char* Describe(Data::Kind kind) {
    // Indexed by the enumerator's value, so the words must keep the order of Data::Kind.
    constexpr const char* kWords[] = {"null", "true or false", "a number", "a text", "a list", "a map"};
    return kWords[static_cast<int>(kind)];
}

// Found by search, so that reading good content never pays for a path.
std::optional<std::string> PathTo(const Data& wanted, const Data& from) {
    // Compares addresses, not contents, so that two equal values in different places are told
    // apart.
    if (&from == &wanted) return "";
    for (size_t i = 0; i < from.items.size(); ++i) {
        const Data& item = from.items[i];
        const std::optional<std::string> rest = PathTo(wanted, item);
        if (!rest) continue;
        if (from.kind == Data::Kind::Map) return "." + item.key + *rest;
        const Data* name = item.Find("name");
        // An item with a name is shown by it, as in "[Door]"; the third item without one is "[2]".
        return fmt::format("[{}]{}", name && !name->text.empty() ? name->text : std::to_string(i), *rest);
    }
    return std::nullopt;
}

}  // namespace

bool Reader::Bool() const {
    Expect(Data::Kind::Bool);
    return data->number != 0;
}

double Reader::Number() const {
    Expect(Data::Kind::Number);
    return data->number;
}

const std::string& Reader::Text() const {
    Expect(Data::Kind::Text);
    return data->text;
}

std::vector<Reader> Reader::Items() const {
    Expect(Data::Kind::List);
    return Children();
}

std::vector<Reader> Reader::Members() const {
    Expect(Data::Kind::Map);
    return Children();
}

Reader Reader::operator[](std::string_view key) const {
    const std::optional<Reader> member = Find(key);
    if (!member) Fail(fmt::format("\"{}\" is missing", key));
    return *member;
}

std::optional<Reader> Reader::Find(std::string_view key) const {
    Expect(Data::Kind::Map);
    const Data* member = data->Find(key);
    return member ? std::optional(At(*member)) : std::nullopt;
}

void Reader::AllowOnly(std::initializer_list<std::string_view> keys) const {
    for (const Reader& member : Members()) {
        if (std::ranges::find(keys, member.Key()) != keys.end()) continue;
        // Failing on the member rather than on this map puts the unknown name into the path.
        member.Fail(fmt::format("unknown field; expected one of {}", fmt::join(keys, ", ")));
    }
}

void Reader::Fail(std::string_view what) const {
    throw ContentError(fmt::format("{}: {}", Where(), what));
}

std::string Reader::Where() const {
    std::string path = PathTo(*data, document->root).value_or("");
    // A member of the root gives ".speed", which loses its dot here; the root itself gives an
    // empty path, and the file stands alone.
    if (path.starts_with('.')) path.erase(0, 1);
    return path.empty() ? document->file : fmt::format("{}: {}", document->file, path);
}

Reader Reader::Within(Object& newSelf, Object& newRoot) const {
    Reader reader = *this;
    reader.self = &newSelf;
    reader.root = &newRoot;
    return reader;
}

Object& Reader::ResolveObject() const {
    // Without a "#" find gives npos, and substr then keeps the whole text; "Arm#left" becomes
    // "Arm".
    const std::string_view path = std::string_view(Text()).substr(0, Text().find('#'));
    if (path.starts_with('@')) {
        const Ref<Object> found = Templates::Find(path.substr(1));
        if (!found) Fail(fmt::format("there is no template \"{}\"", path.substr(1)));
        return *found;
    }
    // Within sets self and root together, so this check covers root too.
    if (!self) Fail("only a template (\"@Name\") can be named here");
    const Ref<Object> found = path.starts_with('/') ? root->Find(path.substr(1)) : self->Find(path);
    if (!found) Fail(fmt::format("there is no object \"{}\"", path));
    return *found;
}

Component& Reader::ResolveComponent(bool (*accepts)(Component&), const std::type_info& wanted) const {
    const size_t mark = Text().find('#');
    for (Component& component : ResolveObject().Components()) {
        // Without a label the first accepted component wins; with "Arm#left" its label must also
        // be exactly "left".
        const bool labelFits = mark == std::string::npos || component.Label() == Text().substr(mark + 1);
        if (labelFits && accepts(component)) return component;
    }
    Fail(fmt::format("\"{}\" has no such {}", Text(), NameOfType(wanted)));
}

Reader Reader::At(const Data& child) const {
    Reader reader = *this;
    reader.data = &child;
    return reader;
}

void Reader::Expect(Data::Kind kind) const {
    if (data->kind != kind) Fail(fmt::format("expected {}, found {}", Describe(kind), Describe(data->kind)));
}

std::vector<Reader> Reader::Children() const {
    std::vector<Reader> children;
    children.reserve(data->items.size());
    for (const Data& item : data->items) children.push_back(At(item));
    return children;
}

}  // namespace qh
