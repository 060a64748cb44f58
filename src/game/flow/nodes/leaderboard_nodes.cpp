/*
 * Flow nodes that query platform leaderboards and write the results into text meshes, and nodes
 * that save or read the player's scores through the profile. The single-board nodes share one
 * path: execution starts a query, the answer is lent to the node while its completion runs, and
 * the completion writes the rows. AutoFillScores chains two such queries to fill one board in two
 * blocks. MultiLeaderboard instead fetches a list of datasets one after another, keeps their rows,
 * and redraws from them when the selected leaderboard changes. The score nodes do not wait for a
 * query: they call the profile and finish in the same execution.
 */
#include <set>

#include "engine/base/enum.h"
#include "engine/base/system/fault.h"
#include "engine/base/text/format.h"
#include "engine/graph/blackboard.h"
#include "engine/render/text/text_mesh.h"
#include "game/app/game_manager.h"
#include "game/app/profile/player_profile.h"
#include "game/core/game_utils.h"
#include "game/flow/node_kinds.h"
#include "game/flow/nodes/registration.h"
#include "game/platform/platform.h"

namespace qh::ActionFlowData {
namespace {

using Entry = Online::LeaderboardEntry;
using Entries = std::vector<Entry>;

// A cell that content left unassigned is skipped, so a board may lack a place, name or score
// column.
void SetText(const Ref<TextMesh>& text, std::string_view value) {
    if (!text) return;
    text->richText = false;  // names are the players' own
    text->SetText(value);
}

/// A board filled from one leaderboard query, a row per entry.
class ActionLeaderboardCallback : public ActionCallbackNode {
public:
    // The text cells of one board row, plus an object that marks a gap beneath it. ResetBoard
    // hides the separator, and AutoFillScores is what shows it again.
    struct ScoreDef {
        static void Describe(Type<ScoreDef>& type) { QH_FIELDS(type, place, name, score, separator); }

        Ref<TextMesh> place;
        Ref<TextMesh> name;
        Ref<TextMesh> score;
        Ref<Object> separator;
    };

    static void Describe(Type<ActionLeaderboardCallback>& type) {
        QH_FIELDS(type.Base<ActionCallbackNode>(), leaderboard, scoreBoard);
    }

    Platform::Leaderboard leaderboard = Platform::Leaderboard::none;
    // Top row first: the position in this list is the row number that the fill code works with.
    std::vector<ScoreDef> scoreBoard;

protected:
    // The first pass starts the query, and later passes find the node running and just check
    // whether it has finished, so one run does not ask twice. A Fault thrown while starting, such
    // as the one for an unnamed leaderboard, becomes a failure with a log text instead of leaving
    // the flow.
    Status OnExecute() override {
        if (IsRunning()) return CompleteIfFinished();
        try {
            StartQuery();
        } catch (const Fault& fault) {
            return FailWith("[FillScores] Error getting leaderboard ({}) scores: {}", EnumName(leaderboard),
                            fault.what());
        }
        return MarkRunning();
    }

    /// Faults when there is nothing to ask.
    virtual void StartQuery() = 0;
    /// The leaderboard to ask, which content must name.
    Platform::Leaderboard Asked() const {
        if (leaderboard == Platform::Leaderboard::none) ThrowFault("no leaderboard is named");
        return leaderboard;
    }
    // A failed query leaves the board showing what it had. On success the whole board is cleared
    // first, so rows beyond the last entry read "-", and entries beyond the last row are dropped.
    // A board of exactly one row with no entries shows a score of "0" instead of a dash.
    virtual void OnEntries(bool success, const Entries& entries) {
        if (!success) return;
        ResetBoard();
        for (size_t i = 0; i < entries.size() && i < scoreBoard.size(); ++i) WriteRow(scoreBoard[i], entries[i]);
        if (entries.empty() && scoreBoard.size() == 1) SetText(scoreBoard[0].score, "0");
    }

