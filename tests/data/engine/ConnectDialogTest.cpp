// The login dialog's logic: values from and to the registry stand-in, the
// password rules, restoring the connection's values on cancel, and the label
// sets. The form is a scripted hook.
#include "data/engine/DBAccess.h"

#include "tests/data/engine/TestDAConnection.h"

#include "data/engine/MemData.h"
#include "platform/classes/Registry.h"
#include "platform/db/DatabaseError.h"

#include <gtest/gtest.h>

namespace {

// The scoped memory store receives every TRegistry read and write. The title "Marrow" names the
// key "Connect\\Marrow" the tests check. The destructor clears both global hooks so later tests
// start without a form or title.
struct DialogFixture {
    TMemoryRegistryStore store;
    TScopedRegistryStore scoped{store};
    TTestServer server;
    TTestDAConnection connection{server};
    TCustomConnectDialog dialog{nullptr};

    DialogFixture()
    {
        ApplicationTitleProc = [] { return AnsiString("Marrow"); };
        dialog.SetConnection(&connection);
    }
    ~DialogFixture()
    {
        ShowConnectFormProc = nullptr;
        ApplicationTitleProc = nullptr;
    }
};

// Returns "<missing>" so an absent key or value differs from a stored empty string.
AnsiString ReadStoredValue(const AnsiString& key, const AnsiString& name)
{
    TRegistry registry(HKEY_CURRENT_USER);
    if (!registry.OpenKey(key, false) || !registry.ValueExists(name))
        return "<missing>";
    return registry.ReadString(name);
}

}  // namespace

// With no form hook, Execute answers false and the connection keeps its own user, password and
// server, not the values stored in the registry.
TEST(TCustomConnectDialog, WithoutAFormAnswersFalseAndRestoresTheValues)
{
    DialogFixture f;
    f.connection.SetUsername("old");
    f.connection.SetPassword("pw");
    f.connection.SetServer("srv");
    {
        TRegistry registry(HKEY_CURRENT_USER);
        ASSERT_TRUE(registry.OpenKey("Connect\\Marrow", true));
        registry.WriteString("Username", "stored");
        registry.WriteString("Server", "stored-server");
    }
    EXPECT_FALSE(f.dialog.Execute());
    EXPECT_EQ(f.connection.Username(), "old");
    EXPECT_EQ(f.connection.Password(), "pw");
    EXPECT_EQ(f.connection.Server(), "srv");
}

// The form sees the stored user and an empty password. Afterwards the user and server are written
// back without the password, and the server is also recorded as Server1 under the parent key.
TEST(TCustomConnectDialog, FillsFromTheRegistryAndRemembersWithoutThePassword)
{
    DialogFixture f;
    {
        TRegistry registry(HKEY_CURRENT_USER);
        ASSERT_TRUE(registry.OpenKey("Connect\\Marrow", true));
        registry.WriteString("Username", "stored");
        registry.WriteString("Server", "stored-server");
        ASSERT_TRUE(registry.OpenKey("\\Connect", false));
    }
    f.connection.SetPassword("pw");
    AnsiString seenUser;
    AnsiString seenPassword;
    ShowConnectFormProc = [&](TCustomConnectDialog* dialog) {
        seenUser = dialog->Connection()->Username();
        seenPassword = dialog->Connection()->Password();
        dialog->Connection()->SetUsername("typed");
        dialog->Connection()->SetPassword("secret");
        dialog->Connection()->SetServer("typed-server");
        return true;
    };
    EXPECT_TRUE(f.dialog.Execute());
    EXPECT_EQ(seenUser, "stored");
    EXPECT_EQ(seenPassword, "");
    EXPECT_EQ(ReadStoredValue("Connect\\Marrow", "Username"), "typed");
    EXPECT_EQ(ReadStoredValue("Connect\\Marrow", "Server"), "typed-server");
    EXPECT_EQ(ReadStoredValue("Connect\\Marrow", "Password"), "<missing>");
    EXPECT_EQ(ReadStoredValue("Connect", "Server1"), "typed-server");
}

// With KeepPassword on and RememberLogin off, the form is shown the connection's current password.
TEST(TCustomConnectDialog, KeepPasswordKeepsItForTheSameUser)
{
    DialogFixture f;
    f.connection.SetUsername("Trader");
    f.connection.SetPassword("pw");
    f.dialog.KeepPassword = true;
    f.dialog.RememberLogin = false;
    AnsiString seenPassword;
    ShowConnectFormProc = [&](TCustomConnectDialog* dialog) {
        seenPassword = dialog->Connection()->Password();
        return false;
    };
    EXPECT_FALSE(f.dialog.Execute());
    EXPECT_EQ(seenPassword, "pw");
}

// Clearing the connection's dialog also clears the dialog's connection.
TEST(TCustomConnectDialog, ConnectionRunsItsDialogWhenAPromptIsNeeded)
{
    DialogFixture f;
    f.connection.SetLoginPrompt(true);
    f.connection.SetConnectDialog(&f.dialog);
    // The form connects through the connection, which must not prompt again.
    ShowConnectFormProc = [](TCustomConnectDialog* dialog) {
        auto* connection = dialog->Connection();
        connection->SetLoginPrompt(false);
        connection->Connect();
        connection->SetLoginPrompt(true);
        return true;
    };
    f.connection.Connect();
    EXPECT_TRUE(f.connection.Connected());
    f.connection.SetConnectDialog(nullptr);
    EXPECT_EQ(f.dialog.Connection(), nullptr);
}

TEST(TCustomConnectDialog, NoConnectionIsAnError)
{
    TCustomConnectDialog dialog(nullptr);
    try {
        (void)dialog.Execute();
        FAIL() << "no error";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), "Connection is not defined.");
    }
}

// Changing one label switches the set to lsCustom while the other labels keep their German text.
// Choosing lsCustom after lsRussian keeps the Russian texts.
TEST(TCustomConnectDialog, LabelSets)
{
    TCustomConnectDialog dialog(nullptr);
    EXPECT_EQ(dialog.LabelText(TCustomConnectDialog::ltUsername), u"User Name");
    dialog.SetLabelSet(lsGerman);
    dialog.SetLabelText(TCustomConnectDialog::ltUsername, u"Name");
    EXPECT_EQ(dialog.LabelSet(), lsCustom);
    EXPECT_EQ(dialog.LabelText(TCustomConnectDialog::ltUsername), u"Name");
    EXPECT_EQ(dialog.LabelText(TCustomConnectDialog::ltServer), u"Host-Zeichenfolge");
    dialog.SetLabelSet(lsRussian);
    EXPECT_EQ(dialog.LabelText(TCustomConnectDialog::ltPassword), u"\u041F\u0430\u0440\u043E\u043B\u044C");
    dialog.SetLabelSet(lsCustom);
    EXPECT_EQ(dialog.LabelText(TCustomConnectDialog::ltPassword), u"\u041F\u0430\u0440\u043E\u043B\u044C");
}
