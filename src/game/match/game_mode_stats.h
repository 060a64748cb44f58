#pragma once

#include "engine/base/event.h"
#include "engine/base/ref.h"
#include "engine/base/value.h"

namespace qh {

class AvatarBase;
class NetStream;

/// The codes of the game's own raised events.
enum class EvQuillhaven : uint8_t { SyncGameData = 10 };

/// One avatar's counters in a match. Only the avatar's owner changes them; each change marks a bit, and the owner
/// sends what is marked to the other clients as event 10, where the copy of the avatar reads it.
class GameModeStats {
public:
    /// The bits of the fields, in the order in which their values travel. All marks a full update.
    struct Flags {
        static constexpr int None = 0;
        static constexpr int Kills = 1;
        static constexpr int TimesDied = 2;
        static constexpr int HitStreak = 4;
        static constexpr int Score = 8;
        static constexpr int XPForLevel = 16;
        static constexpr int LivesRemaining = 32;
        static constexpr int Souls = 64;
        static constexpr int DuelsPlayed = 128;
        static constexpr int All = 0x7fffffff;
    };

    /// The event code of the statistics message.
    static constexpr uint8_t kEventCode = uint8_t(EvQuillhaven::SyncGameData);

    /// The most values that one sync sends: the avatar's view, the bits, and each field.
    static constexpr size_t kMostSentValues = 10;

    GameModeStats();
    virtual ~GameModeStats() = default;

    /// The avatar whose full update has just been read.
    static inline Event<Ref<AvatarBase>> OnUpdated;

    int Kills() const { return kills; }
    void SetKills(int value) { Set(kills, value, Flags::Kills); }
    int TimesDied() const { return timesDied; }
    void SetTimesDied(int value) { Set(timesDied, value, Flags::TimesDied); }
    int HitStreak() const { return hitStreak; }
    void SetHitStreak(int value) { Set(hitStreak, value, Flags::HitStreak); }
    int Score() const { return score; }
    void SetScore(int value) { Set(score, value, Flags::Score); }
    int XPForLevel() const { return xpForLevel; }
    void SetXPForLevel(int value) { Set(xpForLevel, value, Flags::XPForLevel); }
    int LivesRemaining() const { return livesRemaining; }
    void SetLivesRemaining(int value) { Set(livesRemaining, value, Flags::LivesRemaining); }
    int Souls() const { return souls; }
    void SetSouls(int value) { Set(souls, value, Flags::Souls); }
    int DuelsPlayed() const { return duelsPlayed; }
    void SetDuelsPlayed(int value) { Set(duelsPlayed, value, Flags::DuelsPlayed); }
    /// Never travels.
    int LateJoinWeight() const { return lateJoinWeight; }
    void SetLateJoinWeight(int value) { lateJoinWeight = value; }
    int DuelsPlayedWeighted() const { return duelsPlayed + lateJoinWeight; }

    int DirtyBits() const { return dirtyBits; }
    bool IsReceiving() const { return receivingData; }
    /// Adds the bits, unless a message is being read.
    void MarkDirty(int bits);
    /// Marks a full update, even while a message is being read.
    void MarkDirty() { dirtyBits = Flags::All; }
    void ResetDirtyBits() { dirtyBits = Flags::None; }

    /// Every counter to 0; with `markDirty`, then a full update.
    virtual void ResetData(bool markDirty);
    /// Derives what modes compute from the counters.
    virtual void UpdateCalculatedData() {}
    /// Writes the marked values and, with `sendData`, sends them and clears the bits; or reads a message. Gives the
    /// bits read, and 0 after writing or on a malformed message.
    virtual int OnSerializeData(Ref<AvatarBase> avatar, NetStream& stream, bool sendData);
    /// Raises event 10 with what the stream holds, and clears the bits.
    void SendDataStream(const NetStream& stream);

    /// Adds each counter of the other, then marks a full update unless a message is being read.
    GameModeStats& operator+=(const GameModeStats& addend);

private:
    void Set(int& field, int value, int bit) {
        field = value;
        MarkDirty(bit);
    }

    int kills = 0;
    int timesDied = 0;
    int hitStreak = 0;
    int score = 0;
    int xpForLevel = 0;
    int livesRemaining = 0;
    int souls = 0;
    int duelsPlayed = 0;
    int lateJoinWeight = 0;
    int dirtyBits = Flags::None;
    bool receivingData = false;
    Value sentData{Value::List{}};  ///< what the last sync sent, kept for its room
};

}  // namespace qh
