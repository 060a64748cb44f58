#pragma once

#include "engine/net/net_view.h"
#include "engine/net/room_client.h"
#include "engine/net/template_pool.h"

namespace qh {

void InstallNet();

/// The game's connection, and the objects that it shares. Every scene load is a level load to the room.
namespace Network {

/// Connecting, rooms, players, properties and events.
RoomClient& Client();

inline bool InRoom() {
    return Client().InRoom();
}
inline bool IsOffline() {
    return Client().IsOffline();
}
inline bool IsMasterClient() {
    return Client().IsMasterClient();
}
inline NetPlayer& LocalPlayer() {
    return Client().LocalPlayer();
}

/// Creates an object on every client, present and future; its root needs a NetView. Null, and logged, if it cannot.
Ref<Object> Instantiate(std::string_view templateName, Vec3 position, Quat rotation, const Value::List& data = {});
/// The same for an object that belongs to the room and outlives its creator. Only the master may.
Ref<Object> InstantiateRoomObject(std::string_view templateName, Vec3 position, Quat rotation,
                                  const Value::List& data = {});
/// What to pass to those two for a template: its bare name if the pool caches it, else its path in the content.
std::string NameOf(const Object& original);
/// Hands the object to the pool on every client. Does nothing unless this client runs it or is master.
void Destroy(Ref<Object> object);

/// Never null: when no other is set, or that one has gone, it is one that copies templates and destroys the copies.
Ref<TemplatePool> Pool();
void SetPool(Ref<TemplatePool> pool);

/// For the master, once the player has left.
void RemoveBufferedCalls(const NetPlayer& leaver);
/// For the master, before it sends the room to its next level: who loads that scene from now on meets the others in
/// its new load, even one who came too late to hear the room sent on, and even when the room plays the same again.
void MoveRoomOn(std::string_view scene);

/// The remote call that is running. Outside one, it is this client with every right.
CallInfo CurrentCall();
/// How often each remote method has run here.
const std::map<std::string, int, std::less<>>& CallCounts();
/// How many remote calls this client has sent to others, heard or not: a call that runs only elsewhere counts here.
int CallsSent();

/// How often a second messages leave, and streams are written.
void SetRates(int sendHz, int streamHz);

/// Gives ids to the views in and below an object that every client adds alike. A scene load does this by itself.
void NumberSceneViews(Object& root);

}  // namespace Network
}  // namespace qh
