/*
 * Turns a material's pass into current OpenGL state. UseMaterial picks the program for the present
 * global defines and for rigid or skinned vertices, compiles it if it is new, then sets blending,
 * culling and depth and sends every uniform the program uses. The uniforms are listed once, after
 * linking, and each later use looks their values up in the material by property. Programs are kept
 * with the pass, so changing the defines adds variants and returning to earlier defines finds the
 * old ones.
 */
#include "engine/render/internal/gl/program.h"

#include <algorithm>
#include <map>

#include "engine/base/text/log.h"
#include "engine/render/assets/global_defines.h"
#include "engine/render/internal/gl/resources.h"

namespace qh::Gl {
namespace {

// One active uniform as the linked program reports it. `length` is the element count of an array
// and 1 otherwise; `textureUnit` matters only for samplers.
struct Uniform {
    PropertyId id;
    GLint location = -1;
    GLenum type = 0;
    GLint length = 1;
    int textureUnit = 0;
};

// New becomes Ready or Broken in Compile and does not change again, so a broken program is
// reported once and not retried.
struct Program {
    enum class State { New, Ready, Broken };

    Name name{Name::Kind::Program};
    State state = State::New;
    std::vector<Uniform> uniforms;
};

/// Rigid, then skinned, for each text of the global defines.
using Variants = std::map<std::string, std::array<Program, 2>, std::less<>>;

/// A list of floats too long for a uniform array, which a shader reads as a texture one row high.
struct Table {
    Name texture{Name::Kind::Texture};
    std::vector<float> sent;
};

/// Returns the compiler's complaint, or nothing.
std::string AttachStage(GLuint program, GLenum stage, const std::string& source, bool skinned) {
    // The version line has to come first in GLSL, and the defines before the source they steer.
    // Both stages are compiled from the same source, which tells them apart by VERTEX and
    // FRAGMENT.
    const std::array texts{"#version 330 core\n", stage == GL_VERTEX_SHADER ? "#define VERTEX\n" : "#define FRAGMENT\n",
                           skinned ? "#define SKINNED\n" : "", GlobalDefines::Text().c_str(), source.c_str()};
    const GLuint shader = glCreateShader(stage);
    glShaderSource(shader, texts.size(), texts.data(), nullptr);
    glCompileShader(shader);
    GLint compiled = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    std::array<char, 1024> complaint{};
    if (!compiled) glGetShaderInfoLog(shader, complaint.size(), nullptr, complaint.data());
    glAttachShader(program, shader);
    // An attached shader is only marked here; it goes away together with its program.
    glDeleteShader(shader);
    return complaint.data();
}

void FindUniforms(Program& program) {
    for (auto [name, binding] : {std::pair("Scene", kSceneBlock), {"Skin", kSkinBlock}}) {
        const GLuint block = glGetUniformBlockIndex(program.name, name);
        // A shader that does not use a block has no index for it.
        if (block != GL_INVALID_INDEX) glUniformBlockBinding(program.name, block, binding);
    }
    // glUniform1i writes to the current program, so the program has to be in use before samplers
    // get their units.
    glUseProgram(program.name);
    GLint count = 0;
    glGetProgramiv(program.name, GL_ACTIVE_UNIFORMS, &count);
    int textureUnits = 0;
    for (GLint i = 0; i < count; ++i) {
        std::array<char, 128> text{};
        GLint length = 0;
        GLenum type = 0;
        glGetActiveUniform(program.name, i, text.size(), nullptr, &length, &type, text.data());
        const std::string_view name = text.data();
        // An array is reported as "name[0]", while properties go by the bare name, so "weights[0]"
        // is looked up as "weights".
        Uniform uniform{name.substr(0, name.find('[')), glGetUniformLocation(program.name, text.data()), type, length};
        // Members of uniform blocks are active uniforms too but have no location; they are filled
        // through SendBlock.
        if (uniform.location < 0) continue;
        if (type == GL_SAMPLER_2D || type == GL_SAMPLER_CUBE) {
            uniform.textureUnit = textureUnits++;
            glUniform1i(uniform.location, uniform.textureUnit);
        }
        program.uniforms.push_back(uniform);
    }
}

// A failed vertex stage skips the fragment stage, so that the log shows the first complaint.
// Linking runs regardless, and its own log is used only when both stages compiled.
void Compile(Program& program, const Shader& shader, const Shader::Pass& pass, bool skinned) {
    std::string complaint = AttachStage(program.name, GL_VERTEX_SHADER, pass.source, skinned);
    if (complaint.empty()) complaint = AttachStage(program.name, GL_FRAGMENT_SHADER, pass.source, skinned);
    glLinkProgram(program.name);
    GLint linked = GL_FALSE;
    glGetProgramiv(program.name, GL_LINK_STATUS, &linked);
    program.state = linked && complaint.empty() ? Program::State::Ready : Program::State::Broken;
    if (program.state == Program::State::Ready) return FindUniforms(program);

    std::array<char, 1024> linker{};
    glGetProgramInfoLog(program.name, linker.size(), nullptr, linker.data());
    Log::Error("{}: shader '{}' does not compile: {}", pass.file, shader.name,
               complaint.empty() ? linker.data() : complaint);
}

// One texture is kept for each unit and uploaded again only when the list differs from the one
// last sent there. Materials that take turns on a unit with different lists therefore upload at
// each switch.
void BindTable(GLint unit, const std::vector<float>& values) {
    static std::map<GLint, Table> tables;
    Table& table = tables[unit];
    glBindTexture(GL_TEXTURE_2D, table.texture);
    if (table.sent == values) return;
    table.sent = values;
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R32F, values.size(), 1, 0, GL_RED, GL_FLOAT, values.data());
    // The default filter expects mipmaps, and without them the texture would be incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
}

// Every sampler gets something to read: the depth picture, a table, the material's texture, or
// plain white of the right kind. `value` may be null, which std::get_if accepts and answers with
// null.
void SetSampler(const Uniform& uniform, const ShaderValues::Entry* value, const RenderTexture* depthSource) {
    static const PropertyId kCameraDepth = "_CameraDepth";
    static const Texture white = [] {
        Texture texture(1, 1);
        texture.SetPixel(0, 0, kWhite);
        return texture;
    }();
    static const CubeTexture whiteCube = [] {
        CubeTexture cube(1);
        std::fill(cube.pixels.begin(), cube.pixels.end(), std::uint8_t(255));
        return cube;
    }();
    // The unit has to be active before the calls below, which bind to whichever unit is.
    glActiveTexture(GL_TEXTURE0 + uniform.textureUnit);
    if (uniform.id == kCameraDepth && depthSource) return glBindTexture(GL_TEXTURE_2D, BindTexture(*depthSource).depth);
    if (const auto* table = std::get_if<std::vector<float>>(value)) return BindTable(uniform.textureUnit, *table);
    const auto* texture = std::get_if<std::shared_ptr<Texture>>(value);
    // A sampler takes only a picture of its own kind.
    const Texture* given = texture ? texture->get() : nullptr;
    const bool cube = uniform.type == GL_SAMPLER_CUBE;
    if (given && (dynamic_cast<const CubeTexture*>(given) != nullptr) != cube) given = nullptr;
    BindTexture(given ? *given : cube ? static_cast<const Texture&>(whiteCube) : white);
}

// Lists are cut to the array's length: with 5 values for 8 elements, 5 are sent and the other 3
// are not written. A single number fills all components, so 2 given to a vec3 becomes (2, 2, 2),
// and a missing value becomes zero.
void SetNumbers(const Uniform& uniform, const ShaderValues::Entry* value) {
    const auto fitting = [&](const auto& list) { return std::min(uniform.length, GLint(list.size())); };
    if (const auto* floats = std::get_if<std::vector<float>>(value)) {
        return glUniform1fv(uniform.location, fitting(*floats), floats->data());
    }
    if (const auto* vectors = std::get_if<std::vector<Vec4>>(value)) {
        return glUniform4fv(uniform.location, fitting(*vectors), reinterpret_cast<const float*>(vectors->data()));
    }
    Vec4 v(0.0f);
    if (const auto* number = std::get_if<float>(value)) v = Vec4(*number);
    if (const auto* vector = std::get_if<Vec4>(value)) v = *vector;
    switch (uniform.type) {
        case GL_INT: return glUniform1i(uniform.location, ToInt(v.x));
        case GL_FLOAT: return glUniform1f(uniform.location, v.x);
        case GL_FLOAT_VEC2: return glUniform2f(uniform.location, v.x, v.y);
        case GL_FLOAT_VEC3: return glUniform3f(uniform.location, v.x, v.y, v.z);
        case GL_FLOAT_VEC4: return glUniform4f(uniform.location, v.x, v.y, v.z, v.w);
    }
}

void Switch(GLenum capability, bool on) {
    on ? glEnable(capability) : glDisable(capability);
}

// With Alpha, a source alpha of 0.25 gives a quarter of the source plus three quarters of the
// target. Multiply scales the target by the source, so 0.5 over 0.8 gives 0.4.
void SetBlend(Shader::Blend blend) {
    // The target's alpha is left alone, so that a picture stays opaque.
    const auto set = [](GLenum source, GLenum target) { glBlendFuncSeparate(source, target, GL_ZERO, GL_ONE); };
    Switch(GL_BLEND, blend != Shader::Blend::Off);
    switch (blend) {
        case Shader::Blend::Off: return;
        case Shader::Blend::Alpha: return set(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        case Shader::Blend::Add: return set(GL_SRC_ALPHA, GL_ONE);
        case Shader::Blend::Premultiplied: return set(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        case Shader::Blend::Multiply: return set(GL_DST_COLOR, GL_ZERO);
    }
}

void SetState(const Shader::Pass& pass) {
    SetBlend(pass.blend);
    Switch(GL_CULL_FACE, pass.cull != Shader::Cull::Off);
    glCullFace(pass.cull == Shader::Cull::Front ? GL_FRONT : GL_BACK);
    // GL_ALWAYS stands in for no test, because disabling GL_DEPTH_TEST would stop depth writes as
    // well.
    glDepthFunc(pass.depthTest ? GL_LEQUAL : GL_ALWAYS);
    glDepthMask(pass.depthWrite);
    Switch(GL_POLYGON_OFFSET_FILL, pass.depthOffset != 0.0f);
    glPolygonOffset(pass.depthOffset, pass.depthOffset);
}

}  // namespace

// Values are sent on every call, since the material may have changed since its last use. The
// material must have a shader.
bool UseMaterial(const Material& material, int passIndex, bool skinned, const RenderTexture* depthSource) {
    const Shader& shader = *material.GetShader();
    if (passIndex < 0 || passIndex >= std::ssize(shader.passes)) return false;
    const Shader::Pass& pass = shader.passes[passIndex];
    // The defines' full text is the key, and `skinned` picks 0 for the rigid program or 1 for the
    // skinned one.
    Program& program = pass.gpu.As<Variants>().try_emplace(GlobalDefines::Text()).first->second[skinned];
    if (program.state == Program::State::New) Compile(program, shader, pass, skinned);
    if (program.state == Program::State::Broken) return false;

    glUseProgram(program.name);
    SetState(pass);
    for (const Uniform& uniform : program.uniforms) {
        const ShaderValues::Entry* value = material.Resolve(uniform.id);
        uniform.type == GL_SAMPLER_2D || uniform.type == GL_SAMPLER_CUBE ? SetSampler(uniform, value, depthSource)
                                                                         : SetNumbers(uniform, value);
    }
    return true;
}

}  // namespace qh::Gl
