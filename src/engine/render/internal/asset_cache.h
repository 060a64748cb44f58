#pragma once

#include <memory>
#include <unordered_map>

#include "engine/scene/loading/content.h"

namespace qh {

/// The asset that a piece of content describes. It is made once, so that everything built from one template shares
/// it and can be drawn in one call.
template <class T, class Make>
std::shared_ptr<T> SharedAsset(const Reader& description, Make make) {
    static std::unordered_map<const void*, std::weak_ptr<T>> assets;
    const void* place = &description.Key();  // parsed files are kept, so this tells one value from all others
    std::shared_ptr<T> asset = assets[place].lock();
    if (!asset) assets[place] = asset = make(description);
    return asset;
}

/// The asset of that name, kept for good.
template <class T, class Make>
std::shared_ptr<T> NamedAsset(std::string_view name, Make make) {
    static std::map<std::string, std::shared_ptr<T>, std::less<>> assets;
    if (const auto found = assets.find(name); found != assets.end()) return found->second;
    std::shared_ptr<T> asset = make();
    if (!asset) return nullptr;
    asset->name = name;
    return assets[std::string(name)] = asset;
}

/// What `T::Find` gives for the name that the reader holds.
template <class T>
std::shared_ptr<T> RequireAsset(const Reader& name, std::string_view kind) {
    std::shared_ptr<T> asset = T::Find(name.Text());
    if (!asset) name.Fail(fmt::format("there is no {} \"{}\"", kind, name.Text()));
    return asset;
}

}  // namespace qh
