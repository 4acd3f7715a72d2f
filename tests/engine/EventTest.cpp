// Multicast events: the subscription rules the game relies on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/AllocCounter.h"
#include "engine/Event.h"

using Engine::Event;

namespace {
// The handlers write name plus value into one shared log, so a single comparison checks who ran,
// with what value and in what order. SubscribeMore and RemoveSelf use event, which must be set
// before they run.
struct Listener {
  std::vector<std::string>* log;
  std::string name;
  Event<int>* event = nullptr;
  void On(int v) { log->push_back(name + std::to_string(v)); }
  void Other(int v) { log->push_back(name + "other" + std::to_string(v)); }
  void SubscribeMore(int v) {
    log->push_back(name + "sub" + std::to_string(v));
    event->Subscribe(this, &Listener::On);
  }
  // Unsubscribes On, not itself: RemoveSelf stays on the list and runs again at the next raise.
  void RemoveSelf(int v) {
    log->push_back(name + "rm" + std::to_string(v));
    event->Unsubscribe(this, &Listener::On);
  }
};
}  // namespace

TEST(EventTest, SubscriptionRules) {
  std::vector<std::string> log;
  Event<int> e;
  Listener a{&log, "a", &e}, b{&log, "b", &e};
  e.Raise(0);  // no subscribers: nothing happens
  EXPECT_TRUE(log.empty());

  e.Subscribe(&a, &Listener::On);
  e.Subscribe(&b, &Listener::On);
  e.Subscribe(&a, &Listener::On);  // the same pair twice runs twice
  e.Raise(1);
  EXPECT_EQ(log, (std::vector<std::string>{"a1", "b1", "a1"}));

  log.clear();
  e.Unsubscribe(&a, &Listener::On);     // removes the last matching entry
  e.Unsubscribe(&a, &Listener::Other);  // not subscribed: nothing
  e.Raise(2);
  // Had the first entry of a gone instead, the order would be b2, a2.
  EXPECT_EQ(log, (std::vector<std::string>{"a2", "b2"}));
}

TEST(EventTest, ARaiseUsesTheListAsItStoodWhenItBegan) {
  std::vector<std::string> log;
  Event<int> e;
  Listener a{&log, "a", &e}, b{&log, "b", &e};
  e.Subscribe(&a, &Listener::SubscribeMore);
  e.Subscribe(&b, &Listener::On);
  e.Subscribe(&b, &Listener::RemoveSelf);
  e.Raise(1);
  // a's new subscription and b's removal count from the next raise.
  EXPECT_EQ(log, (std::vector<std::string>{"asub1", "b1", "brm1"}));
  log.clear();
  e.Raise(2);
  // The list is now SubscribeMore, RemoveSelf, a's On. This raise adds a second On for a, which
  // must not run yet, so a2 appears once.
  EXPECT_EQ(log, (std::vector<std::string>{"asub2", "brm2", "a2"}));
}

TEST(EventTest, NestedRaisesRunToCompletionFirst) {
  std::vector<std::string> log;
  Event<> first, second;
  second.Subscribe(&log, [&] { log.push_back("second"); });
  first.Subscribe(&log, [&] {
    log.push_back("first-a");
    second.Raise();
    log.push_back("first-a-after");
  });
  first.Subscribe(&log, [&] { log.push_back("first-b"); });
  first.Raise();
  // If the inner raise were queued instead of run on the spot, "second" would come after
  // "first-b".
  EXPECT_EQ(log, (std::vector<std::string>{"first-a", "second", "first-a-after", "first-b"}));
}

namespace {
// A shot made inside a raise: the new bullet subscribes to the same event
// and the spent one leaves it, as the game's bullets do.
struct Shooter {
  Event<>* event = nullptr;
  std::vector<int>* log = nullptr;
  int id = 0;
  void Hit() { log->push_back(id); }
  void Shoot() {
    event->Subscribe(this + 1, &Shooter::Hit);  // the next bullet joins
    event->Unsubscribe(this + 1, &Shooter::Hit);
    event->Subscribe(this + 1, &Shooter::Hit);
  }
};
}  // namespace

TEST(EventTest, SubscribingWhileRaisedReusesTheListsAndKeepsEachRaisesSnapshot) {
  Event<> e;
  std::vector<int> log;
  log.reserve(4096);
  Shooter s[3] = {{&e, &log, 0}, {&e, &log, 1}, {&e, &log, 2}};
  e.Subscribe(&s[0], &Shooter::Shoot);
  e.Subscribe(&s[0], &Shooter::Hit);
  e.Raise();  // warms both lists
  e.Unsubscribe(&s[1], &Shooter::Hit);
  e.Raise();
  e.Unsubscribe(&s[1], &Shooter::Hit);

  const std::vector<int> first{0}, second{0, 1};
  Engine::AllocCounter::SetEnabled(true);
  const int64_t before = Engine::AllocCounter::Count();
  for (int i = 0; i < 100; ++i) {
    log.clear();
    e.Raise();  // Shoot adds s[1] during the raise: not run this time
    EXPECT_EQ(log, first);
    log.clear();
    e.Raise();  // now it runs; Shoot adds a second s[1] entry, not yet run
    EXPECT_EQ(log, second);
    e.Unsubscribe(&s[1], &Shooter::Hit);
    e.Unsubscribe(&s[1], &Shooter::Hit);
  }
  const int64_t made = Engine::AllocCounter::Count() - before;
  Engine::AllocCounter::SetEnabled(false);
  EXPECT_EQ(made, 0);

  // A nested raise while the outer one still holds the spare: each keeps
  // the list it began with.
  Event<> outer;
  std::vector<std::string> order;
  Listener probe{nullptr, "p"};
  outer.Subscribe(&order, [&] {
    order.push_back("outer");
    outer.Subscribe(&probe, [&] { order.push_back("late"); });
    static int depth = 0;
    if (depth++ == 0) outer.Raise();
    --depth;
  });
  outer.Raise();
  EXPECT_EQ(order, (std::vector<std::string>{"outer", "outer", "late"}));
  EXPECT_EQ(outer.SubscriberCount(), 3u);

  // What a removed subscriber's function holds is let go when the raise
  // that replaced its list ends, not kept by the spare.
  Event<> holder;
  auto held = std::make_shared<int>(1);
  std::weak_ptr<int> watch = held;
  holder.Subscribe(&order, [&holder, &order] { holder.Unsubscribe(&order); });
  holder.Subscribe(&probe, [kept = std::move(held)] { (void)kept; });
  holder.Unsubscribe(&probe);  // outside a raise: gone at once
  EXPECT_TRUE(watch.expired());
  held = std::make_shared<int>(2);
  watch = held;
  holder.Subscribe(&probe, [kept = std::move(held)] { (void)kept; });
  holder.Subscribe(&order, [&holder, &probe] { holder.Unsubscribe(&probe); });
  holder.Raise();  // the list is replaced while raised
  EXPECT_TRUE(watch.expired());
}
