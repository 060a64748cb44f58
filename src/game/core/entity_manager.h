#pragma once

#include "engine/base/text/text.h"
#include "engine/scene/component.h"
#include "game/core/game_utils.h"
#include "game/core/lists/fast_list.h"

namespace qh {

enum class EEntityResultType { First, Best };

/// The live components of one kind, which add and remove themselves, with searches over them.
/// Indices into a registry travel between clients, so every client must fill it in the same order.
template <class T>
class EntityManager {
public:
    using List = FastList<Ref<T>>;
    using FilterPredicate = std::function<bool(T& entity)>;
    /// `pos` is the point of the entity that was measured.
    using RangePredicate = std::function<bool(T& entity, Vec3 pos)>;

    struct Result {
        Ref<T> Entity;
        float Score = 0.0f;  ///< lower is better
    };

    struct SearchOptions {
        float arc = 360.0f;      ///< degrees, centred on `ref_angle`
        float ref_angle = 0.0f;  ///< a heading
        RangePredicate predicate;
        bool closestPointOnBounds = false;
        EEntityResultType resultType = EEntityResultType::Best;
        std::vector<Result>* results = nullptr;  ///< receives the hits, sorted together with what it held
        int startIdx = 0;
        int maxIterations = 0;  ///< above 0, one more candidate than this is examined
    };

    static void Add(T& entity) { m_Entities.Add(entity); }
    /// The last entry takes the freed index.
    static void Remove(T& entity) { m_Entities.RemoveFast(entity); }

    static const List& GetEntries() { return m_Entities; }
    static int GetCount(const FilterPredicate& predicate = nullptr) {
        int count = 0;
        for (const Ref<T>& entity : m_Entities) count += !predicate || (entity && predicate(*entity));
        return count;
    }
    static Ref<T> GetAt(int index) { return index >= 0 && index < m_Entities.size ? m_Entities[index] : nullptr; }
    static int GetIndexOf(Ref<T> entity) { return m_Entities.IndexOf(entity); }
    static bool IsOfType(const Object& object) { return object.GetComponent<T>() != nullptr; }

    template <class CompareFunc>
    static void Sort(CompareFunc compare) {
        m_Entities.Sort(compare);
    }

    static Ref<T> Find(std::string_view name) {
        return Find([name](T& entity) { return EqualsIgnoreCase(entity.Name(), name); });
    }
    static Ref<T> Find(const FilterPredicate& predicate) {
        return m_Entities.Find([&](const Ref<T>& entity) { return entity && predicate && predicate(*entity); });
    }

    /// Appends the matches, and gives whether there were any.
    static bool GetSubset(const FilterPredicate& predicate, List& filtered) {
        const int before = filtered.size;
        m_Entities.FindAll(filtered, [&](const Ref<T>& entity) { return entity && predicate && predicate(*entity); });
        return filtered.size > before;
    }
    static Ref<T> GetRandom(const FilterPredicate& predicate) {
        List matches;
        return GetSubset(predicate, matches) ? matches[Random::Range(0, matches.size)] : nullptr;
    }

    /// Of equally near ones, the earliest.
    static Ref<T> GetNearest(Vec3 position, float range, const FilterPredicate& predicate = nullptr) {
        Ref<T> best;
        float bestSqrDistance = range * range;
        for (const Ref<T> entity : m_Entities) {
            if (!entity || (predicate && !predicate(*entity))) continue;
            const float sqrDistance = SqrDistance(entity->Position(), position);
            if (best ? sqrDistance < bestSqrDistance : sqrDistance <= bestSqrDistance) {
                best = entity;
                bestSqrDistance = sqrDistance;
            }
        }
        return best;
    }

    /// Appends to `entities`.
    static void GetInRange(Vec3 from, float range, List& entities, Ref<T> ignoreEntity = nullptr,
                           const RangePredicate& predicate = nullptr, bool closestPointOnBounds = false) {
        for (const Ref<T> entity : m_Entities) {
            if (!entity || !entity->GetObject().IsActiveSelf() || entity == ignoreEntity) continue;
            const Vec3 point = MeasuredPoint(*entity, from, closestPointOnBounds);
            const float distance = Approximately(point, from) ? 0.0f : Distance(point, from);
            if (distance <= range && (!predicate || predicate(*entity, point))) entities.Add(entity);
        }
    }

    /// The entity within range and arc that is nearest and best lined up, or the first such.
    static Ref<T> Search(Vec3 from, float range, const SearchOptions& options = {}) {
        return SearchList(m_Entities, from, range, options);
    }

    static Ref<T> SearchList(const List& candidates, Vec3 from, float range, const SearchOptions& options = {}) {
        constexpr float kDistanceWeight = 30.0f;
        if (candidates.IsEmpty()) return nullptr;
        std::vector<Result> ownResults;
        std::vector<Result>& results = options.results ? *options.results : ownResults;

        int examined = 0;
        for (int i = options.startIdx % candidates.size; i < candidates.size; ++i) {
            SearchIdx = i + 1;
            const Ref<T> entity = candidates[i];
            if (!entity || (!entity->GetObject().IsActiveSelf() && !entity->IsEnabled())) continue;
            const Vec3 point = MeasuredPoint(*entity, from, options.closestPointOnBounds);
            if (Approximately(point, from)) continue;

            const float sqrDistance = SqrDistance(point, from);
            const float heading = GameUtils::GetHeading(Normalized(point - from));
            const float angle = std::abs(GameUtils::GetAngleDiff(options.ref_angle, heading));
            if (sqrDistance <= range * range && angle < options.arc * 0.5f &&
                (!options.predicate || options.predicate(*entity, point))) {
                results.push_back({entity, angle + kDistanceWeight * sqrDistance});
                if (options.resultType == EEntityResultType::First) break;
            }
            if (options.maxIterations > 0 && ++examined > options.maxIterations) break;
        }
        std::ranges::stable_sort(results, {}, &Result::Score);
        return results.empty() ? nullptr : results.front().Entity;
    }

    /// Just past the last entry that a search visited; pass it as `startIdx` to go on from there.
    static inline int SearchIdx = 0;

private:
    static Vec3 MeasuredPoint(const T& entity, Vec3 from, bool closestPointOnBounds) {
        Vec3 point = entity.Position();
        if (!closestPointOnBounds) return point;
        Bounds bounds = GameUtils::zeroBounds;
        const bool hit = GameUtils::GetClosestPointOnColliders(entity.GetObject(), from, point, bounds);
        return !hit && bounds.Contains(from) ? from : point;
    }

    static inline List m_Entities;
};

}  // namespace qh
