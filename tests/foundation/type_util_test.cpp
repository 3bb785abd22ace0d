// Type search over the registry: order, the plain namespace prefix,
// lookups by name, derived types, their names, and the cached snapshot.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "foundation/errors.h"
#include "foundation/type_util.h"

namespace Foo {
// Registered below with the interface macro, so it counts as a type but is left out of the
// class-only lists.
struct IMark {
    virtual ~IMark() = default;
};
struct Root {
    virtual ~Root() = default;
};
struct Leaf : Root {};
// Shares its simple name with FooBar::Twin, so a lookup by plain name has two candidates while a
// lookup by full name has one.
struct Twin {};
namespace Bar {
// Has a pure virtual function and so can't be instantiated, yet the tests still expect it among
// Root's children and in the class lists.
struct Abstract : Root {
    virtual void F() = 0;
};
// Two bases make it reachable from both sides: under Root by way of Abstract, and under IMark
// directly.
struct Marked : Abstract, IMark {
    void F() override {}
};
}  // namespace Bar
}  // namespace Foo
namespace FooBar {
struct Twin {};
}  // namespace FooBar
namespace Bar::Foo {
// The leading :: is needed. Inside Bar::Foo a plain Foo names Bar::Foo, which has no Root, so the
// base would not be found.
struct Leaf : ::Foo::Root {};
}  // namespace Bar::Foo
// This type and the next sit outside any namespace, so the namespace searches skip them even when
// the prefix is empty.
struct GlobalRoot : Foo::Root {};
struct IGlobalMark : Foo::IMark {};

// The expected lists below follow the order of these lines within a module, so moving a line
// changes them. The arguments after the type are its direct bases: Marked names Abstract and IMark
// but not Root, and is still found under Root.
TEV_REGISTER_INTERFACE("TypeUtilFixtures", Foo::IMark);
TEV_REGISTER_TYPE("TypeUtilFixtures", Foo::Root);
TEV_REGISTER_TYPE("TypeUtilFixtures", Foo::Leaf, Foo::Root);
TEV_REGISTER_TYPE("TypeUtilFixtures", Foo::Twin);
TEV_REGISTER_TYPE("TypeUtilFixtures", Foo::Bar::Abstract, Foo::Root);
TEV_REGISTER_TYPE("TypeUtilFixtures", Foo::Bar::Marked, Foo::Bar::Abstract, Foo::IMark);
TEV_REGISTER_TYPE("TypeUtilFixtures", FooBar::Twin);
// A second module whose name begins with the first one's, so Fixtures() accepts both while a
// domain can still pick one or reorder them.
TEV_REGISTER_TYPE("TypeUtilFixturesLater", Bar::Foo::Leaf, Foo::Root);
TEV_REGISTER_TYPE("TypeUtilFixturesLater", GlobalRoot, Foo::Root);
TEV_REGISTER_INTERFACE("TypeUtilFixturesLater", IGlobalMark, Foo::IMark);

