#pragma once

#include "engine/scene/tween/tween.h"
#include "game/flow/action_node.h"

namespace qh::ActionFlowData {

/// The object that a node acts on. Unless content names one, or a variable, it is the flow's own.
class ActionTarget : public Bindable<Ref<Object>> {
public:
    static ActionTarget Read(const Reader& reader);
    void CopyFrom(const ActionTarget& other, Remap& remap);

    void SetOverride(Ref<Object> object);
    /// `fallback` also when the named object has gone.
    Object& GetTransform(Object& fallback) const;

    bool overridden = false;
};

/// Waits for a service to call back. On a first run hand the service `Completion()` and call MarkRunning, in either
/// order; on later runs `return CompleteIfFinished();`.
class ActionCallbackNode : public ActionNode {
public:
    static void Describe(Type<ActionCallbackNode>& type);

    bool waitUntilDone = true;

protected:
    /// Begins a request. Its callback calls OnCompleted, unless the node has been reset or has asked again since.
    Callback<bool> Completion();
    virtual void OnCompleted(bool success);

    bool IsFinished() const { return IsRunning() && (!waitUntilDone || isFinished); }
    bool IsWaiting() const override { return IsRunning() && waitUntilDone && !isFinished; }
    Status CompleteIfFinished() { return IsFinished() ? MarkCompleted() : status; }

    Status MarkRunning() override;
    Status MarkCompleted() override;
    void OnReset() override;

    bool isFinished = false;
    bool wasSuccessful = true;

private:
    bool onCompletedCalled = false;
    int request = 0;
};

/// Goes on by its first link when the service succeeded, and by its second when it failed.
class ActionBranchedCallbackNode : public ActionCallbackNode {
public:
    void EnumerateExecutableConnections(NodeList& nodes) override;
};

/// Goes on by its first link when `wasSuccessful` is set, and by its second when it is not.
class ActionBranchedNode : public ActionNode {
public:
    void EnumerateExecutableConnections(NodeList& nodes) override;

protected:
    Status Branch(bool success) {
        wasSuccessful = success;
        return MarkCompleted();
    }

    bool wasSuccessful = true;
};

/// Starts something that takes a known time: `if (IsRunning()) return CompleteIfFinished();`, start it, and
/// `return WaitFor(secs);`.
class ActionWaitNode : public ActionNode {
public:
    static void Describe(Type<ActionWaitNode>& type);

    bool waitUntilDone = true;

protected:
    Status WaitFor(float secs);
    bool IsFinished() const { return IsRunning() && (!waitUntilDone || GameTime() >= finishTime); }
    Status CompleteIfFinished() { return IsFinished() ? MarkCompleted() : status; }

    Status MarkRunning() override { return waitUntilDone ? ActionNode::MarkRunning() : MarkCompleted(); }

    float finishTime = 0.0f;  ///< on the GameTime clock
};

class ActionTweenNode : public ActionWaitNode {
public:
    static void Describe(Type<ActionTweenNode>& type);

    Bindable<Ease> tweenType{Ease::easeInOutCubic};
    Bindable<float> tweenTime{1.0f};  ///< seconds

protected:
    /// Starts the tweens, and gives `WaitForTween()` or a failure. They run on when the flow stops.
    virtual Status StartTween() = 0;
    Status WaitForTween() { return WaitFor(tweenTime.Get()); }
    Status WaitForTween(Tween tween) {
        tween.SetEase(tweenType.Get());
        return WaitForTween();
    }

private:
    Status OnExecute() final { return IsRunning() ? CompleteIfFinished() : StartTween(); }
};

/// A tween of one object.
class ActionTargetTweenNode : public ActionTweenNode {
public:
    static void Describe(Type<ActionTargetTweenNode>& type);

    ActionTarget actionTarget;

protected:
    Object& Target() const { return actionTarget.GetTransform(Agent()); }
};

class ActionTransformNode : public ActionNode {
public:
    static void Describe(Type<ActionTransformNode>& type);

    ActionTarget actionTarget;

protected:
    Object& Target() const { return actionTarget.GetTransform(Agent()); }
};

}  // namespace qh::ActionFlowData
