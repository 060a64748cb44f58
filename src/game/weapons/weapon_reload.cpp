/*
 * Runs the reload and the turning of the chamber, and owns the pool of cartridges. chamberState
 * goes from Closed through Opening, Open, Closable and Closing back to Closed, moved on by
 * gestures, delayed calls and the AddBullets routine. StartReload opens the gun, OnChamberOpen
 * ejects and refills, and FinishReload closes it. A wish to close that comes too early is kept in
 * reloadQueued and carried out when AddBullets ends. An unqueued AutoReload skips the opening and
 * fills the gun at once.
 */
#include "game/app/game_switch.h"
#include "game/hands/hand.h"
#include "game/weapons/bullet_casing.h"
#include "game/weapons/chamber_slot.h"
#include "game/weapons/weapon.h"

namespace qh {
namespace {

constexpr float kReopenSecs = 0.5f;  ///< so that the hand's return from closing does not open it again
constexpr float kClickAngle = 0.5f;
// A gesture of this strength gives the full spin.
constexpr float kStrongestFlick = 0.15f;

float RollOf(const Object& part) {
    return EulerAngles(part.LocalRotation()).z;
}

}  // namespace

void Weapon::MakeCartridges() {
    if (chamber) {
        slots = chamber->GetComponentsInChildren<ChamberSlot>();
        // The roll at rest, from which the turn for the next shot is measured.
        lastChamberAngle = RollOf(*chamber);
    }
    if (std::ssize(slots) != maxBullets) {
        Log::Error("[Weapon] ERROR - chamber slot count != maxBullets {} vs {} for {}", slots.size(), maxBullets,
                   Name());
    }
    const Ref<BulletCasing> original =
        loadingBulletPrefab ? loadingBulletPrefab->GetComponent<BulletCasing>() : nullptr;
    if (!original) return;

    // One load in the gun, one on the ground, and a few to spare.
    for (int i = 0; i < maxBullets * 2 + 4; ++i) {
        const Ref<BulletCasing> cartridge = Instantiate(*original);
        cartridge->GetObject().SetName(fmt::format("{}_{}", original->Name(), i));
        cartridge->SetWeapon(*this);
        // bulletsToLoad lists the whole pool, availBullets only the cartridges free to be taken.
        bulletsToLoad.Add(cartridge);
        availBullets.Add(cartridge);
    }
}

// Prefers a free cartridge, then one not in use, and at last takes the pool's first even if it is
// in use. The result is null only when the pool is empty, so callers must allow for that.
Ref<BulletCasing> Weapon::NextBullet() {
    // One that lay on the ground goes with its scene.
    availBullets.RemoveNulls();
    bulletsToLoad.RemoveNulls();

    Ref<BulletCasing> next = availBullets.First();
    availBullets.RemoveAt(0);
    if (!next) next = bulletsToLoad.Find([](Ref<BulletCasing> cartridge) { return !cartridge->InUse(); });
    if (!next) next = bulletsToLoad.First();
    if (next) next->GetObject().SetActive(true);
    return next;
}

void Weapon::ReleaseBullet(BulletCasing& cartridge) {
    // Releasing a cartridge twice must not list it twice, or two slots could be given the same
    // one.
    availBullets.AddUnique(cartridge);
}

// Parks the cartridge inside the gun but does not make it available; that takes ReleaseBullet.
void Weapon::HideBullet(BulletCasing& cartridge) {
    Object& object = cartridge.GetObject();
    object.SetActive(false);
    object.SetParent(GetObject());
    object.SetLocalPose(kZero, kIdentity);
}

// Turns the chamber along with the hammer or trigger before a shot. lastChamberAngle stays put
// meanwhile, so letting go turns the chamber back; RotateChamber makes the turn final.
void Weapon::UpdateChamber() {
    if (!chamber || chamberState != ChamberState::Closed || !IsMine() || !readyToFire) return;
    if (!currentHand || currentHand->GetGrabTrigger() <= Hand::dropThreshold) return;
    if (hammerCocked) return SetAngles(chamber, kForward * (lastChamberAngle + chamberRotation.Evaluate(1.0f)));

    const float stick = HammerStick();
    // The stick leads when pulled back: at -0.4 the travel is 0.5. Otherwise the trigger's place
    // between its two thresholds counts.
    const float travel = stick < 0.0f
                             ? InverseLerp(0.0f, -0.8f, stick)
                             : InverseLerp(currentTriggerThreshold.x, currentTriggerThreshold.y, TriggerTravel());
    const float turn = chamberRotation.Evaluate(travel);
    const bool clicked = turn >= kClickAngle;
    // Sounds only when the turn crosses kClickAngle, with one sound on the way up and another on
    // the way back.
    if (std::exchange(hammerClickPlayed, clicked) != clicked) {
        PlayGunSound(clicked ? hammerClickSound : hammerReverseClickSound, chamber);
    }
    // Through the curve a second time, so that the chamber goes over all at once, just after the click.
    SetAngles(chamber, kForward * LerpAngle(RollOf(*chamber), lastChamberAngle + chamberRotation.Evaluate(turn), 0.6f));
}

void Weapon::RotateChamber(bool dryFired) {
    if (chamber) {
        const float target = lastChamberAngle + chamberRotation.Evaluate(1.0f);
        // A quick shot can come before the chamber has got there, so the rest of the turn is made
        // up here. A cocked hammer has already turned it.
        if (!hammerCocked && DeltaAngle(RollOf(*chamber), target) > 0.01f) SetAngles(chamber, kForward * target);
        // The next turn starts from here: with a curve ending at 60, shots go from 0 to 60 to 120.
        lastChamberAngle = RollOf(*chamber);
    }
    SpendChamberSlot(dryFired);
}

void Weapon::SpendChamberSlot(bool dryFired) {
    // A dry shot leaves the index on the same slot, and past the last slot nothing is marked.
    if (!dryFired && chamberIndex < std::ssize(slots)) At(slots, chamberIndex++)->MarkAsFired();
}

void Weapon::SetupReloadGestures(Ref<AttachPoint> attachPoint) {
    using enum GestureDir;
    // Every other attach point counts as right, a left holster included.
    const bool left = attachPoint->pointType == AttachPointType::LeftHandAnchor ||
                      attachPoint->pointType == AttachPointType::FirstPersonLeftHand;
    Vec3 scale = GetObject().LocalScale();
    // The absolute value keeps a second grab by the same hand from flipping the gun back.
    scale.x = left ? -std::abs(scale.x) : std::abs(scale.x);
    GetObject().SetLocalScale(scale);

    openChamberGesture = left ? ReloadRight : ReloadLeft;
    closeChamberGesture = left ? ReloadLeft : ReloadRight;
    closeChamberMovement = left ? Left : Right;
    closeChamberRoll = left ? RollLeft : RollRight;
    closeChamberYaw = left ? YawLeft : YawRight;
}

void Weapon::OnHandGesture(Hand& hand, GestureDir dir, float strength) {
    if (currentHand != &hand || !softEnabled || !IsGripped()) return;

    if (chamberState == ChamberState::Closed) {
        // A finger on the trigger keeps the chamber shut.
        if (dir != openChamberGesture || hand.GetTrigger() > triggerThreshold.x) return;
        if (GameManager::EnableCasualMode() || Time::Now() - lastReloadFinished <= kReopenSecs) return;
        if (IsOn(&GameManager::EnableReload) && !IsOn(&GameManager::UnlimitedAmmo) && CanReload()) {
            StartReload(strength, 1.0f);
        }
        return;
    }

    const bool closes =
        dir == closeChamberMovement || dir == closeChamberRoll || dir == closeChamberYaw || dir == closeChamberGesture;
    // An open gun still being loaded cannot be closed yet, so the gesture is only queued.
    // FinishReload sets Closing, which keeps the next test from applying to the same gesture.
    if (closes && chamberState == ChamberState::Closable) FinishReload();
    if (closes && chamberState == ChamberState::Open) QueueReload();
}

// With 5 of 6 bullets the answer is true, but false if onlyIfEmpty is set.
bool Weapon::NeedsReload(bool onlyIfEmpty) const {
    return !IsOn(&GameManager::UnlimitedAmmo) && (onlyIfEmpty ? IsEmpty() : bullets < maxBullets);
}

void Weapon::CheckCasualModeReload() {
    // The test for Closed keeps a running reload from being started again.
    if (!GameManager::EnableCasualMode() || chamberState != ChamberState::Closed || autoReload) return;
    if (IsOn(&GameManager::UnlimitedAmmo) || !IsOn(&GameManager::EnableReload)) return;
    const bool nearHolster = currentHand && currentHand->GetHandBounds() == HandBounds::NearHolster;
    // An empty gun reloads anywhere, a partly full one only near the holster.
    if (IsEmpty() || (nearHolster && bullets < maxBullets)) AutoReload(true);
}

void Weapon::AutoReload(bool queued) {
    if (queued) {
        StartReload(1.0f, 1.0f);
        QueueReload();
        return;
    }
    RefillSlots();
    if (chamberState != ChamberState::Closed) FinishReload();
    SendWeaponReloadEvent(ReloadStep::ReloadFinshed);
}

// Index, slots and count are reset together, since shots advance all three.
void Weapon::RefillSlots() {
    chamberIndex = 0;
    for (const Ref<ChamberSlot>& slot : slots) slot->AutoReload(*this);
    bullets = maxBullets;
}

void Weapon::StartReload(float vel, float time) {
    // A copy that is not this client's own plays the opening but sends nothing.
    if (IsMine()) {
        SendWeaponMsg(WeaponMsg::ReloadStart, vel, time);
        SendWeaponReloadEvent(ReloadStep::ChamberOut);
    }
    chamberState = ChamberState::Opening;
    PlayGunSound(chamberOutSound, chamber);
    SwingEjector(kZero, chamberOutAngles);
    // A strength of 0.075 gives 0.5, hence a spin speed of 25 over 1.25 s.
    SpinChamber(InverseLerp(0.0f, kStrongestFlick, vel));
    // Despite its name, chamberOpenSpeed is a duration, the same one the ejector's swing takes.
    CallAfter(chamberOpenSpeed, &Weapon::OnChamberOpen);
    if (GameManager::EnableOneGestureReloads()) reloadQueued = true;

    if (!IsMine()) return;
    readyToFire = false;
    PlayHaptics(chamberOutHaptics);
}

void Weapon::SwingEjector(Vec3 from, Vec3 to) {
    if (!ejector) return;
    Tweens::Value(ejector, from, to, chamberOpenSpeed, {this, [this](Vec3 angles) { SetAngles(ejector, angles); }});
}

void Weapon::SpinChamber(float strength) {
    chamberSpinSpeed = Lerp(20.0f, 30.0f, strength);
    chamberSpinTime = Lerp(1.0f, 1.5f, strength);
    if (!chamber) return;
    const auto spin = [this](float progress) {
        // The degrees are added to the current rotation in each step; they are not a target angle.
        const float degrees = chamberSpin.Evaluate(progress / chamberSpinTime) * chamberSpinSpeed;
        chamber->SetLocalRotation(chamber->LocalRotation() * AngleAxis(degrees, kForward));
    };
    Tweens::Value(chamber, 0.0f, 1.0f, chamberSpinTime, {this, spin}).SetEase(Ease::easeOutQuad);
}

void Weapon::OnChamberOpen() {
    // A gun switched off while opening is reset instead of being loaded.
    if (!GetObject().IsActive()) return ResetWeapon();
    chamberState = ChamberState::Open;
    EjectSpentCartridges();
}

void Weapon::EjectSpentCartridges() {
    for (const Ref<ChamberSlot>& slot : slots) slot->EjectFiredCartridge();
    PlayGunSound(bulletEjectSound, chamber);
    ReloadBullets();
}

void Weapon::ReloadBullets() {
    StartRoutine(AddBullets(cartridgeReloadDelay));
}

// Waits, fills the empty slots one per frame, and lets the last cartridge settle before the gun
// may close. The state can change during each wait, so it is read anew afterwards.
Routine Weapon::AddBullets(float delay) {
    co_await RealSeconds(delay);
    chamberIndex = 0;
    bool loadedAny = false;
    for (size_t i = 0; i < slots.size(); ++i) {
        if (slots[i]->HasBullet()) continue;
        slots[i]->AddBullet(*this, chamberState != ChamberState::Open, bulletInsertDelay);
        loadedAny = true;
        co_await NextFrame();
    }
    if (loadedAny) PlayGunSound(bulletLoadSound, chamber);
    bullets = maxBullets;

    co_await RealSeconds(bulletInsertDelay);
    // A gun closed in the meantime must not become Closable again.
    if (chamberState == ChamberState::Open) chamberState = ChamberState::Closable;
    if (reloadQueued) FinishReload();
}

void Weapon::QueueReload() {
    if (allowReloadQueueing && IsOn(&GameManager::EnableReloadQueueing)) reloadQueued = true;
}

void Weapon::FinishReload() {
    SendWeaponReloadEvent(ReloadStep::ReloadFinshed);
    SendWeaponMsg(WeaponMsg::ReloadFinish);
    // Firing still has to wait, because CanFire also demands a closed chamber.
    readyToFire = true;
    // Cleared so that AddBullets, if still running, does not finish the reload a second time.
    reloadQueued = false;
    chamberState = ChamberState::Closing;

    if (!netView || !chamber || !ejector) {
        Log::Error("ERROR EXCEPTION: {} lacks a part", Name());
        Log::Error("netView == null | {}", !netView);
        Log::Error("chamber == null | {}", !chamber);
        Log::Error("ejector == null | {}", !ejector);
        // Closes at once, or the gun would stay in Closing for good.
        return OnChamberClosed();
    }
    PlayGunSound(chamberInSound, chamber);
    SwingEjector(chamberOutAngles, kZero);
    CallAfter(chamberOpenSpeed, &Weapon::OnChamberClosed);
}

void Weapon::OnChamberClosed() {
    chamberState = ChamberState::Closed;
    lastReloadFinished = Time::Now();
    // Stops a spin that outlasts the reload, since UpdateChamber now sets the angle.
    if (chamber) Tweens::Cancel(chamber);
    if (IsMine()) PlayHaptics(chamberOutHaptics);
}

void Weapon::SendWeaponReloadEvent(ReloadStep step) {
    if (IsCarriedByPerson()) OnWeaponReload.Raise(*this, step);
}

}  // namespace qh
