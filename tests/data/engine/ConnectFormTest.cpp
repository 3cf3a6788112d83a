// The login form behind the connect dialog, run headless: it opens modally
// when a connection needs a prompt, shows the dialog's texts, and what is
// typed into it reaches the connection when its button connects; Cancel
// aborts the connect, failed tries show the error until the tries run out.
#include "data/engine/ConnectForm.h"

#include "tests/data/engine/TestDAConnection.h"
#include "tests/support/HeadlessForms.h"

#include "data/engine/DBAccess.h"
#include "data/engine/MemData.h"
#include "platform/classes/Registry.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/Button.h"
#include "platform/vcl/ComboBox.h"
#include "platform/vcl/Edit.h"
#include "platform/vcl/Label.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// A dialog that offers servers to choose from.
class TServerListDialog : public TCustomConnectDialog {
public:
    using TCustomConnectDialog::TCustomConnectDialog;
    // Supplies the two server names the combo box is filled from. The first test checks there are
    // exactly two and that the second is "beta", so both the count and the order matter.
    void GetServerList(TStrings& list) override
    {
        list.Add("alpha");
        list.Add("beta");
    }
};

// Each test connects through `connection`, with the login prompt on and `dialog` as its connect
// dialog, so Connect shows the login form modally. Registry reads and writes go to the in-memory
// `store`.
class ConnectFormTest : public HeadlessFormsTest {
protected:
    void SetUp() override
    {
        // The base setup runs first and ConnectFormInit second. TearDown undoes them in the
        // reverse order. The application title is fixed, and the tests read it back as the last
        // part of the registry key "Connect\\<title>".
        HeadlessFormsTest::SetUp();
        ConnectFormInit();
        ApplicationTitleProc = [] { return AnsiString("Marrow"); };
        connection.SetLoginPrompt(true);
        connection.SetConnectDialog(&dialog);
    }
    void TearDown() override
    {
        // Disconnect runs before the dialog is unhooked, so a test that connected leaves nothing
        // open. ConnectFormShutdown runs before the base teardown, mirroring SetUp.
        connection.Disconnect();
        connection.SetConnectDialog(nullptr);
        ApplicationTitleProc = nullptr;
        ConnectFormShutdown();
        HeadlessFormsTest::TearDown();
    }

    // Runs `script` against the login form the next connect shows.
    static void OnForm(std::function<void(TConnectForm&)> script)
    {
        // The modal script fires when the next form is shown modally. ASSERT_NE inside the lambda
        // returns only from the lambda, so a form of another type skips the script. Pump lets the
        // form finish showing, including its initial focus, before the script reads it.
        SetModalScript([script = std::move(script)](TCustomForm& form) {
            auto* connectForm = dynamic_cast<TConnectForm*>(&form);
            ASSERT_NE(connectForm, nullptr);
            Pump();
            script(*connectForm);
        });
    }
    // Focuses a field (an edit, or a combo box, which passes the focus to
    // its edit and selects all) and replaces its text by typing.
    static void Retype(TWinControl* field, const char* text)
    {
        // Pump after SetFocus, so the focus has arrived before SelectAll. Only a TCustomEdit is
        // selected here; for a combo box the comment above relies on the box selecting its own
        // text. Type then overwrites the selection.
        field->SetFocus();
        Pump();
        if (auto* edit = dynamic_cast<TCustomEdit*>(field))
            edit->SelectAll();
        Type(text);
    }

    // Declaration order matters. `store` comes before the `scopedStore` built from it, and
    // `server` before the `connection` built from it. Members are destroyed in reverse, so each
    // user goes before what it was built from.
    TMemoryRegistryStore store;
    TScopedRegistryStore scopedStore{store};
    TTestServer server;
    TTestDAConnection connection{server};
    TServerListDialog dialog{nullptr};
};

// The key is opened without being created, and "<missing>" comes back when the key or the value is
// absent. That lets a test tell a value never written apart from one written empty.
AnsiString ReadValue(const AnsiString& key, const AnsiString& name)
{
    TRegistry registry(HKEY_CURRENT_USER);
    if (!registry.OpenKey(key, false) || !registry.ValueExists(name))
        return "<missing>";
    return registry.ReadString(name);
}

}  // namespace

