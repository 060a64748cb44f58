/*
 * Builds, copies and compares a variant-backed value; the constructor's parameter type decides
 * which alternative is held.
 */
#include "engine/base/value.h"

namespace qh {

Value::Value() = default;
Value::Value(bool value) : variant(value) {}
Value::Value(uint8_t value) : variant(value) {}
Value::Value(int16_t value) : variant(value) {}
Value::Value(int32_t value) : variant(value) {}
Value::Value(int64_t value) : variant(value) {}
Value::Value(float value) : variant(value) {}
Value::Value(double value) : variant(value) {}
Value::Value(Vec2 value) : variant(value) {}
Value::Value(Vec3 value) : variant(value) {}
Value::Value(Quat value) : variant(value) {}
Value::Value(std::string value) : variant(std::move(value)) {}
Value::Value(Bytes value) : variant(std::move(value)) {}
Value::Value(List value) : variant(std::move(value)) {}
Value::Value(CustomValue value) : variant(std::move(value)) {}
Value::Value(std::string_view value) : variant(std::string(value)) {}
// The pointer must not be null, since a std::string is built from it. Without this overload a
// literal would pick the deleted const void* one.
Value::Value(const char* value) : variant(std::string(value)) {}

Value::Value(const Value&) = default;
Value::Value(Value&&) noexcept = default;
Value& Value::operator=(const Value&) = default;
Value& Value::operator=(Value&&) noexcept = default;
Value::~Value() = default;

bool Value::operator==(const Value& other) const {
    // The type counts as well as the content: an int32_t 1 differs from an int64_t 1, and a NaN
    // differs even from itself.
    return variant == other.variant;
}

}  // namespace qh
