// The one seam for requests to the user: default answers, typed handlers, scopes in and out of
// order, and record families answered by their base's handler.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/UiRequests.h"

namespace {

struct SLayoutRequest {
    int columns = 3;
};
struct SOtherRequest {
    int value = 0;
};
struct SDetails {
    using UiRequest = SDetails;
    virtual ~SDetails() = default;
    std::string shownAs;
};
struct SWavDetails : SDetails {
    int bits = 16;
};

} // namespace

TEST(UiRequests, WithoutAHandlerARequestIsAcceptedAsOffered)
{
    SLayoutRequest layout;
    EXPECT_FALSE(UiRequests().Has<SLayoutRequest>());
    EXPECT_TRUE(AskUser(layout));
    EXPECT_EQ(layout.columns, 3);
}

TEST(UiRequests, EachTypeGoesToItsOwnHandlerAndTheLastScopeAnswers)
{
    SLayoutRequest layout;
    SOtherRequest other;
    {
        CUiRequestScope outer;
        outer.Handle<SLayoutRequest>([](SLayoutRequest& r) {
            r.columns = 5;
            return true;
        });
        {
            CUiRequestScope inner;
            inner.Handle<SLayoutRequest>([](SLayoutRequest&) { return false; });   // Cancel
            EXPECT_FALSE(AskUser(layout));
            EXPECT_EQ(layout.columns, 3);
        }
        EXPECT_TRUE(AskUser(layout));
        EXPECT_EQ(layout.columns, 5);
        EXPECT_TRUE(AskUser(other));   // no handler of its type
        EXPECT_FALSE(UiRequests().Has<SOtherRequest>());
    }
    EXPECT_FALSE(UiRequests().Has<SLayoutRequest>());
}

TEST(UiRequests, AScopeThatGoesOutOfOrderTakesOnlyItsOwnHandlersAway)
{
    auto first = std::make_unique<CUiRequestScope>();
    first->Handle<SOtherRequest>([](SOtherRequest& r) {
        r.value = 1;
        return true;
    });
    auto second = std::make_unique<CUiRequestScope>();
    second->Handle<SOtherRequest>([](SOtherRequest& r) {
        r.value = 2;
        return true;
    });
    first.reset();   // the earlier one goes first: the later one still answers
    SOtherRequest r;
    AskUser(r);
    EXPECT_EQ(r.value, 2);
    second.reset();   // nothing of the first comes back
    EXPECT_FALSE(UiRequests().Has<SOtherRequest>());
}

TEST(UiRequests, ADerivedRecordReachesItsFamilysHandlerWhole)
{
    CUiRequestScope scope;
    scope.Handle<SDetails>([](SDetails& d) {
        d.shownAs = dynamic_cast<SWavDetails*>(&d) ? "wav" : "plain";
        return true;
    });
    SWavDetails wav;
    SDetails plain;
    EXPECT_TRUE(UiRequests().Has<SWavDetails>());
    AskUser(wav);
    AskUser(plain);
    EXPECT_EQ(wav.shownAs, "wav");
    EXPECT_EQ(plain.shownAs, "plain");
}
