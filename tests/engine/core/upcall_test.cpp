// Upward calls: the neutral answers with nothing installed, installation for the owner's life, an older
// owner's end never removing a newer one, moved and reset bindings, statics resets, and an owner that ends
// inside its own call.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/statics.h"
#include "engine/core/upcall.h"

using Engine::Upcall;
using Engine::UpcallBinding;

namespace {

class IAnswer {
public:
    virtual ~IAnswer() = default;
    virtual int Answer() = 0;

    struct Neutral;
};
struct IAnswer::Neutral final : IAnswer {
    int Answer() override { return 0; }
};

// An implementation that installs itself for its whole life, as the framework's components do.
struct Owner final : IAnswer {
    explicit Owner(int answer) : value(answer) {}
    int Answer() override {
        if (during) during();
        return value;
    }
    int value;
    std::function<void()> during;
    UpcallBinding<IAnswer> binding = Upcall<IAnswer>::Install(*this);
};

int Asked() { return Upcall<IAnswer>::Get().Answer(); }

// Interfaces the mechanism refuses: no neutral answers, or not an interface at all.
class INoNeutral {
public:
    virtual ~INoNeutral() = default;
    virtual int Answer() = 0;
};
struct Concrete {
    struct Neutral {};
};
static_assert(Engine::UpcallInterface<IAnswer>);
static_assert(!Engine::UpcallInterface<INoNeutral>);
static_assert(!Engine::UpcallInterface<Concrete>);
static_assert(!std::is_copy_constructible_v<UpcallBinding<IAnswer>>);

}  // namespace

TEST(UpcallTest, NothingInstalledGivesTheNeutralAnswersAndAnOwnerAnswersForItsLife) {
    EXPECT_FALSE(Upcall<IAnswer>::IsInstalled());
    EXPECT_EQ(Asked(), 0);
    {
        Owner owner(7);
        EXPECT_TRUE(Upcall<IAnswer>::IsInstalled());
        EXPECT_TRUE(owner.binding.IsInstalled());
        EXPECT_EQ(Asked(), 7);
    }
    EXPECT_FALSE(Upcall<IAnswer>::IsInstalled());
    EXPECT_EQ(Asked(), 0);
}

TEST(UpcallTest, TheNewestOwnerAnswersAndAnOlderOnesEndNeverRemovesIt) {
    // Two owners, the second installed last; each order of their ends.
    struct Case {
        const char* name;
        bool firstEndsFirst;
        int afterOneEnds;
    };
    const Case cases[] = {
        {"older ends first: the newer one stays", true, 2},
        {"newer ends first: nothing is installed again", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto first = std::make_unique<Owner>(1);
        auto second = std::make_unique<Owner>(2);
        EXPECT_EQ(Asked(), 2);
        EXPECT_FALSE(first->binding.IsInstalled());
        (c.firstEndsFirst ? first : second).reset();
        EXPECT_EQ(Asked(), c.afterOneEnds);
        first.reset();
        second.reset();
        EXPECT_EQ(Asked(), 0);
    }
}

TEST(UpcallTest, AnObjectInstalledTwiceIsRemovedOnlyByItsNewestBinding) {
    Owner owner(5);
    UpcallBinding<IAnswer> again = Upcall<IAnswer>::Install(owner);
    owner.binding.Reset();  // the older installation of the same object
    EXPECT_EQ(Asked(), 5);
    again.Reset();
    EXPECT_EQ(Asked(), 0);
}

TEST(UpcallTest, MovedBindingsKeepTheInstallationAndAReplacedOneLetsGo) {
    Owner owner(3);
    UpcallBinding<IAnswer> moved = std::move(owner.binding);
    EXPECT_FALSE(owner.binding.IsInstalled());  // NOLINT(bugprone-use-after-move): moved-from holds nothing
    owner.binding.Reset();
    EXPECT_EQ(Asked(), 3) << "the moved-from binding removes nothing";
    EXPECT_TRUE(moved.IsInstalled());

    moved = UpcallBinding<IAnswer>();
    EXPECT_EQ(Asked(), 0) << "assigning over a binding ends its installation";

    Owner other(4);
    UpcallBinding<IAnswer> stale = Upcall<IAnswer>::Install(owner);
    stale = Upcall<IAnswer>::Install(other);  // the replaced binding was no longer installed
    EXPECT_EQ(Asked(), 4);
}

TEST(UpcallTest, AStaticsResetLeavesALiveOwnerInstalled) {
    Owner owner(9);
    Engine::Statics::ResetAll();
    EXPECT_EQ(Asked(), 9) << "only the owner's end removes it";
}

TEST(UpcallTest, AnOwnerLettingGoInsideItsOwnCallIsNotReachedAgain) {
    auto owner = std::make_unique<Owner>(6);
    std::optional<int> answer;
    owner->during = [&] {
        // Lets go inside its own call, like a component destroyed by its own callback.
        owner->binding.Reset();
        answer = Asked();
    };
    EXPECT_EQ(Asked(), 6);
    EXPECT_EQ(answer, 0) << "a call made while it ends gets the neutral answer";
    owner.reset();
    EXPECT_EQ(Asked(), 0);
}
