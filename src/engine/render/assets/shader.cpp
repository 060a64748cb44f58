/*
 * Turns shader descriptions from content into Shader objects with complete source text, and stores
 * named values for them. Build lets ReadShader gather the common settings, the most distant
 * ancestor first, copies these into each pass, and pulls in the source files last. Each read takes
 * the values so far as its defaults, so a shader states just what differs from the one it is like.
 */
#include "engine/render/assets/shader.h"

#include <set>

#include "engine/base/text/text.h"
#include "engine/render/assets/texture.h"
#include "engine/render/internal/asset_cache.h"

namespace qh {
namespace {

// Ends a circle of shaders that are like each other. The depth starts at 0 and fails above 8, so
// nine steps are followed and a tenth is an error.
constexpr int kDeepestLikeness = 8;

std::string ShaderFile(std::string_view name) {
    return fmt::format("shaders/{}.json", name);
}

ShaderValues::Entry ReadValue(const Reader& reader) {
    if (reader.IsNumber()) return reader.As<float>();
    if (reader.IsList()) {
        std::vector<float> numbers = reader.As<std::vector<float>>();
        if (numbers.size() > 4) return numbers;
        // Missing components are 0 but a missing fourth is 1, so three numbers can serve as an
        // opaque colour: [0.5, 0.2] becomes (0.5, 0.2, 0, 1).
        Vec4 vector(0.0f, 0.0f, 0.0f, 1.0f);
        for (int i = 0; i < std::ssize(numbers); ++i) vector[i] = numbers[i];
        return vector;
    }
    // A dot tells a texture's file name from a colour, so a name without its extension would be
    // read as a colour.
    if (reader.IsText() && !Contains(reader.Text(), ".")) return reader.As<Color>().ToVec4();
    return reader.As<std::shared_ptr<Texture>>();
}

void AppendSource(std::string& source, const std::string& file, std::set<std::string>& included) {
    // The file is marked before it is read, so files that include each other end here, and one
    // that is included twice comes in once.
    if (!included.insert(file).second) return;
    for (const std::string& line : Split(Content::ReadFile(file), '\n')) {
        if (line.starts_with("#include")) {
            AppendSource(source, "shaders/" + Trim(line.substr(8), " \"\r"), included);
        } else {
            source += line + '\n';
        }
    }
}

/// While a shader is read, a pass's `source` holds just its defines.
void ReadPass(const Reader& reader, Shader::Pass& pass) {
    for (const Reader& member : reader.Members()) {
        const std::string& key = member.Key();
        if (key == "source") {
            pass.file = "shaders/" + member.Text();
            if (!Content::Exists(pass.file)) member.Fail("there is no such file");
        } else if (key == "defines") {
            // Defines add to the inherited ones, whereas the source and the fields below replace
            // them.
            for (const Reader& name : member.Items()) pass.source += "#define " + name.Text() + '\n';
        } else if (key != "like" && key != "queue" && key != "passes" && !key.starts_with('_') && key != "blend" &&
                   key != "cull" && key != "depthTest" && key != "depthWrite" && key != "depthOffset") {
            member.Fail("a shader has no such field");
        }
    }
    pass.blend = reader.Get("blend", pass.blend);
    pass.cull = reader.Get("cull", pass.cull);
    pass.depthTest = reader.Get("depthTest", pass.depthTest);
    pass.depthWrite = reader.Get("depthWrite", pass.depthWrite);
    pass.depthOffset = reader.Get("depthOffset", pass.depthOffset);
}

void ReadShader(const Reader& reader, Shader& shader, Shader::Pass& common, int depth) {
    if (const std::optional<Reader> like = reader.Find("like")) {
        if (depth > kDeepestLikeness || !Content::Exists(ShaderFile(like->Text())))
            like->Fail("there is no such shader");
        // The ancestor goes first so that this shader's own fields overwrite its values. Its
        // common settings are taken over, but not its list of passes.
        ReadShader(Content::Open(ShaderFile(like->Text())), shader, common, depth + 1);
    }
    shader.queue = reader.Get("queue", shader.queue);
    shader.properties.Merge(ShaderValues::Read(reader));
    ReadPass(reader, common);
}

std::shared_ptr<Shader> Build(const Reader& reader) {
    auto shader = std::make_shared<Shader>();
    Shader::Pass common;
    ReadShader(reader, *shader, common, 0);
    if (const std::optional<Reader> passes = reader.Find("passes")) {
        for (const Reader& pass : passes->Items()) ReadPass(pass, shader->passes.emplace_back(common));
    } else {
        shader->passes.push_back(common);
    }
    for (Shader::Pass& pass : shader->passes) {
        if (pass.file.empty()) reader.Fail("\"source\" is missing");
        // Each pass is a program of its own and needs its includes again, so the set starts empty.
        // The defines are already in the pass's source and so come before the file's text, where
        // its conditions can see them.
        std::set<std::string> included;
        AppendSource(pass.source, pass.file, included);
    }
    return shader;
}

}  // namespace

PropertyId::PropertyId(std::string_view name) {
    static std::map<std::string, int, std::less<>> indices;
    auto found = indices.find(name);
    // The size before the insertion becomes the number: the first name gets 0, the next new one 1.
    if (found == indices.end()) found = indices.emplace(name, static_cast<int>(indices.size())).first;
    index = found->second;
}

ShaderValues ShaderValues::Read(const Reader& reader) {
    ShaderValues values;
    for (const Reader& member : reader.Members()) {
        if (member.Key().starts_with('_')) values.Set(member.Key(), ReadValue(member));
    }
    return values;
}

// Replacing in place keeps each name to one entry, which Find relies on, and may change the
// entry's type. Adding an entry may move the others, so a pointer from Find must not be kept
// across this call.
void ShaderValues::Set(PropertyId id, Entry value) {
    for (auto& [known, entry] : entries) {
        if (known == id) return void(entry = std::move(value));
    }
    entries.emplace_back(id, std::move(value));
}

const ShaderValues::Entry* ShaderValues::Find(PropertyId id) const {
    for (const auto& [known, entry] : entries) {
        if (known == id) return &entry;
    }
    return nullptr;
}

void ShaderValues::Merge(const ShaderValues& other) {
    for (const auto& [id, entry] : other.entries) Set(id, entry);
}

std::shared_ptr<Shader> Shader::Load(const Reader& reader) {
    return RequireAsset<Shader>(reader, "shader");
}

std::shared_ptr<Shader> Shader::Find(std::string_view name) {
    return NamedAsset<Shader>(
        name, [&] { return Content::Exists(ShaderFile(name)) ? Build(Content::Open(ShaderFile(name))) : nullptr; });
}

ShaderValues& Shader::Globals() {
    static ShaderValues globals;
    return globals;
}

}  // namespace qh
