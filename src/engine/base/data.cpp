/*
 * Builds a tree of Data from the events of the nlohmann JSON parser. Each value is added to the
 * container at the back of `open`; the start of a map or list pushes it there, and its end pops
 * it. The root becomes the first item of `document`, from which TakeRoot moves it out. Broken
 * input leaves by a thrown fault.
 */
#include "engine/base/data.h"

#include <nlohmann/json.hpp>

#include "engine/base/system/fault.h"

namespace qh {
namespace {

// Everything that walks a Data recurses.
constexpr size_t kMaxDepth = 100;

class DataBuilder final : public nlohmann::json_sax<nlohmann::json> {
public:
    bool null() override { return Add(Data::Kind::Null); }
    bool boolean(bool value) override { return Add(Data::Kind::Bool, value); }
    // Whole numbers beyond 2 to the power of 53 may be rounded, as a double cannot hold them all.
    bool number_integer(int64_t value) override { return Add(Data::Kind::Number, static_cast<double>(value)); }
    bool number_unsigned(uint64_t value) override { return Add(Data::Kind::Number, static_cast<double>(value)); }
    bool number_float(double value, const std::string&) override { return Add(Data::Kind::Number, value); }
    bool string(std::string& value) override { return Add(Data::Kind::Text, 0, value); }
    bool binary(binary_t&) override { return false; }
    bool start_object(size_t) override { return Open(Data::Kind::Map); }
    bool start_array(size_t) override { return Open(Data::Kind::List); }
    bool end_object() override { return Close(); }
    bool end_array() override { return Close(); }

    bool key(std::string& name) override {
        if (open.back()->Find(name)) ThrowFault("\"{}\" stands twice in one map", name);
        nextKey = name;
        return true;
    }

    bool parse_error(size_t, const std::string&, const nlohmann::json::exception& error) override {
        const std::string_view what = error.what();
        ThrowFault(std::string(what.substr(what.find("] ") + 2)));  // without the library's error code
    }

    Data TakeRoot() { return std::move(document.items.front()); }

private:
    bool Add(Data::Kind kind, double number = 0, std::string text = {}) {
        // Taking the key empties it, so the elements of a list have none.
        open.back()->items.push_back({kind, number, std::move(text), std::exchange(nextKey, {})});
        return true;
    }

    bool Open(Data::Kind kind) {
        // `open` also holds the document itself, so 100 containers fit and the 101st is a fault.
        if (open.size() > kMaxDepth) ThrowFault("nested more than {} deep", kMaxDepth);
        Add(kind);
        // The pointer stays valid because only the innermost container grows; the list that holds
        // it is not touched until it is closed.
        open.push_back(&open.back()->items.back());
        return true;
    }

    bool Close() {
        open.pop_back();
        return true;
    }

    Data document;
    std::vector<Data*> open{&document};
    std::string nextKey;
};

}  // namespace

const Data* Data::Find(std::string_view name) const {
    if (kind != Kind::Map) return nullptr;
    for (const Data& member : items) {
        if (member.key == name) return &member;
    }
    return nullptr;
}

Data ParseJson(std::string_view json) {
    DataBuilder builder;
    // The last two arguments demand that the whole text is used up and allow comments. The result
    // can be ignored, since parse_error throws.
    nlohmann::json::sax_parse(json, &builder, nlohmann::json::input_format_t::json, true, true);
    return builder.TakeRoot();
}

}  // namespace qh
