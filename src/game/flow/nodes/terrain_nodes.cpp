// The moving train stands still and the landscape slides past it. Every piece has a pivot and a tail, the vector from
// its pivot to where the next piece's pivot goes; the chain grows along -tail from the first piece, and the landscape
// moves along +tail. Each client scrolls its own copy.

#include "engine/base/math/random.h"
#include "engine/base/text/log.h"
#include "engine/scene/time.h"
#include "game/core/lists/fast_list.h"
#include "game/core/pools/scene_pool.h"
#include "game/flow/action_node.h"
#include "game/flow/nodes/registration.h"

namespace qh::ActionFlowData {

enum class TerrainChunkType {
    Undefined = -1,
    Vista = 0,
    Desert = 1,
    Plains = 2,
    Woodlands = 3,
    Tunnel = 4,
    TrainStation = 5
};

/// A terrain piece placed in the scene.
struct TerrainChunk {
    static void Describe(Type<TerrainChunk>& type) { QH_FIELDS(type, terrainObject, tail, transform); }

    Ref<Object> terrainObject;
    Vec3 tail{0.0f};
    Ref<Object> transform;  ///< the object's, once scrolling starts
};

/// The template of a terrain piece.
struct TerrainPrefab {
    static void Describe(Type<TerrainPrefab>& type) { QH_FIELDS(type, prefab, tail); }

    Ref<Object> prefab;
    Vec3 tail{0.0f};
};

/// The pieces of one kind of terrain, laid in runs of `minRepetitions` to `maxRepetitions` - 1.
struct RandomTerrainChunk {
    static void Describe(Type<RandomTerrainChunk>& type) {
        QH_FIELDS(type, chunkType, terrainPrefabs, minRepetitions, maxRepetitions, transform);
    }

    TerrainChunkType chunkType = TerrainChunkType::Desert;
    std::vector<TerrainPrefab> terrainPrefabs;
    int minRepetitions = 1;
    int maxRepetitions = 2;  ///< exclusive
    Ref<Object> transform;   ///< stored; not used
};

/// A laid piece.
struct TerrainPiece {
    TerrainPiece() = default;
    TerrainPiece(Ref<Object> transform, Vec3 tail) : transform(transform), tail(tail) {}

    Ref<Object> transform;
    Vec3 tail{0.0f};
};

namespace {

/// Moves a piece on by this frame's length of scrolling, and shows or hides it.
void Scroll(Object& piece, Vec3 step, bool visible) {
    piece.SetPosition(piece.Position() + step);
    if (piece.IsActiveSelf() != visible) piece.SetActive(visible);
}

/// Whether the front piece's far end has reached the place where its pivot stood at the start.
bool HasSlidPast(Vec3 direction, Vec3 pivot, Vec3 tail, Vec3 swapPosition) {
    return Dot(direction, Normalized(pivot - tail - swapPosition)) >= 0.0f;
}

bool IsVisible(const Bindable<bool>& visible) {
    return visible.IsUnset() || visible.Get();
}

/// Whether a run of the kind can ever hold a piece: the draw of its length may give more than none.
bool RunsCanHoldPieces(const RandomTerrainChunk& chunk) {
    const int longest = chunk.maxRepetitions > chunk.minRepetitions ? chunk.maxRepetitions - 1 : chunk.minRepetitions;
    return longest >= 1;
}

}  // namespace

struct ScrollTerrain : ActionNode {
    static void Describe(Type<ScrollTerrain>& type) {
        QH_FIELDS(type.Base<ActionNode>(), terrainChunks, scrollSpeed, visible, looping, scrollDirection, swapPosition);
    }

    void OnGraphStarted() override {
        chunks.Clear();
        for (TerrainChunk& chunk : terrainChunks) {
            if (!chunk.terrainObject) continue;
            chunk.transform = chunk.terrainObject;
            chunks.Add(&chunk);
        }
        if (chunks.Count() < int(terrainChunks.size())) {
            Log::Error("[ScrollTerrain] ERROR - invalid terrain setup in terrainChunks!");
            return;
        }
        if (chunks.Count() == 0) return;
        const TerrainChunk& first = *chunks[0];
        swapPosition = first.transform->Position();
        scrollDirection = Normalized(swapPosition - (swapPosition - first.tail));
    }

