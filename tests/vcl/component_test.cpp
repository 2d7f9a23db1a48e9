// Ownership, naming, destruction and free notification of components.
#include <gtest/gtest.h>

#include "vcl/classes.h"
#include "tests/support/expect_raises.h"

namespace {

// A component that holds a reference to another and clears it when that one goes.
class TWatcher : public TComponent {
public:
  using TComponent::TComponent;
  ~TWatcher() override {
    if (log != nullptr) log->push_back("~" + Name());
  }
  void Watch(TComponent* c) {
    watched = c;
    if (c != nullptr) c->FreeNotification(this);
  }
  TComponent* watched = nullptr;
  std::vector<std::string>* log = nullptr;
  int removes = 0;

protected:
  void Notification(TComponent* component, TOperation operation) override {
    TComponent::Notification(component, operation);
    if (operation == TOperation::opRemove && component == watched) {
      watched = nullptr;
      ++removes;
    }
  }
};

TEST(Component, NameValidation) {
  TComponent owner(nullptr);
  auto* a = new TComponent(&owner);
  auto* b = new TComponent(&owner);
  a->SetName("btn_Ok");
  EXPECT_EQ(owner.FindComponent("BTN_OK"), a);
  EXPECT_RAISES(b->SetName("BTN_ok"), EComponentError, "A component named BTN_ok already exists");
  for (const char* bad : {"1abc", "a b", "a-b", "é"})
    EXPECT_RAISES(b->SetName(bad), EComponentError, "'" + std::string(bad) + "' is not a valid component name");
  EXPECT_EQ(b->Name(), "");
  b->SetName("_x1");
  a->SetName("btn_ok");  // its own name in another case
  a->SetName("");
  EXPECT_EQ(owner.FindComponent("btn_ok"), nullptr);
  EXPECT_EQ(owner.FindComponent(""), nullptr);
}

TEST(Component, OrderAndOwnershipMoves) {
  TComponent owner(nullptr), other(nullptr);
  auto* a = new TComponent(&owner);
  auto* b = new TComponent(&owner);
  auto* c = new TComponent(&owner);
  ASSERT_EQ(owner.ComponentCount(), 3);
  EXPECT_EQ(owner.Components(0), a);
  EXPECT_EQ(owner.Components(2), c);
  EXPECT_EQ(b->ComponentIndex(), 1);
  EXPECT_THROW(owner.Components(3), EListError);
  b->SetName("X");
  auto* clash = new TComponent(&other);
  clash->SetName("x");
  // A refused move leaves the component where it was.
  EXPECT_THROW(other.InsertComponent(b), EComponentError);
  EXPECT_EQ(b->Owner(), &owner);
  owner.RemoveComponent(b);
  EXPECT_EQ(b->Owner(), nullptr);
  EXPECT_EQ(owner.ComponentCount(), 2);
  delete b;
}

TEST(Component, OwnedDestroyedWithOwnerLastFirstAndReferencesCleared) {
  std::vector<std::string> log;
  auto* outsider = new TWatcher(nullptr);
  {
    TComponent owner(nullptr);
    auto* a = new TWatcher(&owner);
    a->SetName("a");
    a->log = &log;
    auto* b = new TWatcher(&owner);
    b->SetName("b");
    b->log = &log;
    outsider->Watch(b);
    a->Watch(b);  // a sibling, created earlier, destroyed later
    EXPECT_FALSE(b->HasState(csDestroying));
  }
  EXPECT_EQ(log, (std::vector<std::string>{"~b", "~a"}));
  EXPECT_EQ(outsider->watched, nullptr);
  EXPECT_EQ(outsider->removes, 1);
  delete outsider;
}

TEST(Component, FreeNotificationBothWaysAndStates) {
  auto* x = new TWatcher(nullptr);
  auto* y = new TWatcher(nullptr);
  x->Watch(y);
  y->Watch(x);
  x->Free();  // y hears of it and forgets x; x's own link to y is gone
  EXPECT_EQ(y->watched, nullptr);
  delete y;

  TComponent root(nullptr);
  auto* child = new TComponent(&root);
  root.SetDesigning(true);
  EXPECT_TRUE(child->HasState(csDesigning));
  auto* late = new TComponent(&root);
  EXPECT_TRUE(late->HasState(csDesigning));
  root.BeginLoading();
  EXPECT_TRUE(root.HasState(csLoading));
  root.Loaded();
  EXPECT_FALSE(root.HasState(csLoading));
}

// The owner finds its components by name through every way a name or an owner changes.
TEST(Component, NameLookupFollowsRenamesAndMoves) {
  TComponent owner(nullptr), other(nullptr);
  auto* a = new TComponent(&owner);
  a->SetName("Edit1");
  a->SetName("edCliente");
  EXPECT_EQ(owner.FindComponent("Edit1"), nullptr);
  EXPECT_EQ(owner.FindComponent("EDCLIENTE"), a);
  auto* b = new TComponent(&owner);
  b->SetName("Edit1");  // the old name is free again
  EXPECT_EQ(owner.FindComponent("edit1"), b);
  EXPECT_THROW(b->SetName("EdCliente"), EComponentError);
  EXPECT_EQ(owner.FindComponent("Edit1"), b);

  other.InsertComponent(a);
  EXPECT_EQ(owner.FindComponent("edCliente"), nullptr);
  EXPECT_EQ(other.FindComponent("edCliente"), a);
  owner.RemoveComponent(b);
  EXPECT_EQ(owner.FindComponent("Edit1"), nullptr);
  b->SetName("edCliente");  // no owner: nothing to collide with
  EXPECT_THROW(other.InsertComponent(b), EComponentError);
  delete b;
  delete a;
  EXPECT_EQ(other.FindComponent("edCliente"), nullptr);
  EXPECT_EQ(other.ComponentCount(), 0);
}

// A component hears of its siblings' insertion only when it listens for it; removals
// reach every sibling.
class TInsertListener : public TComponent {
public:
  explicit TInsertListener(TComponent* owner, bool listen) : TComponent(owner) { ListenForInserts(listen); }
  std::vector<std::string> heard;

protected:
  void Notification(TComponent* component, TOperation operation) override {
    TComponent::Notification(component, operation);
    heard.push_back((operation == TOperation::opInsert ? "+" : "-") + component->Name());
  }
};

TEST(Component, InsertNewsOnlyToListeners) {
  TComponent owner(nullptr), elsewhere(nullptr);
  auto* deaf = new TInsertListener(&owner, false);
  deaf->SetName("deaf");
  auto* listening = new TInsertListener(&owner, true);
  listening->SetName("listening");
  auto* a = new TComponent(nullptr);
  a->SetName("a");
  owner.InsertComponent(a);
  EXPECT_EQ(listening->heard, (std::vector<std::string>{"+a"}));
  EXPECT_TRUE(deaf->heard.empty());
  owner.RemoveComponent(a);
  EXPECT_EQ(listening->heard, (std::vector<std::string>{"+a", "-a"}));
  EXPECT_EQ(deaf->heard, (std::vector<std::string>{"-a"}));
  // A listener moved to another owner listens there.
  elsewhere.InsertComponent(listening);
  elsewhere.InsertComponent(a);
  EXPECT_EQ(listening->heard, (std::vector<std::string>{"+a", "-a", "+a"}));
  EXPECT_EQ(deaf->heard, (std::vector<std::string>{"-a", "-listening"}));
}

TEST(Component, CreatedByClassNameWithOwner) {
  TComponent owner(nullptr);
  TObject* made = FindClass("TComponent")->Create(&owner);
  EXPECT_EQ(owner.ComponentCount(), 1);
  EXPECT_EQ(owner.Components(0), made);
}

}  // namespace