    /// The query's completion; a newer query, or a reset of the node, silences it.
    Platform::ListCompletion<Entry> Answer() {
        Callback<bool> done = Completion();
        // The completion callback carries just the success flag, so the entries are passed on the
        // side through `received`. The node does not own them: the pointer is set for the length
        // of the call and cleared after it, and OnCompleted must read or copy what it needs before
        // returning.
        return {this, [this, done](bool success, const Entries& entries) {
                    received = &entries;
                    done(success);
                    received = nullptr;
                }};
    }

    void OnCompleted(bool success) override {
        ActionCallbackNode::OnCompleted(success);
        // `received` is null when the completion did not come through Answer, and that counts as
        // an empty list.
        OnEntries(success, received ? *received : Entries{});
    }

    void ResetBoard() {
        for (const ScoreDef& row : scoreBoard) {
            SetText(row.place, "-");
            SetText(row.name, "-");
            SetText(row.score, "-");
            GameUtils::SetActiveSelf(row.separator, false);
        }
    }

    static void WriteRow(const ScoreDef& row, const Entry& entry) {
        SetText(row.place, std::to_string(entry.rank));
        SetText(row.name, entry.user.name);
        // A score that cannot be formatted leaves the cell blank.
        SetText(row.score, TryFormat("{0:n0}", entry.score).value_or(""));
    }

    // Borrowed from the query's answer; null except while that answer is being delivered.
    const Entries* received = nullptr;
};

/// Rows after a rank, from the top by default.
struct FillScores : ActionLeaderboardCallback {
    static void Describe(Type<FillScores>& type) {
        QH_FIELDS(type.Base<ActionLeaderboardCallback>(), numScores, startAt);
    }

    void StartQuery() override {
        Platform::GetLeaderboardScoreRange(Asked(), numScores.Get(), startAt.Get(), Answer());
    }

    Bindable<int> numScores{10};
    Bindable<int> startAt{0};
};

// Picks whose scores to show and where the window starts, by default friends centred on the
// player, where FillScores counts from a rank.
struct FillScoresFiltered : ActionLeaderboardCallback {
    static void Describe(Type<FillScoresFiltered>& type) {
        QH_FIELDS(type.Base<ActionLeaderboardCallback>(), numScores, filter, startAt);
    }

    void StartQuery() override { Platform::GetLeaderboardScores(Asked(), numScores.Get(), filter, startAt, Answer()); }

    Bindable<int> numScores{10};
    Online::LeaderboardFilter filter = Online::LeaderboardFilter::Friends;
    Online::LeaderboardStart startAt = Online::LeaderboardStart::CenteredOnViewer;
};

/// The player's friends around them, and above that block the top of the board.
struct AutoFillScores : ActionLeaderboardCallback {
    enum class State { PlayerCentered = 0, Backfill = 1 };

    static void Describe(Type<AutoFillScores>& type) {
        QH_FIELDS(type.Base<ActionLeaderboardCallback>(), numScores, startAt);
    }

    // Each start of the graph goes back to the centred step.
    void OnGraphStarted() override {
        ActionLeaderboardCallback::OnGraphStarted();
        state = State::PlayerCentered;
        // Seven tenths of the board, rounded up, goes to the first step: 10 scores give 79 / 10 =
        // 7, and 5 give 44 / 10 = 4.
        entriesToFill = (numScores.Get() * 7 + 9) / 10;
    }

    // Reads `state` and `entriesToFill`, so both must be set before it is called; OnCompleted
    // calls it again for the second step.
    void StartQuery() override {
        if (state == State::PlayerCentered) {
            Platform::GetLeaderboardScores(Asked(), entriesToFill, Online::LeaderboardFilter::Friends,
                                           Online::LeaderboardStart::CenteredOnViewer, Answer());
        } else {
            Platform::GetLeaderboardScoreRange(Asked(), entriesToFill, 0, Answer());
        }
    }

