/*
 * Draws two developer panels of world text. The larger one reads its buttons each frame, drains
 * the captured log, picks a page, builds that page in a bounded text builder and hands the result
 * to a text mesh, as a rule once a second. A disconnect event switches it over to the
 * connection-lost page, whatever page was chosen. The smaller panel simply rewrites its room and
 * traffic texts every frame while the client is connected.
 */
#include "game/presentation/debug/debug_info_panel.h"

#include "engine/audio/sound.h"
#include "engine/base/system/memory_stats.h"
#include "engine/base/text/format.h"
#include "engine/base/text/text.h"
#include "engine/net/backend.h"
#include "engine/net/network.h"
#include "engine/render/text/text_mesh.h"
#include "engine/scene/loading/scenes.h"
#include "engine/scene/time.h"
#include "engine/xr/headset.h"
#include "game/app/game_manager.h"
#include "game/app/game_settings.h"
#include "game/app/game_versions.h"
#include "game/core/game_utils.h"
#include "game/flow/general/on_button.h"
#include "game/match/game_mode.h"
#include "game/net/net_manager.h"
#include "game/net/voice/voip_manager.h"
#include "game/presentation/screen/screen_fader.h"
#include "game/presentation/screen/screen_flash.h"
#include "game/presentation/visibility/detail_system.h"
#include "game/presentation/visibility/occlusion_system.h"

