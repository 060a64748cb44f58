#pragma once

#include <unordered_map>
#include <vector>

#include "engine/base/math/color.h"
#include "engine/scene/component.h"
#include "engine/scene/loading/scenes.h"

namespace qh {

class SplinePath;

/// Marks a distance along the path on its own object. Every node is in one registry, per path in order of distance,
/// and gets an id by which messages name it: the same id on every client that loaded the same level.
class SplineNode : public Component {
public:
    using NodeList = std::vector<Ref<SplineNode>>;

    static void Describe(Type<SplineNode>& type);

    int ID() const { return id; }
    Ref<SplinePath> GetPath() const { return m_Path; }
    /// False, and the zero vector, without a built path on this object.
    bool GetNodePosition(float position, Vec3& vector) const;

    /// Ids in order of the paths' names, then of distance. Nothing while they are valid.
    static void GenerateIDs();
    /// Empties the registry.
    static void ClearIDs();
    static bool IDsValid() { return sm_NodesInitialized; }
    static Ref<SplineNode> GetSplineNodeByID(int id);
    /// The registry's own list for the path, which callers must not change, and its count; null and 0 for none.
    static int GetNodesForSpline(Ref<SplinePath> spline, const NodeList*& outNodes);
    /// Drops a path's list as the path goes.
    static void ForgetPath(Ref<SplinePath> spline);

    float Position = 0.0f;  ///< the curve's parameter on the path
    Color DrawColor{0.0f, 1.0f, 1.0f, 1.0f};
    float LinearPosition = 0.0f;  ///< metres along the path; the order key

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    static void RegisterNode(SplineNode& node);
    static void UnregisterNode(SplineNode& node);
    static void Subscribe();
    static void OnSceneEntering(Object& roots, LoadMode mode);
    static void OnSceneLoaded(const std::string& scene, LoadMode mode);

    int id = -1;
    Ref<SplinePath> m_Path;
    bool registered = false;

    static inline NodeList sm_SplineNodes;
    static inline std::unordered_map<Ref<SplinePath>, NodeList> sm_SplineNodeMap;
    static inline bool sm_NodesInitialized = false;
    static inline bool subscribed = false;
};

/// Where a child path leaves the main one.
class SplineBranchNode : public SplineNode {
public:
    static void Describe(Type<SplineBranchNode>& type);

    Ref<SplinePath> m_SplinePathChild;
};

/// On a branch path's object: the node from which it leaves.
class SplineBranch : public Component {
public:
    static void Describe(Type<SplineBranch>& type);

    Ref<SplineBranchNode> GetOwner() const { return m_SplineBranchNode; }
    /// The main path, or null without a node.
    Ref<SplinePath> GetOwnerPath() const;

    Ref<SplineBranchNode> m_SplineBranchNode;
};

/// Where other paths join this node's own; each of them gets a link back when the junction is created.
class SplineJunctionNode : public SplineNode {
public:
    static void Describe(Type<SplineJunctionNode>& type);

    Ref<SplinePath> Path() const { return path; }

    std::vector<Ref<SplinePath>> m_SplinePaths;

protected:
    void OnCreate() override;

private:
    Ref<SplinePath> path;
};

/// Added to a joining path's object at run time.
class SplineJunctionLink : public Component {
public:
    static void Describe(Type<SplineJunctionLink>& type);

    Ref<SplineJunctionNode> GetOwner() const { return m_SplineJunctionNode; }
    /// The junction's own path, or null without one.
    Ref<SplinePath> GetOwnerPath() const;

    Ref<SplineJunctionNode> m_SplineJunctionNode;
};

}  // namespace qh
