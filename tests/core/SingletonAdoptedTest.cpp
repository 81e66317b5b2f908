// SingletonMono's adopted kind: the one T a scene brings (the spinner popup, the ads
// layer's dispatcher), found but never made.
#include "TestEngine.h"

#include "ads/AllInOneMainThreadDispatcher.h"
#include "ads/LoadingScreenPopup.h"
#include "core/SingletonMono.h"

#include <gtest/gtest.h>

using namespace engine;
using testing_support::HeadlessEngine;

namespace {
struct Brought : SingletonMono<Brought, SingletonKind::adopted> {
    int awakened = 0;
    void AwakeSingleton() override { ++awakened; }
};
} // namespace

TEST(SingletonAdopted, FirstRegistersAndKeepsItsRootASecondIsLeftAloneNothingIsEverMade) {
    HeadlessEngine h;
    EXPECT_EQ(Brought::instance(), nullptr);
    EXPECT_EQ(h.scene().objectCount(), 0u) << "instance() makes nothing";

    auto* root = h.scene().CreateObject("layer");
    auto* holder = h.scene().CreateObject("holder", root);
    auto* first = holder->AddComponent<Brought>();
    auto* secondObject = h.scene().CreateObject("second");
    auto* second = secondObject->AddComponent<Brought>();
    h.Frames(1);
    EXPECT_EQ(Brought::instance(), first);
    EXPECT_TRUE(root->isPersistent()) << "the registered one's whole tree is kept across loads";
    EXPECT_EQ(first->awakened, 1);
    EXPECT_EQ(second->awakened, 0);
    EXPECT_TRUE(secondObject->activeSelf()) << "a second one is not destroyed";
    EXPECT_FALSE(secondObject->isPersistent());

    // The registered one goes: the first loaded one that is not a template is found.
    h.scene().CreateTemplate("template")->AddComponent<Brought>();
    h.scene().Destroy(root);
    h.Frames(1);
    EXPECT_EQ(Brought::instance(), second);
    h.scene().Destroy(secondObject);
    h.Frames(1);
    EXPECT_EQ(Brought::instance(), nullptr) << "a template is never adopted, nor made";
}

// The two adopted classes of the shell: a popup or dispatcher added where one is
// registered takes nothing down with it (the dispatcher sits on the ads manager's
// object, which a destroyed duplicate would take along).
TEST(SingletonAdopted, TheShellsPopupAndDispatcherAreFoundAndASecondOneKeepsItsObject) {
    HeadlessEngine h;
    EXPECT_EQ(LoadingScreenPopup::instance(), nullptr);
    EXPECT_FALSE(AllInOneMainThreadDispatcher::Exists());
    auto* popup = h.scene().CreateObject("LoadingScreenPopup")->AddComponent<LoadingScreenPopup>();
    auto* dispatcher = h.scene().CreateObject("Ads")->AddComponent<AllInOneMainThreadDispatcher>();
    auto* manager = h.scene().CreateObject("OtherManager");
    manager->AddComponent<AllInOneMainThreadDispatcher>();
    h.Frames(1);
    EXPECT_EQ(LoadingScreenPopup::instance(), popup);
    EXPECT_EQ(AllInOneMainThreadDispatcher::Instance(), dispatcher);
    EXPECT_TRUE(manager->activeSelf());
    EXPECT_TRUE(Ref<SceneObject>(manager));
}