namespace {

using tev::TevType;
using tev::TevTypeUtil;

// Does not filter by module, so it suits queries that can return only fixture types, such as the
// children of Root or IMark.
std::vector<std::string> FullNames(const TevTypeUtil::TypeSeq& types) {
    std::vector<std::string> out;
    for (const TevType* t : types) out.push_back(t->fullName);
    return out;
}

// Only the fixture types, in the order the sequence gives them.
std::vector<std::string> Fixtures(const TevTypeUtil::TypeSeq& types) {
    std::vector<std::string> out;
    // rfind with position 0 can match only at the start, which makes this a starts-with test.
    // Types that other modules have registered are dropped, so the expected lists don't depend on
    // what else is linked in.
    for (const TevType* t : types)
        if (t->module.rfind("TypeUtilFixtures", 0) == 0) out.push_back(t->fullName);
    return out;
}

TEST(TevTypeUtil, NamespacePrefixIsAPlainPrefixThatAlsoTakesSiblingNamespaces) {
    // Shared by the "Foo" and "Fo" rows: a prefix may end in the middle of a namespace name.
    const std::vector<std::string> fooAndFooBar = {"Foo::IMark",         "Foo::Root",        "Foo::Leaf",   "Foo::Twin",
                                                   "Foo::Bar::Abstract", "Foo::Bar::Marked", "FooBar::Twin"};
    // The prefix is compared with the namespace, not with the full name. For "Foo::" the namespace
    // "Foo" is too short to match, so Foo::Leaf drops out while "Foo::Bar" stays.
    const struct {
        tev::TevText prefix;
        std::vector<std::string> expected;
    } cases[] = {
        {"Foo", fooAndFooBar},  // Foo, Foo::Bar and the sibling FooBar; not Bar::Foo
        {"Foo::Bar", {"Foo::Bar::Abstract", "Foo::Bar::Marked"}},
        {"Foo::", {"Foo::Bar::Abstract", "Foo::Bar::Marked"}},  // namespaces inside Foo
        {"FooBar", {"FooBar::Twin"}},
        {"Bar", {"Bar::Foo::Leaf"}},
        {"Fo", fooAndFooBar},
        {"foo", {}},  // case-sensitive
        {"",
         {"Foo::IMark", "Foo::Root", "Foo::Leaf", "Foo::Twin", "Foo::Bar::Abstract", "Foo::Bar::Marked", "FooBar::Twin",
          "Bar::Foo::Leaf"}},
    };
    // The live and the cached search must agree on each row.
    for (const auto& c : cases) {
        EXPECT_EQ(Fixtures(TevTypeUtil::GetTypesUnderNamespace(c.prefix)), c.expected) << *c.prefix;
        EXPECT_EQ(Fixtures(TevTypeUtil::GetTypesUnderNamespaceCached(c.prefix)), c.expected) << *c.prefix;
    }
    // Passing a type searches under that type's own namespace, here "Foo::Bar", so the result
    // equals the second row of the table and includes the type itself.
    const TevType* leaf = tev::TevTypeRegistry::Of<Foo::Bar::Marked>();
    EXPECT_EQ(Fixtures(TevTypeUtil::GetTypesUnderNamespace(leaf)),
              (std::vector<std::string>{"Foo::Bar::Abstract", "Foo::Bar::Marked"}));
    EXPECT_EQ(Fixtures(TevTypeUtil::GetTypesUnderNamespaceCached(leaf)),
              (std::vector<std::string>{"Foo::Bar::Abstract", "Foo::Bar::Marked"}));
}

TEST(TevTypeUtil, AMissingNamespaceFailsOnlyWhenTheWalkReachesANamespacedType) {
    // A missing prefix differs from an empty one: "" matches the namespaced types, while nullopt
    // makes the walk throw. The call itself only builds the sequence.
    const TevTypeUtil::TypeSeq missing = TevTypeUtil::GetTypesUnderNamespace(std::nullopt);  // no error yet
    EXPECT_THROW(missing.ToVector(), tev::ArgumentNullException);
    // A type without a namespace acts as a missing prefix when passed as the starting point,
    // although its nameSpace field reads as an empty string.
    const TevType* global = tev::TevTypeRegistry::Of<GlobalRoot>();
    ASSERT_NE(global, nullptr);
    EXPECT_EQ(global->nameSpace, "");
    const TevTypeUtil::TypeSeq none = TevTypeUtil::GetTypesUnderNamespaceCached(global);
    EXPECT_THROW(none.ToVector(), tev::ArgumentNullException);
}

TEST(TevTypeUtil, LookupsByNameAndFullNameTakeTheFirstInModuleOrder) {
    // Comparing pointers with the registry's own entry shows that the lookup returns the
    // registered object and not merely one with equal names.
    EXPECT_EQ(TevTypeUtil::GetType("Foo::Twin"), tev::TevTypeRegistry::Of<Foo::Twin>());
    EXPECT_EQ(TevTypeUtil::GetTypeCached("FooBar::Twin"), tev::TevTypeRegistry::Of<FooBar::Twin>());
    EXPECT_EQ(TevTypeUtil::GetType("Twin"), nullptr);       // a name is not a full name
    EXPECT_EQ(TevTypeUtil::GetType("foo::twin"), nullptr);  // case-sensitive
    // Both Twins are in the same module, so the earlier registration wins. For Leaf below, the two
    // candidates are in different modules and the module order decides.
    EXPECT_EQ(TevTypeUtil::GetTypeWithName("Twin"), tev::TevTypeRegistry::Of<Foo::Twin>());
    EXPECT_EQ(TevTypeUtil::GetTypeWithNameCached("Twin"), tev::TevTypeRegistry::Of<Foo::Twin>());
    EXPECT_EQ(TevTypeUtil::GetTypeWithName("Leaf"), tev::TevTypeRegistry::Of<Foo::Leaf>());
    EXPECT_EQ(TevTypeUtil::GetTypeWithName("NoSuchType"), nullptr);
    EXPECT_EQ(TevTypeUtil::GetTypeWithNameCached("GlobalRoot"), tev::TevTypeRegistry::Of<GlobalRoot>());
}

TEST(TevTypeUtil, ChildrenAreTheDerivedAndImplementingTypesWithoutTheTypeItself) {
    // Marked is included through Abstract, so indirect descendants count. Root itself is not
    // listed.
    const std::vector<std::string> rootChildren = {"Foo::Leaf", "Foo::Bar::Abstract", "Foo::Bar::Marked",
                                                   "Bar::Foo::Leaf", "GlobalRoot"};
    EXPECT_EQ(FullNames(TevTypeUtil::GetChildrenTypes<Foo::Root>()), rootChildren);
    EXPECT_EQ(FullNames(TevTypeUtil::GetTypes<Foo::Root>()), rootChildren);
    EXPECT_EQ(TevTypeUtil::GetTypesAsString<Foo::Root>().ToVector(), rootChildren);
    // An interface that extends the given interface counts as a child, just like a class that
    // implements it.
    EXPECT_EQ(FullNames(TevTypeUtil::GetChildrenTypes<Foo::IMark>()),
              (std::vector<std::string>{"Foo::Bar::Marked", "IGlobalMark"}));
    EXPECT_TRUE(TevTypeUtil::GetChildrenTypes<Foo::Twin>().ToVector().empty());
    EXPECT_TRUE(TevTypeUtil::GetChildrenTypes<int>().ToVector().empty());  // not registered

    // A domain of one module; modules in the domain's order.
    const tev::TevTypeDomain later{{"TypeUtilFixturesLater"}};
    EXPECT_EQ(TevTypeUtil::GetTypesAsString<Foo::Root>(later).ToVector(),
              (std::vector<std::string>{"Bar::Foo::Leaf", "GlobalRoot"}));
    // Reversing the modules moves their types as blocks; inside each block the registration order
    // stays.
    const tev::TevTypeDomain swapped{{"TypeUtilFixturesLater", "TypeUtilFixtures"}};
    EXPECT_EQ(FullNames(TevTypeUtil::GetChildrenTypes<Foo::Root>(swapped)),
              (std::vector<std::string>{"Bar::Foo::Leaf", "GlobalRoot", "Foo::Leaf", "Foo::Bar::Abstract",
                                        "Foo::Bar::Marked"}));
    // The lists above that use no explicit domain rely on this order of the two modules.
    const auto current = tev::TevTypeDomain::Current().modules;
    EXPECT_LT(std::find(current.begin(), current.end(), "TypeUtilFixtures"),
              std::find(current.begin(), current.end(), "TypeUtilFixturesLater"));
}

TEST(TevTypeUtil, FilteredListsGiveNamesOrFullNamesOfClassesOrAllTypes) {
    using V = std::vector<std::string>;
    // Leaf appears twice because two types share that simple name and duplicates are kept; the
    // full names below tell them apart.
    EXPECT_EQ(TevTypeUtil::GetFilteredTypeList<Foo::Root>().ToVector(),
              (V{"Leaf", "Abstract", "Marked", "Leaf", "GlobalRoot"}));
    EXPECT_EQ(TevTypeUtil::GetFilteredTypeListFull<Foo::Root>().ToVector(),
              (V{"Foo::Leaf", "Foo::Bar::Abstract", "Foo::Bar::Marked", "Bar::Foo::Leaf", "GlobalRoot"}));
    // An interface is a type but not a class.
    EXPECT_EQ(TevTypeUtil::GetFilteredTypeList<Foo::IMark>().ToVector(), (V{"Marked", "IGlobalMark"}));
    // IGlobalMark drops out here because it was registered as an interface.
    EXPECT_EQ(TevTypeUtil::GetFilteredClassList<Foo::IMark>().ToVector(), V{"Marked"});
    EXPECT_EQ(TevTypeUtil::GetFilteredClassListFull<Foo::IMark>().ToVector(), V{"Foo::Bar::Marked"});
    // Nothing derives from Marked, and a type is not in its own list, so the result is empty.
    EXPECT_EQ(TevTypeUtil::GetFilteredClassList<Foo::Bar::Marked>().ToVector(), V{});
    EXPECT_EQ(TevTypeUtil::GetFilteredClassListFull<Foo::Root>().ToVector(),
              (V{"Foo::Leaf", "Foo::Bar::Abstract", "Foo::Bar::Marked", "Bar::Foo::Leaf", "GlobalRoot"}));
    EXPECT_EQ(TevTypeUtil::GetFilteredClassList<Foo::Root>().ToVector(),
              (V{"Leaf", "Abstract", "Marked", "Leaf", "GlobalRoot"}));
}

// Has no registration macro; the test below registers it at run time, after the snapshot has been
// taken.
struct LateType : Foo::Root {};

TEST(TevTypeUtil, SequencesAreLazyAndCachedFormsKeepTheirFirstSnapshot) {
    // Must come before Register: a snapshot first taken afterwards would contain LateType and the
    // cached checks at the end would fail.
    ASSERT_NE(TevTypeUtil::GetTypeCached("Foo::Root"), nullptr);  // the snapshot exists from here on
    const TevTypeUtil::TypeSeq all = TevTypeUtil::GetAllTypes();
    const TevTypeUtil::TypeSeq children = TevTypeUtil::GetChildrenTypes<Foo::Root>();
    // The count is relative because the registry also holds types from elsewhere.
    const std::size_t before = all.ToVector().size();

    // Nothing here removes the type again, so from now on it is also a child of Root. The tests
    // that list Root's children exactly stand above this one, and gtest runs them in that order by
    // default.
    tev::TevTypeRegistry::Register(tev::detail::MakeTevType<LateType, Foo::Root>("TypeUtilFixturesLate", false, false));

    // Sequences made before the registration see it when walked again.
    EXPECT_EQ(all.ToVector().size(), before + 1);
    // The new module comes after the existing ones, which puts LateType last.
    EXPECT_EQ(children.ToVector().back()->name, "LateType");
    EXPECT_NE(TevTypeUtil::GetTypeWithName("LateType"), nullptr);
    // The cached forms answer from the list taken before it.
    EXPECT_EQ(TevTypeUtil::GetTypeWithNameCached("LateType"), nullptr);
    // The full name is taken from the registry because LateType lives in an unnamed namespace,
    // whose spelling is not fixed.
    EXPECT_EQ(TevTypeUtil::GetTypeCached(tev::TevTypeRegistry::Of<LateType>()->fullName), nullptr);
    for (const TevType* t : TevTypeUtil::GetTypesUnderNamespaceCached("")) EXPECT_NE(t->name, "LateType");
}

}  // namespace
