#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/base/math/color.h"
#include "engine/render/assets/gpu_copy.h"

namespace qh {

class Reader;

/// A picture, its rows running from the bottom up. After editing the pixels, call Changed.
class Texture {
public:
    /// The value is the number of bytes in a pixel. A shader finds a single channel in all of r, g, b and a.
    enum class Format { Single = 1, Rgba = 4 };
    enum class Filter { Nearest, Linear, Mipmapped };
    enum class Wrap { Repeat, Clamp };

    /// All transparent black.
    Texture(int width, int height, Format format = Format::Rgba);
    virtual ~Texture() = default;

    /// The name of a PNG or JPEG file in content/textures, or a recipe.
    static std::shared_ptr<Texture> Load(const Reader& reader);
    /// From the bytes of a PNG or JPEG file; null if they are neither.
    static std::shared_ptr<Texture> Decode(std::span<const std::uint8_t> bytes);
    bool SavePng(const std::filesystem::path& path) const;

    int Width() const { return width; }
    int Height() const { return height; }
    Format PixelFormat() const { return format; }

    /// Reads the nearest edge when outside.
    Color GetPixel(int x, int y) const;
    /// Does nothing when outside. A single channel takes the red.
    void SetPixel(int x, int y, Color color);
    void Changed() { gpu.MarkStale(); }

    std::string name;
    std::vector<std::uint8_t> pixels;
    Filter filter = Filter::Linear;
    Wrap wrap = Wrap::Repeat;
    GpuCopy gpu;

protected:
    struct WithoutPixels {};
    Texture(int width, int height, Format format, WithoutPixels);

private:
    int width;
    int height;
    Format format;
};

/// A panoramic picture: six square faces, in the order +X, -X, +Y, -Y, +Z, -Z, which its pixels hold one above the
/// other, the first at the bottom. A shader samples it by direction.
class CubeTexture : public Texture {
public:
    static constexpr int kFaces = 6;

    explicit CubeTexture(int size, Format format = Format::Rgba);

    /// From a content picture that is a strip of six faces side by side.
    static std::shared_ptr<CubeTexture> Load(const Reader& reader);
    /// Null when the strip is narrower than six faces of its height.
    static std::shared_ptr<CubeTexture> FromStrip(const Texture& strip);

    int Size() const { return Width(); }
    /// Copies the square of the face's size at (x, y) of `source` into the face; false, and nothing copied, when the
    /// square does not lie wholly inside `source` or there is no such face.
    bool SetFace(int face, const Texture& source, int x, int y);
};

/// A texture that is drawn into. Its pixels live on the graphics card alone: see Graphics::ReadPixels.
class RenderTexture : public Texture {
public:
    /// A camera's target needs depth.
    enum class Depth { Without, With };

    RenderTexture(int width, int height, Format format = Format::Rgba, Depth depth = Depth::Without, int samples = 1);

    bool HasDepth() const { return depth == Depth::With; }
    int Samples() const { return samples; }

private:
    Depth depth;
    int samples;
};

}  // namespace qh
