#pragma once

#include "engine/base/inline_list.h"
#include "engine/render/components/generated_renderer.h"
#include "engine/render/text/text_layout.h"

namespace qh {

/// Text in the world, read by someone who looks along the object's forward axis. Its style may be changed at any time.
class TextMesh : public GeneratedRenderer, public TextStyle {
public:
    static void Describe(Type<TextMesh>& type);

    TextMesh();

    const std::string& Text() const { return text; }
    /// A different text has all its letters at full alpha again.
    void SetText(std::string_view value);
    /// Room for a text of so many bytes, so that setting one up to that long allocates nothing.
    void Reserve(size_t bytes) { text.reserve(bytes); }
    Color GetColor() const { return color; }
    /// Its alpha also applies to letters that a tag has coloured.
    void SetColor(Color value);

    /// Fades the letters that start at the bytes from `first` up to, but not including, `end` of the text.
    void SetLetterAlpha(int first, int end, float alpha);
    float LetterAlpha(int offset) const;

    const TextLayout& Layout();
    /// Metres of the widest line.
    float PreferredWidth() { return Layout().Size().x; }

private:
    void Generate(Mesh& mesh) override;
    void AddLetters(Mesh& mesh) const;

    std::string text;
    Color color = kWhite;
    /// Ranges of bytes of the text and their alpha, a later one over an earlier: a few lines that fade every frame
    /// then ask for no memory.
    struct Fade {
        int first;
        int end;
        float alpha;
    };
    InlineList<Fade, 8> fades;
    TextLayout layout;
    TextStyle laidOutStyle;
    bool isLaidOut = false;
    int builtGeneration = -1;  ///< That of the glyph atlas, while the mesh is up to date.
};

}  // namespace qh
