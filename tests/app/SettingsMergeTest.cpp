// Two copies of the game saving into one settings file: the merge of what the file holds with
// what one copy holds, by the game's own rules for its keys.
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "app/GameManager.h"
#include "tern.h"

namespace {

using Values = tern::SettingsMerge::Values;

struct MergeCase {
    const char* name;
    Values file, mine;
    std::set<std::string> changed;
    Values merged;
};

void PrintTo(const MergeCase& c, std::ostream* os) { *os << c.name; }

class SettingsMergeTest : public ::testing::TestWithParam<MergeCase> {};

TEST_P(SettingsMergeTest, KeepsEveryCopysProgressAndTheLastChangedPreference) {
    const MergeCase& c = GetParam();
    EXPECT_EQ(tern::SettingsMerge::merge(c.file, c.mine, c.changed, &GameManager::mergeRuleForKey), c.merged);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsMergeTest,
    ::testing::Values(
        // The other copy won level 8 and this one level 3: both wins stay, the best level is the
        // higher of the two, whoever saves last.
        MergeCase{"TwoWinsOnDifferentLevelsBothStay",
                  {{"bestlevel", "9"}, {"starforlevel8", "3"}, {"bestclearedforlevel8", "912"}},
                  {{"bestlevel", "4"}, {"starforlevel3", "2"}, {"bestclearedforlevel3", "840"}},
                  {"bestlevel", "starforlevel3", "bestclearedforlevel3"},
                  {{"bestlevel", "9"},
                   {"starforlevel3", "2"},
                   {"bestclearedforlevel3", "840"},
                   {"starforlevel8", "3"},
                   {"bestclearedforlevel8", "912"}}},
        // A copy that read the file long ago and just wrote its older, smaller values back.
        MergeCase{"ProgressNeverShrinks",
                  {{"bestlevel", "12"}, {"starforlevel5", "3"}, {"bestclearedforlevel5", "950"}},
                  {{"bestlevel", "6"}, {"starforlevel5", "1"}, {"bestclearedforlevel5", "810"}},
                  {"bestlevel", "starforlevel5", "bestclearedforlevel5"},
                  {{"bestlevel", "12"}, {"starforlevel5", "3"}, {"bestclearedforlevel5", "950"}}},
        MergeCase{"TheLargerProgressWinsFromEitherSide",
                  {{"bestlevel", "6"}, {"starforlevel5", "1"}},
                  {{"bestlevel", "12"}, {"starforlevel5", "3"}},
                  {},
                  {{"bestlevel", "12"}, {"starforlevel5", "3"}}},
        // Compared as numbers, not as text ("10" sorts before "9").
        MergeCase{"ProgressComparesAsNumbers", {{"bestlevel", "9"}}, {{"bestlevel", "10"}}, {}, {{"bestlevel", "10"}}},
        MergeCase{"AValueThatIsNoNumberLosesToOneThatIs",
                  {{"bestlevel", "lots"}, {"starforlevel2", "2"}},
                  {{"bestlevel", "7"}, {"starforlevel2", "x"}},
                  {"bestlevel", "starforlevel2"},
                  {{"bestlevel", "7"}, {"starforlevel2", "2"}}},
        MergeCase{"AHugeNumberStaysHuge",
                  {{"starforlevel1", "99999999999999999999"}},
                  {{"starforlevel1", "3"}},
                  {"starforlevel1"},
                  {{"starforlevel1", "99999999999999999999"}}},
        MergeCase{"TheFirstRunFlagOnceClearedStaysClearedFromTheFile",
                  {{"runatfirsttime", "false"}},
                  {{"runatfirsttime", "true"}},
                  {"runatfirsttime"},
                  {{"runatfirsttime", "false"}}},
        MergeCase{"TheFirstRunFlagOnceClearedStaysClearedFromThisCopy",
                  {{"runatfirsttime", "true"}},
                  {{"runatfirsttime", "false"}},
                  {},
                  {{"runatfirsttime", "false"}}},
        // Sound and fullscreen: the file's value (the other copy's choice) unless this copy
        // changed it since it last read the file.
        MergeCase{"APreferenceThisCopyLeftAloneKeepsTheFilesValue",
                  {{"muted", "true"}, {"fullscreen", "false"}},
                  {{"muted", "false"}, {"fullscreen", "true"}},
                  {"fullscreen"},
                  {{"muted", "true"}, {"fullscreen", "true"}}},
        MergeCase{"KeysOnOneSideOnlyAreKept",
                  {{"starforlevel8", "2"}, {"newsetting", "a"}},
                  {{"starforlevel3", "1"}, {"muted", "true"}},
                  {},
                  {{"starforlevel3", "1"}, {"starforlevel8", "2"}, {"muted", "true"}, {"newsetting", "a"}}},
        // Only a level number after the prefix makes a progress key.
        MergeCase{"ANameLikeAProgressKeyIsAPreference",
                  {{"starforlevelx", "9"}, {"bestlevel2", "9"}},
                  {{"starforlevelx", "1"}, {"bestlevel2", "1"}},
                  {"starforlevelx", "bestlevel2"},
                  {{"starforlevelx", "1"}, {"bestlevel2", "1"}}}),
    [](const ::testing::TestParamInfo<MergeCase>& info) { return info.param.name; });

}  // namespace
