#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>

#include "engine/base/text/log.h"
#include "engine/base/text/text_builder.h"
#include "engine/net/net_listener.h"
#include "game/flow/action_button.h"
#include "game/net/base_network_object.h"

namespace qh {

class Camera;
class DetailSystem;
class Material;
class OcclusionSystem;
class TextMesh;

/// An in-headset developer panel of world text. While the setting `allow_debug_info` is on, a button cycles it through
/// pages of figures, and Y acts on the page shown. After a lost connection it shows a red screen instead.
class UIDemoDebugInfo : public BaseNetworkObject {
public:
    enum class InfoMode {
        None = 0,
        Performance = 1,
        Performance2 = 2,
        Network = 3,
        Voip = 4,
        RenderInfo = 5,
        Logs = 6,
        AudioStatus = 7,
        AudioList = 8,
        ConnectionLost = 9,
    };

    static constexpr int kMaxText = 4096;
    static constexpr int kSavedLogLines = 25;

    static void Describe(Type<UIDemoDebugInfo>& type);

    /// The page that a press of the cycling button leads to.
    static InfoMode NextMode(InfoMode mode);
    /// Ignored offline, while quitting, and once the round is over.
    void HandleDisconnect(DisconnectCause cause);
    /// Takes one logged line into the saved lines; an error's text after its first line break is its trace.
    void KeepLogLine(Log::Level level, std::string_view text);

    ActionFlowData::ActionButton button = ActionFlowData::ActionButton::B;
    Ref<TextMesh> debugText;
    Ref<TextMesh> errorText;
    float nextUpdateTime = 0.0f;
    std::shared_ptr<Material> textMaterial;
    bool subscribed = false;
    bool disconnected = false;
    bool ombrelWasEnabled = false;
    InfoMode visibleMode = InfoMode::None;
    float fps = 72.0f;
    bool allowInfo = true;
    std::string networkError;
    TextBuilder textBuilder{kMaxText};
    std::string textStr = std::string(kMaxText, ' ');
    bool gatheringLogs = false;
    std::array<std::string, kSavedLogLines> savedLogLines;
    Vec3 savedPosition;
    bool profilerEnabled = false;  ///< the memory block of the render page
    Ref<DetailSystem> detailSystem;
    Ref<OcclusionSystem> occlusionSystem;

private:
    void OnStart() override;
    void OnFrame() override;
    void OnDestroy() override;

    void Subscribe(bool on);
    void GatherLogs();
    void Advance();
    void MoveAside();
    void WritePage(InfoMode page, bool y);
    void WriteRenderInfo();
    void WriteSounds(bool list);
    void Append(std::string_view text);
    void Redraw(Camera& camera);

    std::optional<Log::Capture> logs;  ///< drained once a frame
};

class TextMesh;

/// A screen panel of the room's players, the server, the room and the traffic, while connected.
class GameStatsUI : public Component {
public:
    static void Describe(Type<GameStatsUI>& type);

    bool showPlayers = true;
    bool showServer = true;
    bool showRoom = true;
    bool showTraffic = true;

private:
    void OnStart() override;
    void OnFrame() override;

    Ref<TextMesh> playerName;
    Ref<TextMesh> serverText;
    Ref<TextMesh> roomText;
    Ref<TextMesh> trafficText;
};

}  // namespace qh
