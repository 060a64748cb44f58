/*
 * Turns the operator's JSON into a Catalog. Load reads and parses the file, Read walks its
 * sections, and the small helpers check the kind and range of a member as they fetch it. The first
 * fault ends the load, so a caller never receives a half-filled catalog.
 */
#include "server/online/catalog.h"

#include "engine/base/data.h"
#include "engine/base/system/fault.h"
#include "engine/base/system/files.h"
#include "server/quotas.h"

namespace qh::server {
namespace {

const Data& Member(const Data& map, std::string_view name, Data::Kind kind) {
    const Data* member = map.Find(name);
    if (!member || member->kind != kind) ThrowFault("\"{}\" is missing or of the wrong kind", name);
    return *member;
}

uint32_t Number(const Data& map, std::string_view name, uint32_t most) {
    const double number = Member(map, name, Data::Kind::Number).number;
    // The limits are inclusive, and a fraction between them is cut by the cast: 2.5 becomes 2.
    if (number < 1 || number > most) ThrowFault("\"{}\" of \"{}\" must be from 1 to {}", name, map.key, most);
    return static_cast<uint32_t>(number);
}

std::vector<std::string> Texts(const Data& map, std::string_view name) {
    std::vector<std::string> texts;
    for (const Data& item : Member(map, name, Data::Kind::List).items) texts.push_back(item.text);
    return texts;
}

online::AchievementDefinition ReadAchievement(const Data& data) {
    using enum online::AchievementType;
    // Tested first, because a bitfield has a target as well. With 8 bits the target may be from 1
    // to 8, as no more bits than that can be set.
    if (data.Find("bits")) {
        const uint32_t length = Number(data, "bits", 32);
        return {data.key, Bitfield, Number(data, "target", length), length};
    }
    if (data.Find("target")) return {data.key, Count, Number(data, "target", INT32_MAX)};
    return {data.key, Simple};
}

Catalog Read(const Data& root) {
    const auto section = [&](std::string_view name) -> auto& { return Member(root, name, Data::Kind::Map).items; };
    Catalog catalog;
    for (const Data& pool : section("pools"))
        catalog.pools[pool.key] = Number(pool, "maxUsers", quota::kPlayersPerRoom);
    for (const Data& query : section("queries"))
        catalog.queries[query.key] = {Texts(query, "equal"), Texts(query, "overlap")};
    for (const std::string& name : Texts(root, "leaderboards")) catalog.leaderboards.insert(name);
    for (const Data& item : section("achievements")) catalog.achievements[item.key] = ReadAchievement(item);
    // A vector keeps the order of the entries, which matters because a lookup takes the first that
    // matches.
    for (const Data& place : section("destinations")) catalog.destinations.emplace_back(place.key, place.text);
    catalog.pictureAddress = Member(root, "pictureAddress", Data::Kind::Text).text;
    return catalog;
}

}  // namespace

Catalog Catalog::Load(const std::filesystem::path& file) {
    const auto text = Files::Read(file);
    if (!text) throw std::runtime_error(fmt::format("cannot read {}", file.string()));
    try {
        return Read(ParseJson(*text));
    } catch (const Fault& fault) {
        // A fault knows the member but not the file, so the file's name is put in front here.
        throw std::runtime_error(fmt::format("{}: {}", file.string(), fault.what()));
    }
}

}  // namespace qh::server
