/*
 * Turns content files into shared texts, running a maker when a JSON file is a recipe. The cache
 * holds weak pointers, so a text lives as long as someone uses it and is made again after that.
 */
#include "engine/scene/loading/text_asset.h"

#include <map>

#include "engine/base/text/format.h"
#include "engine/scene/loading/content.h"

namespace qh {
namespace {

// Built on first use, so that AddMaker also works while other files' globals are being
// initialised.
std::map<std::string, TextAsset::Maker, std::less<>>& Makers() {
    static std::map<std::string, TextAsset::Maker, std::less<>> makers;
    return makers;
}

// "recordings/peek.json" becomes "peek.json" and then "peek"; a name without a dot stays whole.
std::string NameOf(std::string_view file) {
    const size_t slash = file.rfind('/');
    std::string_view name = slash == std::string_view::npos ? file : file.substr(slash + 1);
    return std::string(name.substr(0, name.rfind('.')));
}

}  // namespace

std::shared_ptr<TextAsset> TextAsset::Load(const Reader& reader) {
    std::shared_ptr<TextAsset> asset = Find(reader.Text());
    if (!asset) reader.Fail(fmt::format("there is no text '{}'", reader.Text()));
    return asset;
}

std::shared_ptr<TextAsset> TextAsset::Find(std::string_view file) {
    static std::map<std::string, std::weak_ptr<TextAsset>, std::less<>> loaded;
    if (!Content::Exists(file)) return nullptr;
    if (std::shared_ptr<TextAsset> asset = loaded[std::string(file)].lock()) return asset;

    auto asset = std::make_shared<TextAsset>(NameOf(file), Content::ReadFile(file));
    if (file.ends_with(".json")) {
        const Reader root = Content::Open(file);
        // JSON that is not a map, or has no "recipe", keeps its raw text.
        if (const std::optional<Reader> kind = root.IsMap() ? root.Find("recipe") : std::nullopt) {
            const auto maker = Makers().find(kind->Text());
            if (maker == Makers().end()) kind->Fail(fmt::format("there is no recipe '{}'", kind->Text()));
            asset->text = maker->second(root);
        }
    }
    // Stored only once the maker has succeeded, so a failed recipe is tried afresh next time.
    loaded[std::string(file)] = asset;
    return asset;
}

void TextAsset::AddMaker(std::string kind, Maker maker) {
    Makers()[std::move(kind)] = std::move(maker);
}

}  // namespace qh
