/*
 * Maps file names to paths or to texts in memory, and answers every lookup from that map. AddRoot
 * and AddText both go through Put, so a later file replaces an earlier one whichever way each came
 * in. Bytes are read from disk at each ReadFile, while Open keeps the parsed document in the
 * entry. A Reader points into such a document, so documents must outlive their entries.
 */
#include "engine/scene/loading/content.h"

#include <fstream>
#include <sstream>

namespace qh {
namespace {

struct Entry {
    std::filesystem::path path;  ///< empty for a file in memory
    std::string text;
    std::unique_ptr<Document> document;
};

std::map<std::string, Entry, std::less<>> entries;
// The documents of files that were replaced: a reader of one, such as a mesh's recipe kept to rebuild it, stays valid.
std::vector<std::unique_ptr<Document>> replaced;

void Put(std::string file, Entry entry) {
    const auto found = entries.find(file);
    if (found == entries.end()) return void(entries.emplace(std::move(file), std::move(entry)));
    // Overwriting the entry would free its document; moving the pointer out keeps the document at
    // its address.
    if (found->second.document) replaced.push_back(std::move(found->second.document));
    found->second = std::move(entry);
}

Entry& Require(std::string_view file) {
    const auto found = entries.find(file);
    if (found == entries.end()) throw ContentError(fmt::format("{}: there is no such content file", file));
    return found->second;
}

}  // namespace

void Content::AddRoot(const std::filesystem::path& folder) {
    std::error_code missing;
    // With the error code, a folder that cannot be opened gives an empty walk instead of an
    // exception.
    for (const auto& file : std::filesystem::recursive_directory_iterator(folder, missing)) {
        if (file.is_regular_file()) Put(file.path().lexically_relative(folder).generic_string(), {file.path()});
    }
}

void Content::AddText(std::string file, std::string text) {
    Put(std::move(file), {.text = std::move(text)});
}

bool Content::Exists(std::string_view file) {
    return entries.contains(file);
}

std::vector<std::string> Content::List(std::string_view folder, std::string_view extension) {
    const std::string prefix = std::string(folder) + "/";
    std::vector<std::string> names;
    // The map is sorted, so the names with this prefix lie side by side, those of subfolders
    // included. The slash in the prefix keeps "scenes2/a.json" out of "scenes".
    for (auto entry = entries.lower_bound(prefix); entry != entries.end() && entry->first.starts_with(prefix);
         ++entry) {
        const std::string_view name = std::string_view(entry->first).substr(prefix.size());
        if (name.ends_with(extension)) names.emplace_back(name.substr(0, name.size() - extension.size()));
    }
    return names;
}

std::string Content::ReadFile(std::string_view file) {
    const Entry& entry = Require(file);
    if (entry.path.empty()) return entry.text;
    const std::ifstream stream(entry.path, std::ios::binary);
    if (!stream) throw ContentError(fmt::format("{}: cannot be read", file));
    std::ostringstream bytes;
    bytes << stream.rdbuf();
    return std::move(bytes).str();
}

Reader Content::Open(std::string_view file) {
    Entry& entry = Require(file);
    if (entry.document) return Reader(*entry.document);
    // Reading stays outside the try, since its errors already name the file. A document is stored
    // only once it has parsed, so a broken file fails again at the next call.
    const std::string text = ReadFile(file);
    try {
        entry.document = std::make_unique<Document>(Document{std::string(file), ParseJson(text)});
    } catch (const Fault& fault) {
        throw ContentError(fmt::format("{}: {}", file, fault.what()));
    }
    return Reader(*entry.document);
}

}  // namespace qh
