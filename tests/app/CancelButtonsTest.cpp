// The buttons Escape and Enter press in each of the program's windows.
// Escape: the one that cancels or closes it (its Cancel, else its Close; a
// window whose modes show one or the other marks both). A window with
// neither (the main and login windows, the disclaimer, whose Reject ends the
// program, and the progress window, whose Exit does) ignores Escape.
// Enter: an editor's main button (Create or Update, Add, Search, Apply,
// Save). Lists, whose buttons act on the chosen row, the broadcast e-mail,
// the disclaimer and the login window (whose password box has an Enter of
// its own) mark none.
#include "platform/vcl/Button.h"
#include "platform/vcl/Screen.h"
#include "skin/SUIButton.h"
#include "tests/app/ProgramFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

class CancelButtonsTest : public TCreatedProgramTest {};

TEST_F(CancelButtonsTest, EveryWindowMarksTheButtonsThatEscapeAndEnterPress)
{
    const std::map<std::string, std::vector<std::string>> defaults = {
        {"AddCurrencyForm", {"okButton"}},         {"AddStrategyForm", {"addButton", "updateButton"}},
        {"AddTicketForm", {"okButton"}},           {"AddUserForm", {"okButton"}},
        {"AdminAddCurrencyForm", {"okButton"}},    {"ConfigureAllLotsizeForm", {"ApplyButton"}},
        {"ConfigureLotsizeForm", {"ApplyButton"}}, {"NewUserForm", {"suiButton1"}},
        {"SystemSettingsForm", {"suiButton1"}},    {"UploadPatchForm", {"suiButton1"}},
        {"UserAdminForm", {"suiButton1"}},         {"UserPreferencesForm", {"SaveButton"}},
    };
    const std::map<std::string, std::vector<std::string>> marked = {
        {"AboutForm", {"suiButton2"}},
        {"AddCurrencyForm", {"suiButton2"}},
        {"AddStrategyForm", {"cancelButton", "closeButton"}},
        {"AddTicketForm", {"cancelButton", "closeButton"}},
        {"AddUserForm", {"cancelButton", "closeButton"}},
        {"AdminAddCurrencyForm", {"cancelButton", "closeButton"}},
        {"BroadcastEmailForm", {"suiButton2"}},
        {"ConfigureAllLotsizeForm", {"closeButton"}},
        {"ConfigureLotsizeForm", {"closeButton"}},
        {"ContactForm", {"suiButton2"}},
        {"CurrencyAdminForm", {"suiButton7"}},
        {"LotsizeAdminForm", {"closeButton"}},
        {"NewUserForm", {"suiButton2"}},
        {"RulesForm", {"suiButton2"}},
        {"SignalAdminForm", {"suiButton4"}},
        {"StrategyAdminForm", {"suiButton7"}},
        {"SystemSettingsForm", {"suiButton2"}},
        {"UploadPatchForm", {"suiButton3"}},
        {"UserAdminForm", {"suiButton7"}},
        {"UserPreferencesForm", {"cancelButton"}},
        {"VersionManagerForm", {"suiButton3"}},
        {"ViewLogForm", {"suiButton1"}},
    };
    std::set<std::string> seen;
    for (int i = 0; i < Screen->FormCount(); ++i) {
        TCustomForm* form = Screen->Forms(i);
        const std::string name = form->Name();
        SCOPED_TRACE(name);
        seen.insert(name);
        std::vector<std::string> cancel;
        std::vector<std::string> defaultButtons;
        auto note = [&](TComponent* button, bool isCancel, bool isDefault, const AnsiString& caption) {
            if (isCancel) {
                cancel.push_back(button->Name());
                // A marked button cancels or closes: its caption says so.
                EXPECT_TRUE(caption == "Cancel" || caption == "Close") << button->Name() << ": " << caption;
            }
            if (isDefault) {
                defaultButtons.push_back(button->Name());
                // A marked button confirms: no Cancel or Close.
                EXPECT_FALSE(isCancel) << button->Name();
            }
        };
        for (int j = 0; j < form->ComponentCount(); ++j) {
            TComponent* component = form->Components(j);
            if (auto* button = dynamic_cast<TsuiCustomButton*>(component))
                note(button, button->Cancel(), button->Default(), button->Caption());
            else if (auto* plain = dynamic_cast<TButton*>(component))
                note(plain, plain->Cancel(), plain->Default(), plain->Caption());
        }
        std::sort(cancel.begin(), cancel.end());
        const auto found = marked.find(name);
        EXPECT_EQ(cancel, found != marked.end() ? found->second : std::vector<std::string>{});
        std::sort(defaultButtons.begin(), defaultButtons.end());
        const auto marks = defaults.find(name);
        EXPECT_EQ(defaultButtons, marks != defaults.end() ? marks->second : std::vector<std::string>{});
    }
    for (const auto& [name, buttons] : marked)
        EXPECT_TRUE(seen.contains(name)) << name;
    for (const auto& [name, buttons] : defaults)
        EXPECT_TRUE(seen.contains(name)) << name;
}

}  // namespace
