// The language patterns of the asset removals, from the language list and
// the chosen languages.
#include <gtest/gtest.h>

#include "Model/NSUserDefaults+SWPreferences.h"
#include "Model/SWCore.h"

namespace {

using Strings = std::vector<std::string>;

// Languages settings with a given list and choice; English and the
// languages named protected are never removable.
class FixedLanguages : public SWLanguagesSettings {
public:
    FixedLanguages(Strings lines, std::set<std::string> chosen, std::set<std::string> protectedNames = {"English"})
        : lines_(std::move(lines)), chosen_(std::move(chosen)), protected_(std::move(protectedNames)) {}

    bool testMode() const override { return false; }
    void setTestMode(bool) override {}
    std::optional<Strings> langFileLines() const override { return lines_; }
    Strings removableLanguages() const override {
        Strings names;
        for (const auto& line : lines_) {
            std::string name = line.substr(0, line.find_first_of(" \t"));
            if (!protected_.count(name)) names.push_back(name);
        }
        return names;
    }
    void addLanguageToRemove(const std::string& name) override { chosen_.insert(name); }
    void removeLanguageToRemove(const std::string& name) override { chosen_.erase(name); }
    void removeAllLanguagesToRemove() override { chosen_.clear(); }
    std::optional<std::set<std::string>> languagesToRemove() const override { return chosen_; }
    void setLanguagesToRemove(const std::optional<std::set<std::string>>& languages) override {
        chosen_ = languages.value_or(std::set<std::string>{});
    }

private:
    Strings lines_;
    std::set<std::string> chosen_;
    std::set<std::string> protected_;
};

const Strings kLines = {"English en",   "French fr fr_FR",          "German\tde  de_CH", "Norwegian nb no",
                        "Filipino fil", "Chinese zh zh-Hans zh_TW", "Spanish es"};

TEST(AssetLanguagePatterns, LongAndShortFormsInTheListsOrder) {
    SWCore core(nullptr);
    const struct {
        std::set<std::string> chosen;
        Strings longForm;
        Strings shortForm;
    } cases[] = {
        {{"French"}, {"French", "fr([-_][^/]+)?", "fr_FR"}, {"fr"}},
        {{"German", "French"}, {"French", "fr([-_][^/]+)?", "fr_FR", "German", "de([-_][^/]+)?", "de_CH"}, {"fr", "de"}},
        {{"Norwegian"}, {"Norwegian", "nb([-_][^/]+)?", "no([-_][^/]+)?"}, {"nb", "no"}},
        // Three letters still take variants; longer codes are taken as they are.
        {{"Filipino"}, {"Filipino", "fil([-_][^/]+)?"}, {}},
        {{"Chinese"}, {"Chinese", "zh([-_][^/]+)?", "zh-Hans", "zh_TW"}, {"zh"}},
        // Not in the list, nothing chosen, or only what is protected.
        {{"Klingon"}, {}, {}},
        {{}, {}, {}},
        {{"English"}, {}, {}},
    };
    for (const auto& c : cases) {
        FixedLanguages settings(kLines, c.chosen);
        EXPECT_EQ(core.languageRegexComponentsShort(false, settings), c.longForm);
        EXPECT_EQ(core.languageRegexComponentsShort(true, settings), c.shortForm);
    }
}

TEST(AssetLanguagePatterns, AProtectedLanguageStaysEvenWhenStillChosen) {
    SWCore core(nullptr);
    // The system's language (German here) may have been chosen before it
    // became the system's: the stored choice does not make it removable.
    FixedLanguages settings(kLines, {"German", "Spanish", "English"}, {"English", "German"});
    EXPECT_EQ(core.languageRegexComponentsShort(false, settings), (Strings{"Spanish", "es([-_][^/]+)?"}));
    EXPECT_EQ(core.languageRegexComponentsShort(true, settings), Strings{"es"});
}

TEST(AssetLanguagePatterns, NoLanguageListNoPatterns) {
    SWCore core(nullptr);
    FixedLanguages settings({}, {"French"});
    EXPECT_TRUE(core.languageRegexComponentsShort(false, settings).empty());
}

}  // namespace
