/*
 * Keeps an avatar's match counters in step between clients by sending only what changed. The
 * setters store a value and mark its bit in dirtyBits; OnSerializeData writes the marked values to
 * a stream, or reads them back by the same bits. SendDataStream ends a sync by clearing the bits,
 * so a write without sendData leaves them marked. While receivingData is set, marking single bits
 * has no effect, so changes made during a read are not sent on.
 */
#include "game/match/game_mode_stats.h"

#include "engine/base/text/log.h"
#include "engine/net/network.h"
#include "engine/scene/time.h"
#include "game/avatar/avatar_base.h"

namespace qh {
namespace {

using Flags = GameModeStats::Flags;

/// The bits whose values travel, in the order in which they travel.
constexpr int kSentBits[] = {Flags::Kills,      Flags::TimesDied,      Flags::HitStreak, Flags::Score,
                             Flags::XPForLevel, Flags::LivesRemaining, Flags::Souls,     Flags::DuelsPlayed};

}  // namespace

GameModeStats::GameModeStats() {
    static_assert(kMostSentValues == 2 + std::size(kSentBits));
    std::get<Value::List>(sentData.variant).reserve(kMostSentValues);
}

void GameModeStats::MarkDirty(int bits) {
    if (!receivingData) dirtyBits |= bits;
}

void GameModeStats::ResetData(bool markDirty) {
    if (markDirty) {
        Log::Error("[GameModeStats] CLEARING data kills = {} timesDied = {} at {}", kills, timesDied, Time::Now());
    }
    kills = timesDied = hitStreak = score = xpForLevel = livesRemaining = souls = duelsPlayed = lateJoinWeight = 0;
    if (markDirty) dirtyBits = Flags::All;
}

GameModeStats& GameModeStats::operator+=(const GameModeStats& addend) {
    kills += addend.kills;
    timesDied += addend.timesDied;
    hitStreak += addend.hitStreak;
    score += addend.score;
    xpForLevel += addend.xpForLevel;
    livesRemaining += addend.livesRemaining;
    souls += addend.souls;
    duelsPlayed += addend.duelsPlayed;
    lateJoinWeight += addend.lateJoinWeight;
    UpdateCalculatedData();
    // MarkDirty without arguments ignores receivingData, so the check has to be made here.
    if (!receivingData) MarkDirty();
    return *this;
}

int GameModeStats::OnSerializeData(Ref<AvatarBase> avatar, NetStream& stream, bool sendData) {
    // Paired with kSentBits by index: a new counter needs its bit and its pointer at the same
    // place in both, or values land in the wrong field.
    int* const fields[] = {&kills, &timesDied, &hitStreak, &score, &xpForLevel, &livesRemaining, &souls, &duelsPlayed};
    try {
        if (stream.IsWriting()) {
            if (dirtyBits == Flags::None) return 0;
            stream.Write(avatar ? avatar->ViewID() : 0);
            stream.Write(dirtyBits);
            for (size_t i = 0; i < std::size(kSentBits); ++i) {
                // With dirtyBits 9 the stream gets the view, 9, kills and score; the reader learns
                // from the 9 which two counters follow.
                if (dirtyBits & kSentBits[i]) stream.Write(*fields[i]);
            }
            if (sendData) SendDataStream(stream);
            return 0;
        }

        receivingData = true;
        // The view is not used, but it must be read so that the bits come next.
        stream.Read<int>();
        const int bits = stream.Read<int>();
        for (size_t i = 0; i < std::size(kSentBits); ++i) {
            if (bits & kSentBits[i]) *fields[i] = stream.Read<int>();
        }
        receivingData = false;
        // The eight single bits together give 255, not All, so such a message stores every sent
        // value yet raises nothing.
        if (bits == Flags::All) OnUpdated.Raise(avatar);
        return bits;
    } catch (const Fault& failure) {
        // What was read before the failure stays, and the record must mark its changes again.
        receivingData = false;
        Log::Error("[GameModeStats] Serialization error!  stream.IsWriting = {}: {}",
                   stream.IsWriting() ? "True" : "False", failure.what());
        return 0;
    }
}

void GameModeStats::SendDataStream(const NetStream& stream) {
    if (Network::InRoom()) {
        std::get<Value::List>(sentData.variant) = stream.Values();
        Network::Client().RaiseEvent(kEventCode, sentData);
    }
    // Cleared outside a room too, where nothing was sent.
    dirtyBits = Flags::None;
}

}  // namespace qh