    // Runs once per query. After the centred step it starts the top query and returns without
    // calling the base completion, so the node finishes after the second answer.
    void OnCompleted(bool success) override {
        // A named empty list lets the reference bind to either case without copying the entries.
        const Entries none;
        const Entries& entries = received ? *received : none;
        // Without the friends block the top query has to fill the entire board, so it asks for the
        // full numScores instead of the remainder. The board is cleared here because the backfill
        // step does not clear it.
        if (!success && state == State::PlayerCentered) {
            state = State::Backfill;
            entriesToFill = numScores.Get();
            ResetBoard();
            return StartQuery();
        }
        if (!success) Log::Error("[{}] ( state = {} ) failed!", Types::Of(typeid(*this)).name, EnumName(state));
        // Cleared on the first step alone; doing so on the second would wipe the friends block
        // just written.
        if (state == State::PlayerCentered) ResetBoard();
        const int count = int(entries.size());
        // The friends block is pushed down against the end of its share, leaving the rows above it
        // for the top query. With 7 to fill and 4 entries it starts at row 3 and covers rows 3 to
        // 6; the backfill starts at row 0.
        const int first = state == State::PlayerCentered ? entriesToFill - count : 0;
        for (int i = 0; i < count; ++i) {
            const int row = first + i;
            // More entries than asked for make `first` negative, and a short board ends early;
            // rows outside the board are skipped.
            if (row >= 0 && row < int(scoreBoard.size())) WriteRow(scoreBoard[size_t(row)], entries[size_t(i)]);
        }
        // Marks the break under the last row of the top block. With numScores at 10 and 3 top
        // entries, the separator of row 2 is shown; with 9 or more top entries, or none, no
        // separator is shown.
        if (state == State::Backfill && count < numScores.Get() - 1 && count > 0 &&
            count - 1 < int(scoreBoard.size())) {
            GameUtils::SetActiveSelf(scoreBoard[size_t(count - 1)].separator, true);
        }
        if (state == State::PlayerCentered) {
            state = State::Backfill;
            // What is left is exactly the rows above the friends block: 7 - 4 = 3, for rows 0 to
            // 2. It must be reduced before StartQuery reads it.
            entriesToFill -= count;
            return StartQuery();
        }
        // Finished, past the board's own step, which would read the entries again; a failed top query has been
        // logged above.
        ActionCallbackNode::OnCompleted(true);  // NOLINT(bugprone-parent-virtual-call)
        // Set after the base call, which was told `true`, so that the flag ends up holding the top
        // query's real result.
        wasSuccessful = success;
    }

    Bindable<int> numScores{10};
    Bindable<int> startAt{0};  ///< not used
    State state = State::PlayerCentered;
    int entriesToFill = 10;
};

/// Asks for nothing, so it completes only when it does not wait.
struct SimpleFillScores : ActionLeaderboardCallback {
    static void Describe(Type<SimpleFillScores>& type) {
        QH_FIELDS(type.Base<ActionLeaderboardCallback>(), numScores, startAt);
    }

    void StartQuery() override {}

    Bindable<int> numScores{10};
    Bindable<int> startAt{0};
};

// Rows are built by position as name, place, index and score, so the order of these fields must
// not change.
struct LeaderboardDataRow {
    std::string Name = "N/A";
    int Place = 999;
    int Index = -1;  ///< the board row that it belongs to
    int64_t Score = -1;
};

/// One query of a multi-board, fetched once for the life of the node.
struct LeaderboardDataset {
    static void Describe(Type<LeaderboardDataset>& type) {
        QH_FIELDS(type, numScores, startIndex, filter, startAt, leaderboard);
    }

    bool IsFetching() const { return isFetching; }
    bool FetchSucceeded() const { return fetchSucceeded; }
    bool FetchFailed() const { return fetchFailed; }
    const std::vector<LeaderboardDataRow>& Rows() const { return rows; }
    std::string ToString() const {
        return fmt::format("{} {} {} {}", EnumName(leaderboard), startIndex, numScores, EnumName(filter));
    }

