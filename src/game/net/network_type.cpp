/*
 * Keeps a table that ties a one-byte code to a record type, and uses it to turn records into coded
 * byte values and back. Register fills the table; serializing finds the entry by the record's
 * dynamic type, deserializing by the code that came with the bytes. Both directions compare the
 * bytes handled with the bytes expected and log a difference.
 */
#include "game/net/network_type.h"

#include "engine/base/system/fault.h"
#include "engine/base/text/log.h"

namespace qh::NetworkTypes {
namespace {

struct Entry {
    uint8_t code;
    std::string name;
    std::type_index type;
    std::shared_ptr<INetworkType> (*create)();
};

std::vector<Entry> entries;

void CheckSize(const Entry& entry, std::string_view verb, size_t handled, size_t expected) {
    if (handled == expected) return;
    Log::Error("[GameInstance] Network serialization mismatch for type '{}'.  {} {} of {} bytes.", entry.name, verb,
               handled, expected);
}

}  // namespace

// Both lookups take the first match, so of two entries with the same code the earlier one is used
// for reading.
void Register(uint8_t code, std::string_view name, std::type_index type, std::shared_ptr<INetworkType> (*create)()) {
    entries.push_back({code, std::string(name), type, create});
}

CustomValue SerializeNetworkType(INetworkType& record) {
    const auto entry = std::ranges::find(entries, std::type_index(typeid(record)), &Entry::type);
    if (entry == entries.end()) ThrowFault("this network type is not registered");
    const auto size = static_cast<uint16_t>(record.GetNetworkBytes());
    NetworkWriter out;
    record.NetworkSerialize(out);
    CheckSize(*entry, "Serialized", out.bytes.size(), size);
    // After a mismatch the value still has the announced size: 10 bytes written for an announced 8
    // lose the last two, and 6 are padded to 8.
    out.bytes.resize(size);
    return {entry->code, std::move(out.bytes)};
}

std::shared_ptr<INetworkType> DeserializeNetworkType(const CustomValue& value) {
    const auto entry = std::ranges::find(entries, value.code, &Entry::code);
    if (entry == entries.end()) return nullptr;
    std::shared_ptr<INetworkType> record = entry->create();
    NetworkReader in{value.bytes};
    record->NetworkDeserialize(in);
    CheckSize(*entry, "Deserialized", in.offset, value.bytes.size());
    // Leftover bytes are only logged, but a read past the end, which yielded zeros, rejects the
    // whole record.
    return in.IsPastEnd() ? nullptr : record;
}

}  // namespace qh::NetworkTypes
