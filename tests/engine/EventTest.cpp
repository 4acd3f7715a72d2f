// Multicast events: the subscription rules the game relies on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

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
