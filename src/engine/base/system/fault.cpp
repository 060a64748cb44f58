/*
 * Faults travel as exceptions; whoever catches one reports it here, which logs it and raises a
 * process-wide count.
 */
#include "engine/base/system/fault.h"

#include <cxxabi.h>

#include <cstdlib>

#include "engine/base/text/log.h"

namespace qh {
namespace {

int faultCount = 0;

}  // namespace

void ThrowFault(const std::string& what) {
    throw Fault(what);
}

void ReportFault(std::string_view where, std::string_view what) {
    ++faultCount;
    Log::Error("[Fault] {}{}{}", where, where.empty() ? "" : ": ", what);
}

int FaultCount() {
    return faultCount;
}

std::string NameOfType(const std::type_info& type) {
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, nullptr);
    const std::string full = demangled ? demangled : type.name();
    // Null after a failed demangling, which free accepts.
    std::free(demangled);

    std::string name;
    size_t wordStart = 0;
    for (size_t i = 0; i < full.size(); ++i) {
        // Drops the qualifier just copied, back to the last `<` or comma: `qh::Ref<qh::Tracked>`
        // loses each `qh` and becomes `Ref<Tracked>`.
        if (full.compare(i, 2, "::") == 0) {
            name.resize(wordStart);
            ++i;
            continue;
        }
        name += full[i];
        if (full[i] == '<' || full[i] == ',') wordStart = name.size();
    }
    return name;
}

}  // namespace qh
