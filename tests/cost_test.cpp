// Work the operations must not do, seen through the allocations they make: entity fallback
// given one set object twice builds no set, normalization takes that shortcut too, reading a
// normalized map does not copy it, and registry queries copy nothing. And one piece of work
// the narrow family must do: widen each set argument into a wide set of its own.
//
// The program links the allocation hook, which replaces the global operator new with a counting
// one; the library allocates through the process's operator new, so the counter sees its
// allocations. Each check compares a call on small inputs with the same call on inputs made
// much larger by entries that do not change the answer: the work named above would grow with
// them. ThreadSanitizer's runtime defines operator new itself, so this program is not built
// under it.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "allocation_hook.h"
#include "family_adapters.h"

namespace {

namespace w = quorvelw400;
using quorvel_test::wideText;

// The allocations made while `call` runs, the destruction of its result included.
template <typename Call>
std::size_t allocationsOf(Call&& call) {
  const std::size_t before = quorvel_test::allocationsSoFar().calls;
  call();
  return quorvel_test::allocationsSoFar().calls - before;
}

// The tags of an entity, plus `padding` tags the registry does not hold; those have no
// language and no ordinal, so they change no answer below.
w::LocaleSet entity(std::size_t padding) {
  w::LocaleSet tags = {wideText("de_DE"), wideText("en_GB"), wideText("en_US"), wideText("fr_FR")};
  for (std::size_t i = 0; i < padding; ++i) tags.insert(wideText("x" + std::to_string(i)));
  return tags;
}

constexpr std::size_t kPadding = 2000;

TEST(Cost, EntityFallbackWithOneSetTwiceBuildsNoSet) {
  const w::LocaleSet small = entity(0);
  const w::LocaleSet large = entity(kPadding);
  const w::LocaleSet largeCopy = large;
  const w::LocaleList preferences = {wideText("ja_JP"), wideText("fr_CA")};
  const w::LocaleString requested = wideText("it_IT");

  const std::size_t onSmall =
      allocationsOf([&] { w::getFallbackForEntity(requested, preferences, small, small); });
  const std::size_t onLarge =
      allocationsOf([&] { w::getFallbackForEntity(requested, preferences, large, large); });
  EXPECT_EQ(onLarge, onSmall) << "one set passed twice was copied or intersected";

  // Two distinct equal sets do need the set of common tags: one node per tag at least.
  const std::size_t onTwoSets =
      allocationsOf([&] { w::getFallbackForEntity(requested, preferences, large, largeCopy); });
  EXPECT_GE(onTwoSets, large.size());
  EXPECT_EQ(w::getFallbackForEntity(requested, preferences, large, largeCopy), wideText("fr_FR"));
}

TEST(Cost, NormalizationBuildsNoAvailableSet) {
  const w::LocaleSet small = entity(0);
  const w::LocaleSet large = entity(kPadding);
  const w::LocaleList preferences = {wideText("fr_FR")};
  const w::NormalizedLocaleMap expected = w::normalizeLocales(small, preferences);
  ASSERT_EQ(w::normalizeLocales(large, preferences), expected);

  const std::size_t onSmall = allocationsOf([&] { w::normalizeLocales(small, preferences); });
  const std::size_t onLarge = allocationsOf([&] { w::normalizeLocales(large, preferences); });
  EXPECT_EQ(onLarge, onSmall) << "the work grew with tags that add no entry";
}

TEST(Cost, ReadingANormalizedMapDoesNotCopyIt) {
  const w::LocaleList preferences = {wideText("fr_FR")};
  const w::NormalizedLocaleMap small = w::normalizeLocales(entity(0), preferences);
  w::NormalizedLocaleMap large = small;
  for (std::size_t i = 0; i < kPadding; ++i) {
    large[wideText("y" + std::to_string(i))] = {wideText("de_DE"), wideText("en_US")};
  }
  const w::LocaleSet requested = {wideText("en_AU"), wideText("en_GB"), wideText("ja_JP"),
                                  wideText("de_CH")};

  for (const w::LocaleString& tag : requested) {
    SCOPED_TRACE(quorvel_test::describe(tag));
    ASSERT_EQ(w::getLocaleFromNormalizedLocales(tag, large),
              w::getLocaleFromNormalizedLocales(tag, small));
    const std::size_t onSmall =
        allocationsOf([&] { w::getLocaleFromNormalizedLocales(tag, small); });
    const std::size_t onLarge =
        allocationsOf([&] { w::getLocaleFromNormalizedLocales(tag, large); });
    EXPECT_EQ(onLarge, onSmall);
  }
  const std::size_t setOnSmall =
      allocationsOf([&] { w::getLocalesFromNormalizedLocales(requested, small); });
  const std::size_t setOnLarge =
      allocationsOf([&] { w::getLocalesFromNormalizedLocales(requested, large); });
  EXPECT_EQ(setOnLarge, setOnSmall);
}

TEST(Cost, NarrowEntityFallbackWidensEachSetOnItsOwn) {
  // One narrow set object passed twice becomes two wide sets, so the wide operation forms the
  // common tags by its merge walk: a node per tag for each widened set and for the common set.
  quorvel400::LocaleSet tags = {"de_DE", "en_GB", "en_US", "fr_FR"};
  for (std::size_t i = 0; i < kPadding; ++i) tags.insert("x" + std::to_string(i));
  const std::size_t allocations =
      allocationsOf([&] { quorvel400::getFallbackForEntity("it_IT", {"fr_CA"}, tags, tags); });
  EXPECT_GE(allocations, 3 * tags.size());
}

TEST(Cost, RegistryQueriesCopyNothing) {
  // Neither the argument nor a table is copied, whatever the argument's length; the pointer
  // results are the registry's own.
  for (const w::LocaleString& tag :
       {wideText("en_US"), wideText("zh"), wideText("en_US" + std::string(1000, 'x'))}) {
    SCOPED_TRACE(tag.size());
    EXPECT_EQ(allocationsOf([&] {
                w::isKnownLocale(tag);
                w::isKnownLanguage(tag);
                w::lookupPriorityOrdinal(tag);
                w::lookupPerLangPriorityList(tag);
              }),
              0u);
  }
}

}  // namespace
