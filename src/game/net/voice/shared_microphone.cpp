/*
 * Lends one microphone, held in a static pointer, to one reader at a time. A reader made while
 * there is no owner takes it, opening the device if necessary, and starts recording. Dispose,
 * which the destructor also calls, stops recording and gives up ownership but leaves the device
 * open for the next reader; Destroy closes it. Enable, Disable, Dispose and Read check ownership
 * first, so a reader that was turned away does nothing.
 */
#include "game/net/voice/shared_microphone.h"

#include "engine/audio/microphone.h"
#include "engine/base/text/log.h"
#include "game/app/game_settings.h"

namespace qh {
namespace {

constexpr std::string_view kUnsupported = "[SharedMicrophone] Unsupported platform";
constexpr std::string_view kCannotCreate = "[SharedMicrophone] Failed to create shared microphone";

void Trace(std::string_view operation) {
    if (SharedMicrophone::VerboseLogging) Log::Info("[SharedMicrophone] {}", operation);
}

}  // namespace

std::unique_ptr<Microphone> SharedMicrophone::microphone;

bool SharedMicrophone::IsPlatformSupported() {
    return GameSettings::IsStandaloneHeadset();
}

bool SharedMicrophone::Create() {
    Trace("Create");
    if (!microphone && IsPlatformSupported()) microphone = Microphone::Open();
    if (!microphone) Log::Error("{}", IsPlatformSupported() ? kCannotCreate : kUnsupported);
    return IsValid();
}

// A reader may still own the microphone at this point; its Read gives false for as long as the
// pointer is null.
void SharedMicrophone::Destroy() {
    Trace("Destroy");
    if (microphone) microphone->Stop();
    microphone = nullptr;
}

SharedMicrophone::SharedMicrophone() {
    Trace("SharedMicrophone");
    error = TakeMicrophone();
    if (!error.empty()) Log::Error("{}", error);
}

SharedMicrophone::~SharedMicrophone() {
    Trace("~SharedMicrophone");
    Dispose();
}

std::string_view SharedMicrophone::TakeMicrophone() {
    if (!IsPlatformSupported()) return kUnsupported;
    if (!IsValid() && !Create()) return kCannotCreate;
    if (instance) return "[SharedMicrophone] Duplicate instance";
    instance = this;
    Enable();
    return {};
}

void SharedMicrophone::Enable() {
    if (instance != this || enabled) return;
    Trace("Enable");
    if (!microphone) return;
    microphone->Start();
    enabled = true;
    // Samples kept from before a stop would otherwise come out in front of the new recording.
    persistBuffer.clear();
}

void SharedMicrophone::Disable() {
    if (instance != this || !enabled) return;
    Trace("Disable");
    if (microphone) microphone->Stop();
    enabled = false;
}

void SharedMicrophone::Dispose() {
    if (instance != this) return;
    Trace("Dispose");
    Disable();
    instance = nullptr;
}

// Gives a whole frame or false, and on false the frame may already be partly overwritten. With 100
// samples kept and a frame of 480 it asks for 380; if only 300 arrive, 400 are kept, and the next
// call asks for the remaining 80.
bool SharedMicrophone::Read(std::span<float> frame) {
    if (instance != this || !microphone || !enabled || frame.empty()) return false;
    if (microphone->Available() + persistBuffer.size() < frame.size()) return false;

    if (persistBuffer.size() < frame.size()) {
        const size_t got = microphone->Read(frame.first(frame.size() - persistBuffer.size()));
        // This can hold only when nothing was kept, and then the samples already lie in the right
        // place.
        if (got == frame.size()) return true;
        persistBuffer.insert(persistBuffer.end(), frame.begin(), frame.begin() + got);
        if (persistBuffer.size() < frame.size()) return false;
    }
    const auto served = persistBuffer.begin() + frame.size();
    std::copy(persistBuffer.begin(), served, frame.begin());
    persistBuffer.erase(persistBuffer.begin(), served);
    return true;
}

}  // namespace qh