    Status OnExecute() override {
        if (chunks.Count() < int(terrainChunks.size())) return MarkFailure();
        for (const TerrainChunk& chunk : terrainChunks) {
            if (!chunk.transform) return MarkFailure();
        }
        if (chunks.Count() == 0) return MarkRunning();

        // Every piece moves before the front one is put behind the back one, so that it joins it without a gap.
        const Vec3 step = scrollDirection * Time::Delta() * scrollSpeed.Get();
        const bool show = IsVisible(visible);
        for (int i = 0; i < chunks.Count(); ++i) Scroll(*chunks[i]->transform, step, show);

        TerrainChunk* front = chunks[0];
        if (!HasSlidPast(scrollDirection, front->transform->Position(), front->tail, swapPosition))
            return MarkRunning();
        if (!looping) return MarkCompleted();
        const TerrainChunk& back = *chunks[chunks.Count() - 1];
        front->transform->SetPosition(back.transform->Position() - back.tail);
        chunks.RemoveAt(0);
        chunks.Add(front);
        return MarkRunning();
    }

    std::vector<TerrainChunk> terrainChunks;
    Bindable<float> scrollSpeed{60.0f};  ///< metres per second
    Bindable<bool> visible{true};
    bool looping = true;
    Vec3 scrollDirection{1.0f, 0.0f, 0.0f};
    Vec3 swapPosition{0.0f};

private:
    FastList<TerrainChunk*> chunks;  ///< the ring in its current order, front first
};

struct ScrollDynamicTerrain : ActionNode {
    static void Describe(Type<ScrollDynamicTerrain>& type) {
        QH_FIELDS(type.Base<ActionNode>(), startingPoint, startingChunkType, totalDistance, terrainChunks, scrollSpeed,
                  objectPool, visible, looping, scrollDirection, swapPosition);
    }

    void OnGraphStarted() override {
        activePieces.Clear();
        const Ref<Object> start = startingPoint.Get();
        if (!start || !objectPool || terrainChunks.empty()) {
            return SetUpError(
                "[ScrollDynamicTerrain] ERROR - startingPoint, objectPool and terrainChunks are required!");
        }
        currentChunk = FindNextChunkType(startingChunkType);
        // The kind being laid is the only one ever laid; one that can never lay any length would fill for ever.
        if (!CanLayLength(*currentChunk)) {
            return SetUpError(fmt::format("[ScrollDynamicTerrain] Invalid terrain prefab for chunk type: {}",
                                          EnumName(currentChunk->chunkType)));
        }
        remainingDistance = totalDistance;
        remainingPrefabs = Random::Range(currentChunk->minRepetitions, currentChunk->maxRepetitions);
        remainingDistance = FillTerrainPieces(remainingDistance, start->Position());
        if (activePieces.Count() == 0) {
            return SetUpError("[ScrollDynamicTerrain] Did not allocate any pieces in graph start!");
        }
        swapPosition = start->Position();
        const TerrainPiece& front = activePieces[0];
        scrollDirection = Normalized(swapPosition - (front.transform->Position() - front.tail));
    }

    Status OnExecute() override {
        if (hadErrors) return MarkFailure();
        if (activePieces.Count() == 0) return MarkRunning();

        const Vec3 step = scrollDirection * Time::Delta() * scrollSpeed.Get();
        const bool show = IsVisible(visible);
        for (int i = 0; i < activePieces.Count(); ++i) {
            if (activePieces[i].transform) Scroll(*activePieces[i].transform, step, show);
        }

        const TerrainPiece front = activePieces[0];
        if (!front.transform) return MarkFailure();
        if (!HasSlidPast(scrollDirection, front.transform->Position(), front.tail, swapPosition)) return MarkRunning();
        if (!looping) return MarkCompleted();

        // The end of the chain is taken before the front piece leaves it: that piece may be the only one.
        const TerrainPiece& back = activePieces[activePieces.Count() - 1];
        const Vec3 end = back.transform ? back.transform->Position() - back.tail : swapPosition;
        remainingDistance += Length(front.tail);
        activePieces.RemoveAt(0);
        objectPool->Release(front.transform, 0.0f);
        remainingDistance = FillTerrainPieces(remainingDistance, end);
        return MarkRunning();
    }

