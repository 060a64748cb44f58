/*
 * Brings up the online services and finds out who the player is. Init starts the services, asks
 * for the user and subscribes to the room, invite and match events, while OnFrame pumps the
 * services so that replies arrive. The login normally ends in OnUserLoggedIn, raised with the user
 * or with null. Failed replies and the bypass, taken when no request could be made, share
 * retryCount.
 */
#include "game/platform/platform.h"

namespace qh {
namespace {

constexpr int kMostRetries = 3;
constexpr float kBypassDelaySecs = 0.5f;

}  // namespace

void Platform::MatchmakingPool::Describe(Type<MatchmakingPool>& type) {
    QH_FIELDS(type, gameModeType, name, maxPlayers);
}

void Platform::Describe(Type<Platform>& type) {
    QH_FIELDS(type, initOnAwake, matchmakingPools, autoJoinNetworkRooms, verboseLogging);
}

std::string Platform::GetUserIDStr() const {
    return currentUser ? fmt::format("{}|{}", currentUser->name, currentUser->id) : "";
}

void Platform::OnCreate() {
    // The first instance stays in charge; a later one only disables itself.
    if (platformManager) {
        Log::Error("[Platform] ERROR - multiple platform manager objects!");
        return SetEnabled(false);
    }
    platformManager = this;
    if (initOnAwake) Init();
}

void Platform::OnFrame() {
    Online::Pump();
}

void Platform::OnQuit() {
    if (currentRoom) Online::Send(Online::LeaveRoom{currentRoom->id});
}

void Platform::Init() {
    Verbose("[Platform] Initializing the online services");
    Online::Initialize();
    RequestLoggedInUser();
    InitMatchmaking();
}

void Platform::InitMatchmaking() {
    const auto listen = [this](auto& event, auto handler) {
        // Init can be called again, and without this each event would then reach its handler
        // twice.
        event.Unsubscribe(this);
        event.Subscribe(this, handler);
    };
    listen(Online::OnRoomUpdated, &Platform::OnRoomUpdateCallback);
    listen(Online::OnInvite, &Platform::OnReceivedRoomInviteCallback);
    listen(Online::OnMatchFound, &Platform::OnMatchFoundCallback);
}

void Platform::RequestLoggedInUser() {
    try {
        Online::Send(Online::GetLoggedInUser{},
                     {this, [this](const auto& reply) { OnGetLoggedInUserResponse(&reply); }});
    } catch (const std::exception& error) {  // the server inside the process could not start
        if (verboseLogging) Log::Error("[Platform] Exception: {}", error.what());
        OnGetLoggedInUserResponse(nullptr);
    }
}

void Platform::OnGetLoggedInUserResponse(const Online::Message<Online::User>* reply) {
    currentUser = nullptr;
    if (!reply) {
        Log::Error("[Platform] User login BYPASSED");
        return CallAfter(kBypassDelaySecs, &Platform::DelayedBypassLoginHandler);
    }
    if (Succeeded(*reply, "[Platform] User login error: ")) {
        currentUser = std::make_shared<Online::User>(reply->payload);
        Log::Info("[Platform] User logged in: {}", GetUserIDStr());
    } else if (retryCount++ < kMostRetries) {
        // The test passes at counts 0, 1 and 2, so up to three repeats follow the first request;
        // after that the event is raised with a null user.
        return RequestLoggedInUser();
    }
    OnUserLoggedIn.Raise(currentUser);
}

void Platform::DelayedBypassLoginHandler() {
    // An event raised without a listener would be lost, so the wait repeats. From a count of 0,
    // this runs about 0.5, 1, 1.5 and 2 seconds after the bypass began, and the fourth run gives
    // up.
    if (OnUserLoggedIn.HasSubscribers()) return OnUserLoggedIn.Raise(nullptr);
    if (retryCount++ < kMostRetries) return OnGetLoggedInUserResponse(nullptr);
    Log::Error("[Platform] ERROR: Never logged in user and NetManager not ready or initialized!");
}

}  // namespace qh