namespace qh {
namespace {

using enum UIDemoDebugInfo::InfoMode;
using ActionFlowData::ActionButton;
using ActionFlowData::OnButton;

// Added to the panel's local position while the Voip and Logs pages are shown.
constexpr Vec3 kAside{-2.0f, 0.0f, 3.5f};
constexpr float kBytesPerMegabyte = 1024.0f * 1024.0f;
constexpr std::string_view kFoveationNames[] = {"Off", "Low", "Medium", "High", "HighTop"};

// Null when either the child or its text component is missing.
Ref<TextMesh> FindText(Object& root, std::string_view child) {
    const Ref<Object> found = root.Find(child);
    return found ? found->GetComponent<TextMesh>() : Ref<TextMesh>();
}

void Show(const Ref<TextMesh>& text, bool show) {
    if (text) text->GetObject().SetActive(show);
}

}  // namespace

void UIDemoDebugInfo::Describe(Type<UIDemoDebugInfo>& type) {
    QH_FIELDS(type.Base<BaseNetworkObject>(), button);
}

UIDemoDebugInfo::InfoMode UIDemoDebugInfo::NextMode(InfoMode mode) {
    switch (mode) {
        case None: return Performance;
        case Performance: return Performance2;
        // Network needs its InfoMode in front, because the bare name would clash with qh::Network.
        case Performance2: return InfoMode::Network;
        case InfoMode::Network: return Voip;
        case Voip: return RenderInfo;
        case RenderInfo: return Logs;
        case Logs: return AudioStatus;
        case AudioStatus: return AudioList;
        // Closes the cycle after AudioList. ConnectionLost also lands here, as it is not part of
        // the cycle.
        default: return None;
    }
}

void UIDemoDebugInfo::OnStart() {
    debugText = FindText(GetObject(), "status_text");
    errorText = FindText(GetObject(), "error_text");
    if (!debugText) Log::Error("[UIDemoDebugInfo] ERROR couldn't find 'status_text' TextMesh");
    if (!errorText) Log::Error("[UIDemoDebugInfo] ERROR couldn't find 'error_text' TextMesh");
    // Leaves before the subscription below, so a panel without its texts does not react to
    // disconnects.
    if (!debugText || !errorText) return SetEnabled(false);
    allowInfo = GameSettings::GetBool(GameSettings::allow_debug_info);
    detailSystem = Scenes::Find<DetailSystem>();
    occlusionSystem = Scenes::Find<OcclusionSystem>();
    NetManager::OnDisconnectError.Subscribe(this, &UIDemoDebugInfo::HandleDisconnect);
}

void UIDemoDebugInfo::OnDestroy() {
    NetManager::OnDisconnectError.Unsubscribe(this);
    logs.reset();
    // Must fall together with the capture: GatherLogs takes a true flag to mean that logs holds a
    // value.
    gatheringLogs = false;
}

// Once this sets disconnected, OnFrame stays on the connection-lost page and stops gathering logs,
// so the saved lines remain as they were at the time of the loss.
void UIDemoDebugInfo::HandleDisconnect(DisconnectCause cause) {
    if (qh::Network::IsOffline() || GameManager::IsQuitting()) return;
    if (GameMode::RoundOver()) {
        return Log::Error("[DebugInfo] Ignoring DISCONNECT as ombrel is on and round is over!");
    }
    networkError = EnumName(cause);
    disconnected = true;
}

// Saved lines run from newest to oldest. A new entry pushes the others towards the end, where the
// oldest drop out.
void UIDemoDebugInfo::KeepLogLine(Log::Level level, std::string_view text) {
    const std::string stamp = fmt::format("{:.3f}", Time::Real());
    if (level != Log::Level::Error) {
        std::shift_right(savedLogLines.begin(), savedLogLines.end(), 1);
        savedLogLines[0] = level == Log::Level::Warning ? fmt::format("<color=yellow>[{}] {}</color>", stamp, text)
                                                        : fmt::format("[{}] {}", stamp, text);
        return;
    }
    // Without a line break find returns npos, and substr then yields the whole text as the
    // message. For "A\nB\n\nC" the message is "A" and the trace holds B and C, each indented by
    // four spaces and ending in a line break.
    const std::size_t lineEnd = text.find('\n');
    const std::string_view message = text.substr(0, lineEnd);
    std::string trace;
    if (lineEnd != std::string_view::npos) {
        for (const std::string& line : Split(text.substr(lineEnd + 1), '\n')) {
            if (!line.empty()) trace += "    " + line + "\n";
        }
    }
    // An error takes two slots, the message first and its trace after it, so the array moves by
    // two.
    std::shift_right(savedLogLines.begin(), savedLogLines.end(), 2);
    savedLogLines[1] = std::move(trace);
    savedLogLines[0] = fmt::format("<color=red>[{}] {}</color>", stamp, message);
}

// The first call just opens the capture; later calls empty it. OnFrame does this even while no
// page is shown, so that the Logs page has something to show when it is opened.
void UIDemoDebugInfo::GatherLogs() {
    if (!gatheringLogs) {
        gatheringLogs = true;
        logs.emplace();
        return;
    }
    for (const Log::Capture::Line& line : logs->Take()) KeepLogLine(line.level, line.text);
}

// Must be paired with the restoring step in Advance. A second call in between would save the
// shifted position, and the panel would drift away.
void UIDemoDebugInfo::MoveAside() {
    savedPosition = GetObject().LocalPosition();
    GetObject().SetLocalPosition(savedPosition + kAside);
}

void UIDemoDebugInfo::Advance() {
    // Acts on the page being left, so it has to run before visibleMode changes. Leaving Network or
    // RenderInfo moves the panel aside for Voip or Logs, and leaving those puts it back.
    switch (visibleMode) {
        case Performance:
        case Performance2:
            // Profiling is switched on when going from Performance to Performance2, the page with
            // the triangle counts, and off again on leaving that page.
            if (occlusionSystem) occlusionSystem->EnableProfiling(visibleMode == Performance);
            break;
        case InfoMode::Network:
        case RenderInfo: MoveAside(); break;
        case Voip:
        case Logs: GetObject().SetLocalPosition(savedPosition); break;
        default: break;
    }
    visibleMode = NextMode(visibleMode);
    // Makes OnFrame draw the new page in this same frame instead of waiting out the second.
    nextUpdateTime = 0.0f;
}

void UIDemoDebugInfo::OnFrame() {
    if (!allowInfo) return;
    const bool c = OnButton::WasPressed(button);
    const bool y = OnButton::WasPressed(ActionButton::Y);
    // Y is handled inside WritePage, which runs just on a redraw. Without this, a press between
    // two redraws would be lost.
    if (y) nextUpdateTime = 0.0f;

    InfoMode page = ConnectionLost;
    if (disconnected) {
        // The cycling button now shows or hides the network report under the error; the page
        // itself stays ConnectionLost.
        if (c) visibleMode = visibleMode == InfoMode::Network ? None : InfoMode::Network;
    } else {
        GatherLogs();
        if (c) Advance();
        page = visibleMode;
    }

    if (page == None) {
        Show(debugText, false);
        Show(errorText, false);
        // Lets the next visit to the connection-lost page reset the screen fades again.
        ombrelWasEnabled = false;
        subscribed = false;
    } else {
        subscribed = true;
        // Voip and AudioList change too fast for one redraw a second, so they are rebuilt every
        // frame.
        if (Time::Now() >= nextUpdateTime || page == Voip || page == AudioList) {
            textBuilder.Clear();
            WritePage(page, y);
            GameUtils::CopyStringBuilderToString(textBuilder.View(), textStr, kMaxText);
            if (debugText) debugText->SetText(textStr);
            // Fetched once, at the first redraw with the text's object active.
            if (!textMaterial && debugText && debugText->GetObject().IsActive())
                textMaterial = debugText->SharedMaterial();
            nextUpdateTime = Time::Now() + 1.0f;
        }
    }
    // A running average that gives the newest reading half the weight: from 72, readings of 60
    // lead to 66 and then 63. The clamp applies to the sum, so the result cannot pass 500. It runs
    // on hidden pages too, so the figure has settled by the time it is shown.
    fps = Clamp(fps + Headset::FrameRate(), 0.0f, 1000.0f) / 2.0f;
}

// Text that does not fit whole is cut to the room left, counted in characters so that no UTF-8
// sequence is split. With 4090 of 4096 characters used, the first 6 still go in. The room is
// measured before the first attempt.
void UIDemoDebugInfo::Append(std::string_view text) {
    const int room = textBuilder.MaxCharacters() - textBuilder.Characters();
    if (!textBuilder.Append(text)) textBuilder.Append(Utf8Left(text, room));
}

void UIDemoDebugInfo::WritePage(InfoMode page, bool y) {
    // The connection-lost page decides for itself, below, whether the ordinary text is visible.
    if (page != ConnectionLost) Show(debugText, true);
    switch (page) {
        case Performance:
        case Performance2:
            Append(fmt::format("\n\n\n\n\n\n<color=#FFFF00>FPS = {:.2f}</color>", fps));
            if (page == Performance2 && occlusionSystem) {
                // If formatting fails the line is left out, and the rest of the page still
                // appears.
                Append(TryFormat("\nW = {0:n0} | {1:n0}", occlusionSystem->NumRenderedTriangles(),
                                 occlusionSystem->NumSectorTriangles())
                           .value_or(""));
            }
            if (page == Performance2 && detailSystem) {
                Append(TryFormat("\nD = {0:n0}", detailSystem->GetNumDetailTriangles()).value_or(""));
            }
            break;
        case InfoMode::Network: {
            std::string report;
            NetManager::LogNetworkStatus(report);
            Append(report);
            // Both the hint and the action are for the host alone, so Y does nothing here for the
            // other players.
            if (qh::Network::IsMasterClient()) {
                Append("\n<color=green>Press (Y) to transfer host to someone else</color>");
                if (y) NetManager::HandoffMasterClient();
            }
            break;
        }
        case Voip: {
            const Ref<VoipManager> voip = VoipManager::Instance();
            if (!voip) return Append("No VoipManager enabled");
            std::string report;
            voip->LogVoipStatus(report);
            Append(report);
            Append("\n<color=green>Press (Y) to toggle debugEcho</color>");
            // Toggled after the report was written; the new state appears on the next frame, as
            // this page is redrawn each time.
            if (y) voip->debugEcho = !voip->debugEcho;
            break;
        }
        case RenderInfo:
            // Toggled before writing, so the memory block appears or goes in this same redraw.
            if (y) profilerEnabled = !profilerEnabled;
            WriteRenderInfo();
            break;
        case Logs:
            textBuilder.Append("\n*** LOGS ***\n");
            for (const std::string& line : savedLogLines) {
                if (line.empty()) break;
                // A line goes in whole or not at all, which keeps its colour tags closed. The 1 is
                // for the line break: with 4000 characters used, a line of 94 fits and one of 95
                // ends the list.
                if (textBuilder.Characters() + Utf8Length(line) + 1 >= kMaxText) break;
                textBuilder.Append(line);
                textBuilder.Append('\n');
            }
            break;
        case AudioStatus:
        case AudioList: WriteSounds(page == AudioList); break;
        case ConnectionLost:
            Show(errorText, true);
            if (errorText)
                errorText->SetText(fmt::format("<color=#FF0000>CONNECTION LOST</color>\n\n'{}'", networkError));
            // ombrelWasEnabled is set at the end of this case, so the fades are reset on the first
            // drawing of the page and not on each one after it.
            if (!ombrelWasEnabled) ScreenFader::ResetFades();
            Show(debugText, visibleMode == InfoMode::Network);
            if (visibleMode == InfoMode::Network) {
                std::string report;
                NetManager::LogNetworkStatus(report);
                Append(report);
            }
            ombrelWasEnabled = true;
            break;
        case None: break;
    }
}

void UIDemoDebugInfo::WriteRenderInfo() {
    const HeadsetSettings& settings = Headset::Settings();
    if (Headset::IsConnected()) {
        const glm::ivec2 eye = Headset::EyeTextureSize();
        // Checked against the table before it is used as an index; a level outside it prints as
        // "n/a".
        const int level = settings.foveationLevel;
        Append(
            fmt::format("XR:\n  device = {}\n  eyeTextureWidth = {}\n  eyeTextureHeight = {}\n"
                        "  eyeTextureResolutionScale = {}\n  renderViewportScale = {}\n  FFR setting = {}\n\n",
                        Headset::ModelName(), eye.x, eye.y, settings.renderScale, settings.viewportScale,
                        level >= 0 && level < int(std::size(kFoveationNames)) ? kFoveationNames[level] : "n/a"));
    } else {
        Append("XR:\n  enabled = false\n\n");
    }
    Append(fmt::format("Application:\n  targetFrameRate = {}\n  version = {}\n  identifier = {}\n  buildGUID = {}\n\n",
                       settings.targetFrameRate, GameVersions::GetVersion(), "quillhaven",
                       GameVersions::GetBuildNumber()));
    Append(fmt::format("Comfort Mode = {} (Scale = {})\n\n", ScreenFlash::vignetteEnabled ? "True" : "False",
                       ScreenFlash::vignetteStrengthScale));
    if (profilerEnabled) {
        const auto megabytes = [](std::uint64_t bytes) { return float(bytes) / kBytesPerMegabyte; };
        const std::uint64_t used = MemoryStats::AllocatedBytes();
        const std::uint64_t reserved = MemoryStats::ReservedBytes();
        // Two counters feed all five lines, so heap size equals total reserved and heap used
        // equals total allocated. The subtraction is guarded because the counters are unsigned: 5
        // - 7 would wrap round to a huge number instead of going below zero.
        Append(
            fmt::format("Memory:\n  heap size = {:.1f} MB\n  heap used = {:.1f} MB\n  total allocated = {:.1f} MB\n"
                        "  total reserved = {:.1f} MB\n  reserved but free = {:.1f} MB\n",
                        megabytes(reserved), megabytes(used), megabytes(used), megabytes(reserved),
                        megabytes(reserved > used ? reserved - used : 0)));
    }
    Append("\n<color=green>Press (Y) to toggle Profiler for memory stats</color>");
}

// Both audio pages walk all the emitters. The list prints a line for each one playing and no
// total; the status page prints just the total.
void UIDemoDebugInfo::WriteSounds(bool list) {
    int playing = 0;
    for (int emitter = 0; emitter < Sounds::kEmitterCount; ++emitter) {
        if (!Sounds::IsPlaying(emitter)) continue;
        ++playing;
        if (!list) continue;
        const std::shared_ptr<AudioClip> clip = Sounds::Clip(emitter);
        // An emitter can be playing without a clip to name, and then shows "?".
        Append(fmt::format("{:2} {} ({:.2f})\n", emitter, clip ? clip->Name() : "?", Sounds::Gain(emitter)));
    }
    if (!list) Append(fmt::format("Sounds: {} of {} emitters playing", playing, Sounds::kEmitterCount));
}

void GameStatsUI::Describe(Type<GameStatsUI>& type) {
    QH_FIELDS(type, showPlayers, showServer, showRoom, showTraffic);
}

void GameStatsUI::OnStart() {
    playerName = FindText(GetObject(), "PlayerName");
    serverText = FindText(GetObject(), "Server");
    roomText = FindText(GetObject(), "Room");
    trafficText = FindText(GetObject(), "Traffic");
}

void GameStatsUI::OnFrame() {
    RoomClient& client = qh::Network::Client();
    // While there is no connection the texts keep what they last showed.
    if (!client.IsConnected()) return;
    if (showPlayers && playerName) {
        std::string players;
        // Every name is followed by a comma and a space, the last one included.
        for (const Ref<NetPlayer>& player : client.Players())
            if (player) players += player->ToString() + ", ";
        playerName->SetText(players);
    }
    if (showServer && serverText) {
        serverText->SetText(fmt::format("{} {}", EnumName(client.Server()), Backend::ServerAddress().ToString()));
    }
    if (showRoom && roomText) roomText->SetText(client.InRoom() ? client.Room().ToString() : "No room");
    if (showTraffic && trafficText) {
        trafficText->SetText(fmt::format("Bytes In: {} Bytes Out: {}", client.BytesReceived(), client.BytesSent()));
    }
}

}  // namespace qh