TEST_F(ConnectFormTest, TypedValuesReachTheConnectionWhenEnterPressesConnect)
{
    connection.SetUsername("old");
    connection.SetServer("old-server");
    int shown = 0;
    // The form opens with the connection's current values: "old" as the user name, an empty
    // password, and "old-server" with its two listed choices.
    OnForm([&](TConnectForm& form) {
        ++shown;
        EXPECT_TRUE(form.Modal());
        EXPECT_EQ(form.Caption(), "Connect");
        EXPECT_EQ(form.edUsername->Text(), "old");
        EXPECT_EQ(form.edPassword->Text(), "");
        EXPECT_EQ(form.edPassword->PasswordChar(), '*');
        EXPECT_EQ(form.edServer->Text(), "old-server");
        ASSERT_EQ(form.edServer->Items()->Count(), 2);
        EXPECT_EQ(form.edServer->Items()->Strings(1), "beta");
        // A known user name leaves the password to type.
        EXPECT_EQ(form.ActiveControl(), form.edPassword);
        // Focus starts on the password, so this text lands there. Retype then moves to the other
        // fields.
        Type("secret");
        Retype(form.edUsername, "typed");
        Retype(form.edServer, "new-server");
        // Nothing connects while values are typed; only the Connect button does.
        EXPECT_FALSE(connection.Connected());
        // Enter acts on the Connect button. A successful try sets mrOk, which closes the modal
        // form so Connect can return.
        Press(VK_RETURN);
        EXPECT_EQ(form.ModalResult(), mrOk);
    });
    connection.Connect();
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(connection.Connected());
    // A single server connect: the form's try is the connect itself, not one made before a second
    // one.
    EXPECT_EQ(server.connects, 1);
    EXPECT_EQ(connection.Username(), "typed");
    EXPECT_EQ(connection.Password(), "secret");
    EXPECT_EQ(connection.Server(), "new-server");
    // The driver connection received the typed values, not only the component's properties.
    ASSERT_NE(connection.IConnection(), nullptr);
    EXPECT_EQ(connection.IConnection()->GetUsername(), "typed");
    EXPECT_EQ(connection.IConnection()->GetPassword(), "secret");
    EXPECT_EQ(connection.IConnection()->GetServer(), "new-server");
    // The dialog remembers the login, never the password.
    EXPECT_EQ(ReadValue("Connect\\Marrow", "Username"), "typed");
    EXPECT_EQ(ReadValue("Connect\\Marrow", "Server"), "new-server");
    EXPECT_EQ(ReadValue("Connect\\Marrow", "Password"), "<missing>");
    // A successful try asks for no message box.
    EXPECT_TRUE(dialogs->Requests().empty());
}

// With no user name set, focus starts on the user name. A click on Connect with an empty password
// still connects, and the password stays "".
TEST_F(ConnectFormTest, AnEmptyUserNameIsAskedForFirstAndAClickOnTheButtonConnects)
{
    OnForm([&](TConnectForm& form) {
        EXPECT_EQ(form.ActiveControl(), form.edUsername);
        Type("me");
        ClickOn(form.btConnect);
    });
    connection.Connect();
    EXPECT_TRUE(connection.Connected());
    EXPECT_EQ(connection.Username(), "me");
    EXPECT_EQ(connection.Password(), "");
}

TEST_F(ConnectFormTest, CancelAbortsTheConnectAndPutsTheValuesBack)
{
    connection.SetUsername("old");
    connection.SetPassword("pw");
    connection.SetServer("srv");
    // KeepPassword shows the stored password "pw" in the form, which the first check inside the
    // script relies on.
    dialog.KeepPassword = true;
    // Both ways of cancelling run on the same fixture. Each pass checks that the old values are
    // back, so the second pass starts from the same state as the first.
    for (const char* how : {"click", "escape"}) {
        SCOPED_TRACE(how);
        OnForm([&](TConnectForm& form) {
            EXPECT_EQ(form.edPassword->Text(), "pw");
            Retype(form.edUsername, "other");
            if (std::string(how) == "click")
                ClickOn(form.btCancel);
            else
                Press(VK_ESCAPE);
            EXPECT_EQ(form.ModalResult(), mrCancel);
        });
        // Cancel surfaces as EAbort from Connect, with no server connect and no registry write.
        EXPECT_THROW(connection.Connect(), EAbort);
        EXPECT_FALSE(connection.Connected());
        EXPECT_EQ(server.connects, 0);
        EXPECT_EQ(connection.Username(), "old");
        EXPECT_EQ(connection.Password(), "pw");
        EXPECT_EQ(connection.Server(), "srv");
        EXPECT_EQ(ReadValue("Connect\\Marrow", "Username"), "<missing>");
    }
}

TEST_F(ConnectFormTest, AFailedTryShowsTheErrorAndLetsTheUserTryAgain)
{
    server.connectError = "Access denied";
    OnForm([&](TConnectForm& form) {
        Type("me");
        // Tab moves focus from the user name to the password field.
        Press(VK_TAB);
        Type("wrong");
        Press(VK_RETURN);
        // A failed try keeps the form open (mrNone) and uses up one try, leaving 2.
        EXPECT_EQ(form.ModalResult(), mrNone);
        EXPECT_EQ(form.TriesLeft(), 2);
        ASSERT_EQ(dialogs->Requests().size(), 1U);
        // The message shows the server's text with a full stop added; the last test shows the
        // caller getting it without one.
        EXPECT_EQ(dialogs->Requests()[0].text, "Access denied.");
        // The password is selected for the next try.
        EXPECT_EQ(form.ActiveControl(), form.edPassword);
        // Clearing the error lets the second try succeed. Focus already sits on the selected
        // password, so "right" replaces "wrong".
        server.connectError.clear();
        Type("right");
        Press(VK_RETURN);
    });
    connection.Connect();
    EXPECT_TRUE(connection.Connected());
    EXPECT_EQ(connection.Password(), "right");
}

