// The scene's live lists with many components disabled and enabled again, one by one
// and from inside a walk (as a volley's balls come back): every live component runs
// once a frame, in the order it became live, a disabled one never, and the count of
// live components is exact whatever gaps the lists keep.
#include "TestEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace engine;
using testing_support::HeadlessEngine;

namespace {

std::vector<int>* g_order = nullptr;

struct Ticker : ComponentT<Ticker> {
    int id = 0;
    std::vector<Ticker*> toDisable; // during this one's OnFrame
    void OnFrame() override {
        if (g_order) g_order->push_back(id);
        for (Ticker* t : toDisable)
            t->SetEnabled(false);
        toDisable.clear();
    }
};

TEST(LiveLists, ManyDisabledAndReenabledRunOnceAFrameInTheOrderTheyBecameLive) {
    HeadlessEngine h;
    h.Frames(1);
    const size_t baseline = h.scene().liveComponentCount();
    constexpr int N = 200;
    std::vector<Ticker*> tickers;
    for (int i = 0; i < N; ++i) {
        auto* t = h.scene().CreateObject("t")->AddComponent<Ticker>();
        t->id = i;
        tickers.push_back(t);
    }
    h.Frames(1);
    std::vector<int> liveOrder(N); // ids in the order they became live
    for (int i = 0; i < N; ++i)
        liveOrder[static_cast<size_t>(i)] = i;
    auto disable = [&](int id) {
        tickers[static_cast<size_t>(id)]->SetEnabled(false);
        std::erase(liveOrder, id);
    };
    std::vector<int> order;
    for (int round = 0; round < 12; ++round) {
        // Outside any walk: a few at a time, as returning balls are.
        for (int k = 0; k < 10; ++k) {
            const int id = (round * 37 + k * 11) % N;
            if (std::find(liveOrder.begin(), liveOrder.end(), id) != liveOrder.end()) disable(id);
        }
        // From inside the frame walk: the first live one disables others after it,
        // in some rounds enough of them to make the lists want closing their gaps.
        if (liveOrder.size() > 3) {
            Ticker* first = tickers[static_cast<size_t>(liveOrder.front())];
            for (size_t k = 1; k < liveOrder.size(); ++k)
                if (k == 1 || k + 1 == liveOrder.size() || (round % 3 == 0 && k % 4 == 2))
                    first->toDisable.push_back(tickers[static_cast<size_t>(liveOrder[k])]);
        }
        // Some come back: they run after all the others from now on.
        for (int k = 0; k < 12; ++k) {
            const int id = (round * 53 + k * 29) % N;
            if (std::find(liveOrder.begin(), liveOrder.end(), id) == liveOrder.end()) {
                tickers[static_cast<size_t>(id)]->SetEnabled(true);
                liveOrder.push_back(id);
            }
        }
        std::vector<int> expected = liveOrder;
        const std::vector<Ticker*> pending = liveOrder.size() > 3
                                                 ? tickers[static_cast<size_t>(liveOrder.front())]->toDisable
                                                 : std::vector<Ticker*>{};
        order.clear();
        g_order = &order;
        h.Frames(1);
        g_order = nullptr;
        // Those disabled during the walk by the first one do not run in it.
        for (Ticker* t : pending) {
            std::erase(expected, t->id);
            std::erase(liveOrder, t->id);
        }
        ASSERT_EQ(order, expected) << "round " << round;
        ASSERT_EQ(h.scene().liveComponentCount(), baseline + liveOrder.size()) << "round " << round;
    }
    EXPECT_LT(liveOrder.size(), static_cast<size_t>(N) / 2) << "the test disabled most of them";
}

} // namespace