    /// False, with no report, for a second fetch.
    bool Fetch(Tracked* owner, const Callback<>& onReported) {
        // A failed fetch counts too, so a dataset is not retried.
        if (isFetching || fetchSucceeded || fetchFailed) {
            Log::Error("[LeaderboardDataset] trying to fetch multiple times");
            return false;
        }
        // Set before the request goes out, so that an answer arriving during the call can still
        // clear it.
        isFetching = true;
        // The answer writes through a pointer to this dataset, so the vector that holds it must
        // not be resized while a fetch is under way.
        Platform::GetLeaderboardScores(leaderboard, numScores, filter, startAt,
                                       {owner, [this, onReported](bool success, const Entries& entries) {
                                            OnFetched(success, entries);
                                            onReported();
                                        }});
        return true;
    }

    // Ends with exactly numScores rows after a success, padding a short answer with "N/A" and
    // dropping surplus entries. With startIndex 10, numScores 5 and 3 entries, board rows 10 to 12
    // are real and 13 and 14 are padding. A failure leaves no rows at all.
    void OnFetched(bool success, const Entries& entries) {
        isFetching = false;
        fetchSucceeded = success;
        fetchFailed = !success;
        if (!success) return Log::Error("[LeaderboardDataset] fetch failed");
        rows.clear();
        for (int i = 0; i < numScores; ++i) {
            if (i < int(entries.size())) {
                const Entry& entry = entries[size_t(i)];
                rows.push_back({entry.user.name, entry.rank, startIndex + i, entry.score});
            } else {
                rows.push_back({"N/A", i, startIndex + i, 0});
            }
        }
    }

    int numScores = 10;
    // The board row that this dataset's first entry goes to; datasets for one leaderboard should
    // cover neighbouring ranges without overlap.
    int startIndex = 0;
    Online::LeaderboardFilter filter = Online::LeaderboardFilter::Friends;
    Online::LeaderboardStart startAt = Online::LeaderboardStart::CenteredOnViewer;
    Platform::Leaderboard leaderboard = Platform::Leaderboard::none;

private:
    bool isFetching = false;
    bool fetchSucceeded = false;
    bool fetchFailed = false;
    std::vector<LeaderboardDataRow> rows;
};

struct LeaderboardUIRow {
    static void Describe(Type<LeaderboardUIRow>& type) { QH_FIELDS(type, place, name, score); }

    Ref<TextMesh> place;
    Ref<TextMesh> name;
    Ref<TextMesh> score;
};

/// Fetches every dataset once, then shows whichever leaderboard is selected. It runs for as long as its flow does.
struct MultiLeaderboard : ActionNode {
    static void Describe(Type<MultiLeaderboard>& type) {
        QH_FIELDS(type.Base<ActionNode>(), datasets, leaderboardRows, selectedLeaderboard);
    }

    // Nothing is drawn until every dataset has reported, whether it succeeded or failed. After
    // that, each pass only compares the selection with the last one drawn.
    Status OnExecute() override {
        if (!finishedFetchingAllData) {
            fetchCooldown -= Time::UnscaledDelta();
            if (readyToFetchMoreData && fetchCooldown <= 0.0f) FetchNext();
            return MarkRunning();
        }
        const Platform::Leaderboard selected = selectedLeaderboard.Get();
        if (selected != lastSelectedLeaderboard) {
            // Recorded before filling, so a board that cannot be filled warns once per selection
            // and not on every pass.
            lastSelectedLeaderboard = selected;
            FillLeaderboard(selected);
        }
        return MarkRunning();
    }

    void FetchNext() {
        // Failed datasets are passed over, so one failure does not hold up the rest. One still in
        // flight would match here, but readyToFetchMoreData keeps this from being called until it
        // has reported.
        const auto next = std::ranges::find_if(
            datasets, [](const LeaderboardDataset& one) { return !one.FetchSucceeded() && !one.FetchFailed(); });
        if (next == datasets.end()) {
            finishedFetchingAllData = true;
            return;
        }
        // Cleared before the fetch, because the report sets it again and may come before Fetch
        // returns.
        readyToFetchMoreData = false;
        next->Fetch(this, {this, [this] {
                               // Leaves at least a tenth of a second between one report and the
                               // next request.
                               fetchCooldown = 0.1f;
                               readyToFetchMoreData = true;
                           }});
    }

