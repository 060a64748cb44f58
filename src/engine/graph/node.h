#pragma once

#include "engine/graph/bindable.h"

namespace qh {

class Graph;
class Node;

enum class Status { Failure, Success, Running, Resting, Error, Optional, Waiting, Restart };

class Link {
public:
    static void Describe(Type<Link>& type);
    virtual ~Link() = default;

    Node* source = nullptr;
    Node* target = nullptr;
    bool active = true;
    Status status = Status::Resting;
};

class Node : public Tracked {
public:
    static void Describe(Type<Node>& type);

    std::string DebugName() const override;

    /// The name that its author gave it, or else its class's.
    std::string Name() const;
    Graph& GetGraph() const { return *graph; }
    const std::vector<Link*>& InLinks() const { return inLinks; }
    const std::vector<std::unique_ptr<Link>>& OutLinks() const { return outLinks; }

    /// Runs the node and keeps the result as its status. A fault inside gives Error.
    Status Execute();

    /// Back to Resting; when recursive, so is all that has been reached from here.
    void Reset(bool recursive);

    Status status = Status::Resting;

protected:
    /// By default the class name with its words set apart.
    virtual std::string DisplayName() const;
    virtual const TypeInfo& OutLinkType() const { return TypeOf<Link>(); }
    virtual bool AllowsOutLinks() const { return true; }

    virtual Status OnExecute() = 0;
    virtual void OnReset() {}
    virtual void OnGraphStarted() {}
    virtual void OnGraphStoped() {}

private:
    friend class Graph;
    friend class GraphReader;

    std::string name;
    Graph* graph = nullptr;
    std::vector<Link*> inLinks;
    std::vector<std::unique_ptr<Link>> outLinks;
    bool resetting = false;
};

}  // namespace qh