TEST_F(ConnectFormTest, WhenTheTriesRunOutTheLastErrorReachesTheCaller)
{
    server.connectError = "Access denied";
    // With two tries allowed, the first failure goes to a message box and the second ends the
    // form. The loop cap of 5 only stops a form that never closes.
    dialog.RetryCount = 2;
    connection.SetUsername("old");
    int tries = 0;
    OnForm([&](TConnectForm& form) {
        while (form.ModalResult() == mrNone && tries < 5) {
            ++tries;
            Retype(form.edPassword, "guess");
            Press(VK_RETURN);
        }
    });
    // The connect must throw EDatabaseError carrying the server's own text. ADD_FAILURE marks a
    // connect that returned instead.
    try {
        connection.Connect();
        ADD_FAILURE() << "no error";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), "Access denied");
    }
    EXPECT_EQ(tries, 2);
    // Only the try before the last one was shown; the last goes to the caller.
    EXPECT_EQ(dialogs->Requests().size(), 1U);
    EXPECT_FALSE(connection.Connected());
    // After the tries run out, the connection keeps its old user name, and its password stays the
    // empty one it had.
    EXPECT_EQ(connection.Username(), "old");
    EXPECT_EQ(connection.Password(), "");
}

TEST_F(ConnectFormTest, TheFormShowsTheTextsOfTheLabelSet)
{
    // `texts` holds, in order: the form caption, the user name, password and server labels, and
    // the Connect and Cancel buttons.
    struct Case {
        const char* name;
        TLabelSet set;
        const char* texts[6];
    };
    const Case cases[] = {
        {"german", lsGerman, {"Anmeldung", "Benutzername", "Kennwort", "Host-Zeichenfolge", "Ok", "Abbrechen"}},
        {"portuguese",
         lsPortuguese,
         {"Entrar em Sess\xE3o", "Nome de Utilizador", "Senha", "Liga\xE7\xE3o ao Host", "Ok", "Cancelar"}},
        // Letters outside Windows-1252 cannot be shown by the captions.
        {"russian", lsRussian, {"??????????", "???", "??????", "??????", "?????????", "??????"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The label set is chosen on the dialog before Connect, and the form takes its texts from
        // it when it opens.
        dialog.SetLabelSet(c.set);
        OnForm([&](TConnectForm& form) {
            EXPECT_EQ(form.Caption(), c.texts[0]);
            EXPECT_EQ(form.lbUsername->Caption(), c.texts[1]);
            EXPECT_EQ(form.lbPassword->Caption(), c.texts[2]);
            EXPECT_EQ(form.lbServer->Caption(), c.texts[3]);
            EXPECT_EQ(form.btConnect->Caption(), c.texts[4]);
            EXPECT_EQ(form.btCancel->Caption(), c.texts[5]);
            // Closing without Connect counts as a cancel, so each Connect here ends in EAbort.
            form.Close();
        });
        EXPECT_THROW(connection.Connect(), EAbort);
    }
    // A custom text replaces one and keeps the set's others.
    dialog.SetLabelSet(lsGerman);
    // Only the user name label is overridden; the password label keeps the German set's text.
    dialog.SetLabelText(TCustomConnectDialog::ltUsername, u"Konto");
    OnForm([&](TConnectForm& form) {
        EXPECT_EQ(form.lbUsername->Caption(), "Konto");
        EXPECT_EQ(form.lbPassword->Caption(), "Kennwort");
        form.Close();
    });
    EXPECT_THROW(connection.Connect(), EAbort);
}

TEST_F(ConnectFormTest, ShutdownPutsThePreviousHookBack)
{
    // The fixture's ConnectFormInit has already installed the hook.
    ASSERT_TRUE(static_cast<bool>(ShowConnectFormProc));
    // A nested Init followed by one Shutdown puts back the hook from the fixture's Init. The next
    // Shutdown restores the state before it, which is empty.
    ConnectFormInit();
    ConnectFormShutdown();
    EXPECT_TRUE(static_cast<bool>(ShowConnectFormProc));
    ConnectFormShutdown();
    EXPECT_FALSE(static_cast<bool>(ShowConnectFormProc));
    // Re-installing the hook leaves the state TearDown's ConnectFormShutdown expects.
    ConnectFormInit();
}