    // Merges the rows of all datasets for one leaderboard by board row, then writes them out. The
    // merged rows must start at 0 and end at the last UI row; otherwise it warns and leaves the
    // old texts in place.
    void FillLeaderboard(Platform::Leaderboard leaderboard) {
        std::map<int, LeaderboardDataRow> byIndex;
        for (const LeaderboardDataset& dataset : datasets) {
            if (dataset.leaderboard != leaderboard) continue;
            for (const LeaderboardDataRow& row : dataset.Rows()) {
                // The first row to claim an index keeps it, so on an overlap the dataset earlier
                // in the list wins.
                if (!byIndex.emplace(row.Index, row).second) {
                    Log::Warning("[MultiLeaderboard] coallesceRowData: collision at index {}", row.Index);
                }
            }
        }
        // The map is sorted by index, so its ends are the range. No rows at all gives 0 and -1,
        // which the next check rejects.
        const int lowest = byIndex.empty() ? 0 : byIndex.begin()->first;
        const int highest = byIndex.empty() ? -1 : byIndex.rbegin()->first;
        if (highest < 0 || lowest > 0) {
            Log::Warning("[MultiLeaderboard] coallesceRowData: invalid min / max index {} {}", lowest, highest);
            return;
        }
        // Ten UI rows need indices 0 to 9, for example from one dataset of 3 at startIndex 0 and
        // one of 7 at startIndex 3. If the last of them failed, the range ends at 2 and nothing is
        // drawn.
        if (int(leaderboardRows.size()) != highest + 1 || lowest != 0) {
            Log::Warning("[MultiLeaderboard] coallesceRowData: expected range from {} to {}, not {} to {}", 0,
                         leaderboardRows.size(), lowest, highest);
            return;
        }
        std::vector<LeaderboardDataRow> list;
        for (int i = 0; i <= highest; ++i) {
            // A gap inside the range, as left by a failed dataset in the middle, becomes a blank
            // row and does not stop the board.
            const auto found = byIndex.find(i);
            if (found != byIndex.end()) {
                list.push_back(found->second);
                continue;
            }
            Log::Warning("[MultiLeaderboard] coallesceRowData: found no value at index {} - filling with blanks", i);
            list.push_back({"-", i, i, 0});
        }
        for (size_t i = 0; i < leaderboardRows.size(); ++i) {
            if (i >= list.size()) {
                Log::Warning("[MultiLeaderboard] fillLeaderboard: found no value at index {}", i);
                continue;
            }
            SetText(leaderboardRows[i].name, list[i].Name);
            SetText(leaderboardRows[i].place, std::to_string(list[i].Place));
            SetText(leaderboardRows[i].score, std::to_string(list[i].Score));
        }
    }

    std::vector<LeaderboardDataset> datasets;
    std::vector<LeaderboardUIRow> leaderboardRows;
    Bindable<Platform::Leaderboard> selectedLeaderboard{Platform::Leaderboard::none};
    float fetchCooldown = 0.0f;  ///< unscaled seconds
    bool readyToFetchMoreData = true;
    // Starts as `none`, so nothing is drawn until a leaderboard is selected.
    Platform::Leaderboard lastSelectedLeaderboard = Platform::Leaderboard::none;
    bool finishedFetchingAllData = false;
};

// Writes a leaderboard into a bound variable. A MultiLeaderboard whose selection is bound to the
// same variable redraws on its next pass once its data is in.
struct SetLeaderboard : ActionNode {
    static void Describe(Type<SetLeaderboard>& type) { QH_FIELDS(type.Base<ActionNode>(), variable, variableValue); }

    Status OnExecute() override {
        // Without a variable to write to, or without a value to write, the node fails and changes
        // nothing.
        const bool target = variable.IsBound() && !variable.IsUnset();
        if (!target || variableValue.IsUnset()) return MarkFailure();
        variable.Set(variableValue.Get());
        return MarkCompleted();
    }

