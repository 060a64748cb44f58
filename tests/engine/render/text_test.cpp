/*
 * Checks how rich text becomes laid-out letters and then a coloured mesh. The fixture is itself a
 * Stage and holds one label, which the tests change through its setters and public fields. Shown
 * reads the layout back as a string, and LetterColors reads the mesh, so the two stages are tested
 * apart.
 */
#include "engine/render/text/font.h"
#include "engine/render/text/text_mesh.h"
#include "support/stage.h"

namespace qh {
namespace {

using testing::ElementsAre;

// Stage is a base, so it is complete before the label's initializer calls its Add.
class WorldText : public testing::Test, public Stage {
protected:
    /// The letters as laid out, with a "|" where the baseline drops. For ASCII.
    std::string Shown(std::string_view text) {
        label.SetText(text);
        std::string shown;
        const std::vector<TextLayout::Letter>& letters = label.Layout().Letters();
        for (size_t i = 0; i < letters.size(); ++i) {
            if (i > 0 && letters[i].pen.y < letters[i - 1].pen.y) shown += '|';
            // The offset counts bytes of the source text, tags included. Letters without a glyph
            // are skipped here, but still mark a drop of the baseline, which is how an empty line
            // shows as "||".
            if (letters[i].glyph) shown += text[letters[i].offset];
        }
        return shown;
    }

    std::vector<Color> LetterColors() {
        const Mesh& mesh = *label.CurrentMesh();
        std::vector<Color> colors;
        // Each letter has four vertices, and the first stands for all.
        for (size_t i = 0; i < mesh.colors.size(); i += 4) colors.push_back(mesh.colors[i]);
        return colors;
    }

    TextMesh& label = Add<TextMesh>(R"({"TextMesh": {"font": "DejaVu Sans Mono", "fontSize": 10}})");
};

TEST_F(WorldText, ShowsAllButTagsAndWrapsAtSpaces) {
    using namespace std::string_view_literals;
    EXPECT_EQ(Shown("<b>a</b><color=#ff0000>b</color></color></b>"), "ab");
    // An unknown tag, an unknown colour and an unclosed tag are shown as plain text.
    EXPECT_EQ(Shown("1 < 2 <i> <color=plaid> <b"), "1 < 2 <i> <color=plaid> <b");
    EXPECT_EQ(Shown(EscapeRichText("<b><lt>")), "<b><lt>");
    // The sv literal keeps the bytes after the zero, and the label must stop at it.
    EXPECT_EQ(Shown("12\0stale"sv), "12");
    EXPECT_EQ(Shown("a\r\n\nb"), "a||b");

    // 4.5 / 0.602 = 7.47. The space that ends "one two " may hang over the edge.
    label.width = 4.5f;  // seven letters
    EXPECT_EQ(Shown("one two three four"), "one two |three |four");
    EXPECT_EQ(Shown("unbreakable"), "unbreak|able");
    // The text stays the same, so the changed field alone must bring about a new layout.
    label.overflow = TextOverflow::Shrink;
    EXPECT_EQ(Shown("unbreakable"), "unbreakable");
    EXPECT_FLOAT_EQ(label.PreferredWidth(), 4.5f);
}

TEST_F(WorldText, LiesRoundItsOriginAsAligned) {
    label.SetText("HHHH");
    EXPECT_NEAR(label.PreferredWidth(), 4 * 0.602f, 0.01f);
    EXPECT_THAT(label.CurrentMesh()->bounds.center, IsNear(kZero, 0.03f));
    label.alignment = TextAlignment::Left;
    label.anchor = TextAnchor::Top;
    // The text now starts at the origin and hangs below it: half of the width 2.408 is 1.204.
    EXPECT_THAT(label.CurrentMesh()->bounds.center, IsNear({1.204f, -0.6f, 0.0f}, 0.03f));
}

TEST_F(WorldText, ColoursNestAndARangeFadesUntilTheTextChanges) {
    label.SetText("é<color=red>b<color=blue>c</color>d</color>");
    label.SetColor(kGreen.WithAlpha(0.5f));
    // The range is in bytes: it starts after the two bytes of "é" and takes in b at byte 13, but
    // not c at byte 26. The fade multiplies the label's alpha, 0.5 * 0.5 = 0.25.
    label.SetLetterAlpha(2, 14, 0.5f);
    EXPECT_THAT(LetterColors(), ElementsAre(kGreen.WithAlpha(0.5f), kRed.WithAlpha(0.25f), kBlue.WithAlpha(0.5f),
                                            kRed.WithAlpha(0.5f)));
    label.SetText("xyz");
    EXPECT_THAT(LetterColors(), testing::Each(kGreen.WithAlpha(0.5f)));

    const int revision = label.CurrentMesh()->revision;
    label.SetText("xyz");
    // Setting an equal text must not rebuild the mesh.
    EXPECT_EQ(label.CurrentMesh()->revision, revision);
}

TEST_F(WorldText, BorrowsLettersFromOtherFontsAndSurvivesBrokenBytes) {
    Font& serif = Font::Find("DejaVu Serif", false);
    EXPECT_NE(serif.GetGlyph(U'א').face, serif.GetGlyph(U'a').face);
    EXPECT_TRUE(serif.GetGlyph(U'א').hasInk);

    label.SetText("Ж\xff\xe2\x82");
    // One letter for the two bytes of "Ж" and one for each of the three broken bytes.
    EXPECT_EQ(LetterColors().size(), 4u);
}

}  // namespace
}  // namespace qh