    /// The first kind of that type, else the first kind.
    RandomTerrainChunk* FindNextChunkType(TerrainChunkType type) {
        for (RandomTerrainChunk& chunk : terrainChunks) {
            if (chunk.chunkType == type) return &chunk;
        }
        return &terrainChunks.front();
    }

    /// Lays pieces from `position` on while distance is left; gives what is left, 0 or less once enough is laid.
    float FillTerrainPieces(float distance, Vec3 position) {
        if (distance <= 0.0f) return distance;
        for (;;) {
            int lastIdx = -1;
            while (remainingPrefabs > 0) {
                lastIdx = RandomPieceIndex(*currentChunk, lastIdx);
                const TerrainPrefab& piece = currentChunk->terrainPrefabs[size_t(lastIdx)];
                const Ref<Object> copy = objectPool->InstantiateFromPool(piece.prefab, position, kIdentity);
                if (!copy) {
                    SetUpError(fmt::format("[ScrollDynamicTerrain] Invalid terrain prefab for chunk type: {}",
                                           EnumName(currentChunk->chunkType)));
                    return distance;
                }
                activePieces.Add(TerrainPiece(copy, piece.tail));
                position -= piece.tail;
                --remainingPrefabs;
                distance -= Length(piece.tail);
                if (distance <= 0.0f) return distance;
            }
            currentChunk = FindNextChunkType(currentChunk->chunkType);
            remainingPrefabs = Random::Range(currentChunk->minRepetitions, currentChunk->maxRepetitions);
        }
    }

    /// Any template but the last one used, unless there is only one.
    static int RandomPieceIndex(const RandomTerrainChunk& chunk, int lastIdx) {
        const int count = int(chunk.terrainPrefabs.size());
        if (count == 1) return 0;
        int index = Random::Range(0, count);
        while (index == lastIdx) index = Random::Range(0, count);
        return index;
    }

    Bindable<Ref<Object>> startingPoint = Bindable<Ref<Object>>::Unset();
    TerrainChunkType startingChunkType = TerrainChunkType::Desert;
    float totalDistance = 1000.0f;  ///< metres kept laid out behind the front
    std::vector<RandomTerrainChunk> terrainChunks;
    Bindable<float> scrollSpeed{60.0f};  ///< metres per second
    Ref<ScenePool> objectPool;
    Bindable<bool> visible{true};
    bool looping = true;
    Vec3 scrollDirection{1.0f, 0.0f, 0.0f};
    Vec3 swapPosition{0.0f};

private:
    /// Every template is set, some piece has a length, and a run may hold a piece.
    static bool CanLayLength(const RandomTerrainChunk& chunk) {
        if (chunk.terrainPrefabs.empty() || !RunsCanHoldPieces(chunk)) return false;
        bool anyLength = false;
        for (const TerrainPrefab& piece : chunk.terrainPrefabs) {
            if (!piece.prefab) return false;
            anyLength = anyLength || Length(piece.tail) > 0.0f;
        }
        return anyLength;
    }

    void SetUpError(const std::string& message) {
        hadErrors = true;
        Log::Error("{}", message);
    }

    RandomTerrainChunk* currentChunk = nullptr;
    float remainingDistance = 0.0f;
    int remainingPrefabs = 0;
    FastList<TerrainPiece> activePieces;  ///< front first
    bool hadErrors = false;
};

/// Sizes a unit box to stand on the ground at y = 0 and reach the height.
struct ScaleHeightCube : ActionNode {
    static void Describe(Type<ScaleHeightCube>& type) {
        QH_FIELDS(type.Base<ActionNode>(), targetTransform, heightInMeters);
    }

    std::string DisplayName() const override { return "Scale Height Cube"; }

    Status OnExecute() override {
        if (targetTransform) {
            const float height = heightInMeters.Get();
            targetTransform->SetLocalScale(Vec3(0.4f, height, 0.4f));
            const Vec3 position = targetTransform->Position();
            targetTransform->SetPosition(Vec3(position.x, height * 0.5f, position.z));
        }
        return MarkCompleted();
    }

    Ref<Object> targetTransform;
    Bindable<float> heightInMeters{0.0f};  ///< metres
};

void RegisterTerrainNodes() {
    RegisterNodes<ScrollTerrain, ScrollDynamicTerrain, ScaleHeightCube>();
}

}  // namespace qh::ActionFlowData
