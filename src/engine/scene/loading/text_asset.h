#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace qh {

class Reader;

/// A text of the content, named after its file without folder or extension. Content names the file, such as
/// "recordings/peek.json". A JSON file whose "recipe" names a maker is a recipe: the maker writes the text as it loads.
struct TextAsset {
    using Maker = std::function<std::string(const Reader& recipe)>;

    static std::shared_ptr<TextAsset> Load(const Reader& reader);
    /// The file's text, made once and kept; null when there is no such file.
    static std::shared_ptr<TextAsset> Find(std::string_view file);
    /// Replaces a maker of the same kind.
    static void AddMaker(std::string kind, Maker maker);

    std::string name;
    std::string text;
};

}  // namespace qh
