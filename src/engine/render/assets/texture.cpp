/*
 * Makes pixel data from recipes, picture files and strips of cube faces, and reads and writes
 * single pixels. Both base constructors clamp the size, but one leaves the pixels out for
 * RenderTexture, which is why the pixel methods and SavePng test for an empty list. SetPixel does
 * not mark the graphics card's copy stale, so Changed has to follow a batch of edits, as it does
 * in SetFace.
 */
#include "engine/render/assets/texture.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include "engine/base/math/noise.h"
#include "engine/base/system/files.h"
#include "engine/render/internal/asset_cache.h"

namespace qh {
namespace {

// At this size, four bytes a pixel make 268,435,456 bytes, so the offsets that GetPixel and
// SetPixel work out still fit in an int.
constexpr int kLargestSide = 8192;

/// A gradient that runs outwards from the middle, across or up, with noise to roughen it.
std::shared_ptr<Texture> Paint(const Reader& recipe) {
    recipe.AllowOnly({"size", "radial", "across", "up", "noise", "grain", "tile"});
    const int size = recipe.Get("size", 64);
    if (size < 1 || size > kLargestSide) recipe["size"].Fail("out of range");
    // When several are given, radial wins over across, and across over up.
    const char* direction = recipe.Find("radial") ? "radial" : recipe.Find("across") ? "across" : "up";
    const auto gradient = recipe[direction].As<Gradient>();
    const float noise = recipe.Get("noise", 0.0f);
    const float grain = recipe.Get("grain", 8.0f);

    auto texture = std::make_shared<Texture>(size, size);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // Half a pixel is added to sample at pixel centres: with a size of 4, x = 3 gives
            // 0.875. Radially, t is 0 in the middle, 1 at the middle of an edge and about 1.41
            // towards a corner.
            const Vec2 at = (Vec2(x, y) + 0.5f) / static_cast<float>(size);
            const float t = direction[0] == 'r' ? 2.0f * Length(at - 0.5f) : direction[0] == 'a' ? at.x : at.y;
            texture->SetPixel(x, y, gradient.Evaluate(t + noise * (PerlinNoise(at.x * grain, at.y * grain) - 0.5f)));
        }
    }
    texture->wrap = recipe.Get("tile", false) ? Texture::Wrap::Repeat : Texture::Wrap::Clamp;
    texture->filter = Texture::Filter::Mipmapped;
    return texture;
}

}  // namespace

Texture::Texture(int width, int height, Format format) : Texture(width, height, format, WithoutPixels{}) {
    // Uses the clamped members, not the parameters of the same names, so that the list agrees with
    // Width and Height.
    pixels.resize(static_cast<size_t>(this->width) * this->height * static_cast<int>(format));
}

Texture::Texture(int width, int height, Format format, WithoutPixels)
    : width(Clamp(width, 1, kLargestSide)), height(Clamp(height, 1, kLargestSide)), format(format) {}

