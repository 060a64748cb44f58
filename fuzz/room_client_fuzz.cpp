/*
 * Plays fuzzed server packets into the room client, stepping a frame after each, so that later
 * packets meet a scene the earlier ones have changed. The component below gives those packets
 * remote methods to call and a stream to read.
 */
#include "engine/net/network.h"
#include "engine/scene/frame.h"
#include "engine/scene/loading/content.h"
#include "engine/scene/loading/scenes.h"
#include "protocol/wire.h"

using namespace qh;

namespace {

class Target : public Component, public NetObservable {
public:
    static void Describe(Type<Target>& type) {
        type.Remote("Say", &Target::Say, Sender::Anyone).Remote("Go", &Target::Go, Sender::Owner);
    }

private:
    void Say(std::string) { Network::CurrentCall().sender->ToString(); }
    // Lets a packet destroy the very object whose method is being called.
    void Go() { Network::Destroy(GetObject()); }
    void OnStream(NetStream& stream) override { stream.Sync(level); }

    int level = 0;
};

bool Install() {
    Log::SetLevel(Log::Level::Error);
    InstallNet();
    Types::Register<Target>();
    Content::AddText("templates/Crate.json", R"({"name": "Crate", "Target": {},
        "NetView": {"synchronization": "UnreliableOnChange"}, "children": [{"name": "Lid", "NetView": {}}]})");
    Content::AddText("scenes/street.json", R"({"objects": [{"name": "Door", "Target": {}, "NetView": {}}]})");
    return true;
}

}  // namespace

// The input is a row of packets from the server to a client that is in a room. An empty one loads the level again.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Types and content are registered once per process; the level and the room are set up anew
    // for each input.
    [[maybe_unused]] static const bool installed = Install();
    Scenes::LoadNow("street");
    RoomClient& client = Network::Client();
    client.SetOffline(true);
    client.JoinRoom("town");

    for (protocol::Decoder input({data, size}); !input.AtEnd();) {
        protocol::ByteView packet;
        input.Get(packet);
        // The empty packet is still passed on to the client after the reload.
        if (packet.empty()) Scenes::LoadNow("street");
        client.Receive(packet);
        Frame::Step(Time::kFrameStep);
    }
    client.Drop();
    return 0;
}