    Bindable<Platform::Leaderboard> variable = Bindable<Platform::Leaderboard>::Unset();
    Bindable<Platform::Leaderboard> variableValue{Platform::Leaderboard::none};
};

/// The profile keeps the best score and writes it to the platform itself, so the node is done once it has handed the
/// score over.
struct SaveScore : ActionCallbackNode {
    static void Describe(Type<SaveScore>& type) { QH_FIELDS(type.Base<ActionCallbackNode>(), leaderboard, score); }

    Status OnExecute() override {
        const Ref<PlayerProfile> profile = GameManager::UserProfile();
        if (!profile) {
            Log::Error("[SaveScore] Error saving leaderboard ({}) score : {}", EnumName(leaderboard), "no profile");
            return MarkFailure();
        }
        profile->SaveLeaderboardScore(leaderboard, score.Get());
        return MarkCompleted();
    }

    Platform::Leaderboard leaderboard = Platform::Leaderboard::none;
    Bindable<int> score{0};
};

// Like SaveScore, but the profile works out the new score from an amount; with no profile it logs
// and fails.
struct IncrementScore : ActionCallbackNode {
    static void Describe(Type<IncrementScore>& type) {
        QH_FIELDS(type.Base<ActionCallbackNode>(), leaderboard, increment);
    }

    Status OnExecute() override {
        const Ref<PlayerProfile> profile = GameManager::UserProfile();
        if (!profile) {
            Log::Error("[SaveScore] Error incrementing leaderboard ({}) error : {}", EnumName(leaderboard),
                       "no profile");
            return MarkFailure();
        }
        // The inner call runs first, and the score it returns is the one handed over for saving.
        profile->SaveLeaderboardScore(leaderboard, profile->IncrementLeaderboardScore(leaderboard, increment.Get()));
        return MarkCompleted();
    }

    Platform::Leaderboard leaderboard = Platform::Leaderboard::none;
    Bindable<int> increment{0};
};

/// The player's own score as the profile keeps it, which is also what the experience board holds of them.
struct GetScore : ActionNode {
    static void Describe(Type<GetScore>& type) { QH_FIELDS(type.Base<ActionNode>(), leaderboard, score); }

    Status OnExecute() override {
        const Ref<PlayerProfile> profile = GameManager::UserProfile();
        if (!profile) {
            Log::Error("[GetScore] Error reading leaderboard ({}) score : {}", EnumName(leaderboard), "no profile");
            return MarkFailure();
        }
        // With no profile this is not reached, so `score` keeps its earlier value.
        score.Set(profile->GetHighscoreForLeaderboard(leaderboard));
        return MarkCompleted();
    }

    Platform::Leaderboard leaderboard = Platform::Leaderboard::none;
    Bindable<int> score{0};
};

/// Kept so that old scripts load; it never succeeds.
struct SimpleSaveScore : ActionCallbackNode {
    static void Describe(Type<SimpleSaveScore>& type) {
        QH_FIELDS(type.Base<ActionCallbackNode>(), leaderboard, score, initial_01, initial_02, initial_03, onSaveError);
    }

    Status OnExecute() override { return MarkFailure(); }

    Platform::Leaderboard leaderboard = Platform::Leaderboard::none;
    Bindable<int> score{0};
    Bindable<std::string> initial_01;
    Bindable<std::string> initial_02;
    Bindable<std::string> initial_03;
    Ref<ActionFlow> onSaveError;
};

// Adds no fields or behaviour of its own to ActionNode.
struct IfValidInitials : ActionNode {};

}  // namespace

// A new node type here must be added to the list below. The leaderboard enum is registered with
// the blackboard because MultiLeaderboard and SetLeaderboard bind values of that type.
void RegisterLeaderboardNodes() {
    Blackboard::RegisterType<Platform::Leaderboard>();
    RegisterNodes<FillScores, FillScoresFiltered, AutoFillScores, SimpleFillScores, MultiLeaderboard, SetLeaderboard,
                  SaveScore, IncrementScore, GetScore, SimpleSaveScore, IfValidInitials>();
}

}  // namespace qh::ActionFlowData
