#pragma once

#include "engine/base/system/fault.h"
#include "engine/base/value.h"

namespace qh {

/// A row of typed values that one client writes and the others read in the same order.
class NetStream {
public:
    /// An empty stream, for writing.
    NetStream() = default;
    /// A stream for reading.
    explicit NetStream(Value::List values) : values(std::move(values)), writing(false) {}

    /// Empties the stream for writing again, keeping the room that it had.
    void StartWriting() {
        values.clear();
        next = 0;
        writing = true;
    }

    /// Room for that many values, so that writing them asks for no memory.
    void Reserve(size_t count) { values.reserve(count); }

    bool IsWriting() const { return writing; }
    bool IsReading() const { return !writing; }
    const Value::List& Values() const { return values; }
    /// How many values have been written or read.
    int Position() const { return int(writing ? values.size() : next); }
    bool AtEnd() const { return next == values.size(); }

    template <class T>
    void Write(const T& value) {
        values.push_back(ToValue(value));
    }

    /// A fault if the next value is missing or no T.
    template <class T>
    T Read() {
        std::optional<T> value = FromValue<T>(At(values, next));
        if (!value) ThrowFault("value {} of the stream has another type", next);
        ++next;
        return std::move(*value);
    }

    /// Writes the variables or reads into them, whichever this stream is for.
    template <class... T>
    void Sync(T&... variables) {
        ((writing ? Write(variables) : void(variables = Read<T>())), ...);
    }

private:
    friend class Streamer;

    Value::List values;
    size_t next = 0;
    bool writing = true;
};

/// A component whose state its view can stream.
class NetObservable {
public:
    virtual ~NetObservable() = default;

    /// Writes on the client that runs the view, and reads on the others.
    virtual void OnStream(NetStream& stream) = 0;
};

}  // namespace qh
