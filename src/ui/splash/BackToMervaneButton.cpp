/*
 * Routes both a click and the back key into one static call on the hub's class, and reads two of
 * that class's counters at creation.
 */
#include "ui/splash/BackToMervaneButton.h"

#include "engine/input/Input.h"
#include "engine/render/Render.h"
#include "engine/scene/SceneObject.h"

namespace Zentrix::Scripts::MervixAPI {

std::optional<engine::RegisteredClass> BackToMervaneButton::mervixBackButton() {
    return engine::Platform::FindClass(HUB_CLASS);
}

void BackToMervaneButton::OnCreate() {
    auto hub = mervixBackButton();
    if (!hub) return;
    auto clicks = hub->GetStaticInt("globalClicksCount");
    auto limit = hub->GetStaticInt("clicksToStopAnimation");
    // The animation is left alone if either counter cannot be read; with a limit of 3, counts of 3
    // and above switch to idle.
    if (!clicks || !limit || *clicks < *limit) return;
    if (auto* animator = GetComponent<engine::Animator>()) animator->Play(IDLE_STATE);
}

void BackToMervaneButton::OnFrame() {
    if (engine::Input::GetKeyDown(engine::Key::escape)) OnClick();
}

void BackToMervaneButton::OnClick() {
    if (auto hub = mervixBackButton()) hub->InvokeStatic("OnClick");
}

} // namespace Zentrix::Scripts::MervixAPI
