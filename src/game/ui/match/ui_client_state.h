#pragma once

#include "engine/base/text/text_builder.h"
#include "engine/scene/component.h"

namespace qh {

class ActionFlow;
class AvatarBase;
class GameMode;
class TextMesh;

/// Column widths of the scoreboards, and the fixed buffers that their columns are written into.
struct ScoreDisplayConstraints {
    static constexpr int MAX_NAME_CHARS = 20;
    static constexpr int MAX_KILL_CHARS = 3;
    static constexpr int MAX_DEATH_CHARS = 3;
    static constexpr int MAX_SCORE_CHARS = 6;
    static constexpr int NUM_EXTRA_CHARS_PER_LINE = 2;  ///< room for the line break
    static constexpr int NUM_INDICATOR_CHARS = 2;       ///< the local player's "> ", once a names column

    /// A builder of `additionalChars + numPlayers * (maxChars + NUM_EXTRA_CHARS_PER_LINE)` characters, and a string
    /// of blanks that holds whatever the builder can, with room for a terminating NUL behind it.
    static void InitializeBuffers(TextBuilder& builder, std::string& text, int numPlayers, int maxChars,
                                  int additionalChars);
    static void InitializeNamesBuffers(TextBuilder& builder, std::string& text, int numPlayers);
    static void InitializeKillsBuffers(TextBuilder& builder, std::string& text, int numPlayers);
    static void InitializeDeathsBuffers(TextBuilder& builder, std::string& text, int numPlayers);
    static void InitializeScoresBuffers(TextBuilder& builder, std::string& text, int numPlayers);
};

/// A match panel in the world, tied to the game mode whose object is its parent. Its flows "show" and "hide" do the
/// visual work; the panel re-fills its texts when shown, when told, or on a real-time timer.
class UIClientState : public Component {
public:
    static void Describe(Type<UIClientState>& type);

    /// For FastList::Sort: those who have played by more kills, then fewer deaths; the rest after them; ties and the
    /// rest by name whatever its case; empty entries last.
    static int SortPlayersByKillsDeathsName(Ref<AvatarBase> a, Ref<AvatarBase> b);
    /// The local player, the others by name whatever its case, and then empty entries.
    static int SortPlayersByLocalPlayerAlwaysFirst(Ref<AvatarBase> a, Ref<AvatarBase> b);
    /// Higher score first, then by name; empty entries last.
    static int SortPlayersByScorePointsName(Ref<AvatarBase> a, Ref<AvatarBase> b);

    /// Copies the builder into the string's own storage, ends it with a NUL and hands it to the text, which shows
    /// what comes before the NUL. The string keeps its length.
    static void UpdateText(const TextBuilder& builder, std::string& text, Ref<TextMesh> target);

    virtual void Show();
    virtual void Hide();
    virtual void Refresh();

    bool IsVisible() const { return isVisible; }
    void SetVisible(bool value) { isVisible = value; }

    Ref<GameMode> gameModeParent;
    bool autoRefresh = false;
    float refreshDelaySecs = 0.5f;
    Ref<ActionFlow> showActions;
    Ref<ActionFlow> hideActions;
    float nextRefreshTime = 0.0f;  ///< real seconds since start-up

protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnLateFrame() override;

    virtual void SubscribeToEvents();
    virtual void UnsubscribeFromEvents();
    void GameMode_OnHideClientUI(Ref<GameMode> gameMode);
    void DefaultShowEventHandler(Ref<GameMode> gameMode, bool show);

    /// Whether the creation found the mode and both flows.
    bool IsSetUp() const { return gameModeParent && showActions && hideActions; }
    /// For the errors that name the panel.
    std::string ClassName() const;

    bool isVisible = false;
};

}  // namespace qh
