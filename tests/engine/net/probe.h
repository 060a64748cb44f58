/*
 * Gives the network tests something to observe. Probe records the remote calls that reach it and
 * streams one integer, Diary turns a client's callbacks into text lines, and the free functions
 * build a small town and look up its objects. SetUpTown has to run before the lookups, since these
 * dereference what they find. Lookups by name search the loaded scene, so the same call gives a
 * different Probe after a scene load.
 */
#pragma once

#include "engine/base/enum.h"
#include "engine/net/network.h"
#include "support/stage.h"

namespace qh::net_test {

/// Notes the calls that it gets, and streams one number.
class Probe : public Component, public NetObservable {
public:
    static void Describe(Type<Probe>& type) {
        // Say takes any sender, while Command needs the master and Report the object's owner.
        // NotRemote is registered as a plain method, so a test can call it by name and see the
        // call dropped.
        type.Remote("Say", &Probe::Say, Sender::Anyone)
            .Remote("Command", &Probe::Command, Sender::Master)
            .Remote("Report", &Probe::Report, Sender::Owner)
            .Method("NotRemote", &Probe::Clear);
    }

    void Say(std::string text) {
        heard.push_back(text);
        // Reads the call being handled, so tests reach Say through a NetView rather than directly.
        lastSender = Network::CurrentCall().sender->ActorNumber();
    }
    void Command(int number) { commands.push_back(number); }
    void Report(int number) { reports.push_back(number); }
    void Clear() { heard.clear(); }
    NetView& View() { return *GetComponent<NetView>(); }
    // Gives 0 when there is no owner; actor numbers in these tests start at 1.
    int OwnerNumber() { return View().Owner() ? View().Owner()->ActorNumber() : 0; }

    std::vector<std::string> heard;
    std::vector<int> commands;
    std::vector<int> reports;
    int lastSender = 0;
    int level = 0;
    int idAtCreate = 0;

private:
    // Lets a test check that the view has its ID by the time OnCreate runs.
    void OnCreate() override { idAtCreate = View().ViewId(); }
    void OnStream(NetStream& stream) override { stream.Sync(level); }
};

/// Notes what a listener hears, one line each.
class Diary : public Tracked, public NetListener {
public:
    // Empties the diary as it reads, so the next Take gives just what was heard since.
    std::vector<std::string> Take() { return std::exchange(lines, {}); }
    bool Has(const std::string& line) const { return std::ranges::count(lines, line) > 0; }

    void OnConnected() override { Note("connected"); }
    void OnConnectedToMaster() override { Note("master"); }
    void OnDisconnected(DisconnectCause cause) override { Note(EnumName(cause)); }
    void OnCreatedRoom() override { Note("created"); }
    void OnJoinedRoom() override { Note("joined"); }
    void OnJoinRoomFailed(int16_t, const std::string& message) override { Note(message); }
    void OnJoinRandomFailed(int16_t, const std::string& message) override { Note("random: " + message); }
    void OnLeftRoom() override { Note("left"); }
    void OnPlayerLeftRoom(NetPlayer& player) override {
        // Counting inside the callback shows whether the departed player's objects still exist at
        // that moment.
        Note(fmt::format("{} left, {} probes", player.ActorNumber(), Scenes::FindAll<Probe>().size()));
    }
    void OnMasterClientSwitched(NetPlayer& player) override { Note(fmt::format("{} is master", player.ActorNumber())); }
    void OnEvent(uint8_t code, const Value& content, const CallInfo& info) override {
        Note(fmt::format("event {} from {}", code, info.sender->ActorNumber()));
        lastEvent = content;
    }

    Value lastEvent;

private:
    void Note(std::string line) { lines.push_back(std::move(line)); }

    std::vector<std::string> lines;
};

inline std::string ProbeJson(std::string_view name) {
    // Doubled braces are fmt's escape for single ones. The TakeOver ownership is what the tests
    // rely on when a client claims an object of another.
    return fmt::format(R"({{"name": "{}", "Probe": {{}},
        "NetView": {{"ownership": "TakeOver", "synchronization": "UnreliableOnChange"}}}})",
                       name);
}

/// Defines the template "Crate" and the scenes "street" and "saloon", each with a Door and a Lamp, and loads the
/// street.
inline void SetUpTown(Stage& stage) {
    Types::Register<Probe>();
    stage.DefineTemplate("Crate", ProbeJson("Crate"));
    for (const char* scene : {"street", "saloon"}) {
        stage.DefineScene(scene, fmt::format("[{}, {}]", ProbeJson("Door"), ProbeJson("Lamp")));
    }
    stage.Load("street");
}

inline Probe& Named(std::string_view name) {
    return *Scenes::FindObject(name, Inactive::Include)->GetComponent<Probe>();
}

inline Probe& Door() {
    return Named("Door");
}

inline Probe& WithId(int viewId) {
    return *NetView::Find(viewId)->GetComponent<Probe>();
}

inline int MakeCrate(const Value::List& data = {}) {
    return Network::Instantiate("Crate", Vec3(1, 2, 3), Quat(), data)->GetComponent<NetView>()->ViewId();
}

}  // namespace qh::net_test