std::shared_ptr<Texture> Texture::Load(const Reader& reader) {
    if (!reader.IsText()) return SharedAsset<Texture>(reader, Paint);
    return NamedAsset<Texture>(reader.Text(), [&] {
        const std::string file = "textures/" + reader.Text();
        if (!Content::Exists(file)) reader.Fail(fmt::format("there is no {}", file));
        const std::string bytes = Content::ReadFile(file);
        const auto texture = Decode({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
        if (!texture) reader.Fail(fmt::format("{} is no PNG or JPEG picture", file));
        return texture;
    });
}

std::shared_ptr<Texture> Texture::Decode(std::span<const uint8_t> bytes) {
    // The library knows more formats, which a downloaded picture has no business reaching.
    if (bytes.size() < 2 || (bytes[0] != 0x89 && bytes[0] != 0xFF)) return nullptr;
    const auto length = static_cast<int>(bytes.size());
    int width = 0, height = 0, channels = 0;
    // The size is read from the header first, so a picture that is too large is refused before its
    // pixels are decoded.
    if (!stbi_info_from_memory(bytes.data(), length, &width, &height, &channels)) return nullptr;
    if (width > kLargestSide || height > kLargestSide) return nullptr;

    // Picture files hold the top row first, a Texture the bottom row.
    stbi_set_flip_vertically_on_load(true);
    const std::unique_ptr<uint8_t, void (*)(void*)> decoded(
        stbi_load_from_memory(bytes.data(), length, &width, &height, &channels, 4), stbi_image_free);
    if (!decoded) return nullptr;
    // The size checks above keep the constructor from clamping, so its list is as long as the
    // decoded data, which is forced to four channels: a 3 by 2 picture has 24 bytes in both.
    auto texture = std::make_shared<Texture>(width, height);
    std::copy_n(decoded.get(), texture->pixels.size(), texture->pixels.begin());
    texture->filter = Filter::Mipmapped;
    return texture;
}

bool Texture::SavePng(const std::filesystem::path& path) const {
    std::string png;
    // The encoder may hand over its output in pieces, so they are joined in memory and written to
    // the file in one go.
    const auto append = [](void* to, void* data, int size) {
        static_cast<std::string*>(to)->append(static_cast<const char*>(data), size);
    };
    stbi_flip_vertically_on_write(true);
    return !pixels.empty() &&
           stbi_write_png_to_func(append, &png, width, height, static_cast<int>(format), pixels.data(), 0) &&
           Files::Write(path, png);
}

Color Texture::GetPixel(int x, int y) const {
    if (pixels.empty()) return kClear;
    const uint8_t* pixel =
        &pixels[(Clamp(y, 0, height - 1) * width + Clamp(x, 0, width - 1)) * static_cast<int>(format)];
    if (format == Format::Single) return Color::FromBytes(*pixel, *pixel, *pixel, *pixel);
    return Color::FromBytes(pixel[0], pixel[1], pixel[2], pixel[3]);
}

void Texture::SetPixel(int x, int y, Color color) {
    if (pixels.empty() || x < 0 || y < 0 || x >= width || y >= height) return;
    const int channels = static_cast<int>(format);
    for (int i = 0; i < channels; ++i) {
        // A channel of 0.2 is stored as 51, and anything above 1 as 255.
        pixels[(y * width + x) * channels + i] = static_cast<uint8_t>(RoundToInt(Clamp01(color.ToVec4()[i]) * 255.0f));
    }
}

CubeTexture::CubeTexture(int size, Format format) : Texture(size, size * kFaces, format) {
    wrap = Wrap::Clamp;
}

std::shared_ptr<CubeTexture> CubeTexture::Load(const Reader& reader) {
    const std::shared_ptr<Texture> strip = Texture::Load(reader);
    std::shared_ptr<CubeTexture> cube = strip ? FromStrip(*strip) : nullptr;
    if (!cube) reader.Fail("not a strip of six square faces side by side");
    return cube;
}

std::shared_ptr<CubeTexture> CubeTexture::FromStrip(const Texture& strip) {
    auto cube = std::make_shared<CubeTexture>(strip.Height(), strip.PixelFormat());
    // Face 2 of a strip 256 high starts at x = 512. Whatever lies beyond the sixth face is
    // ignored, and a strip that is too narrow makes SetFace return false.
    for (int face = 0; face < kFaces; ++face) {
        if (!cube->SetFace(face, strip, face * cube->Size(), 0)) return nullptr;
    }
    // Pictures from Decode ask for mipmaps, which the cube does not take over: it uses Linear
    // instead.
    cube->filter = strip.filter == Filter::Nearest ? Filter::Nearest : Filter::Linear;
    return cube;
}

bool CubeTexture::SetFace(int face, const Texture& source, int x, int y) {
    const int size = Size();
    if (face < 0 || face >= kFaces || x < 0 || y < 0 || x + size > source.Width() || y + size > source.Height()) {
        return false;
    }
    for (int row = 0; row < size; ++row) {
        for (int column = 0; column < size; ++column) {
            // Row 0 of face 2, at a size of 256, lands in row 512 of the stack. Going through
            // Color lets the two textures differ in format.
            SetPixel(column, face * size + row, source.GetPixel(x + column, y + row));
        }
    }
    Changed();
    return true;
}

RenderTexture::RenderTexture(int width, int height, Format format, Depth depth, int samples)
    : Texture(width, height, format, WithoutPixels{}), depth(depth), samples(samples) {
    wrap = Wrap::Clamp;
}

}  // namespace qh
