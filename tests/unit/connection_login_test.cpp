// SPDX-License-Identifier: MIT
// The program's own connection: a trusted one, or a SQL login with its password; a server
// named with a port.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalogue/connection_string.h"
#include "common/connection_attributes.h"
#include "script_text.h"
#include "window_fixture.h"

namespace {

using fakes::NativePath;
using platform::Answer;
using platform::Control;

// Checks which login the program connects with, how its password gets into the connection string,
// and what happens when that password is absent or cannot be read. Most tests set the login in the
// fake settings, call Start and look at the string the fake connection received. An empty string
// there means that no connection was opened. This helper parses a connection string into
// "name=value" entries in their order, so that quoting can be judged by what is read back.
std::vector<std::string> Values(const std::string& connectionString) {
  std::vector<std::string> values;
  for (const auto& attribute : common::ParseOleDbAttributes(connectionString)) {
    values.push_back(attribute.name + "=" + attribute.value);
  }
  return values;
}

TEST(ConnectionLogin, TakesThePlaceOfTheTrustedConnectionWithItsPassword) {
  fakes::WindowFixture window;
  window.settings.connectionLogin = "utilbd";
  // The semicolon would end an unquoted value and the quotes would close a quoted one. The
  // expected string therefore wraps the password in quotes and doubles those inside it.
  window.settings.connectionPassword = "S3nha;\"x\"";
  window.Start();
  EXPECT_EQ(window.connection.connectionString,
            "Provider=SQLOLEDB.1;User ID=\"utilbd\";Password=\"S3nha;\"\"x\"\"\";"
            "Persist Security Info=False;Data Source=CAIXA01;Use Procedure for Prepare=1;"
            "Auto Translate=True;Packet Size=4096;Workstation ID=CAIXA01;"
            "Use Encryption for Data=False;Tag with column collation when possible=False");
  EXPECT_TRUE(window.dialogs.messages.empty());
  EXPECT_FALSE(window.application.TerminationRequested());
  EXPECT_EQ(window.view.ItemCount(Control::cbbDatabase), 2);
}

TEST(ConnectionLogin, NoneOrABlankOneIsATrustedConnection) {
  // A login of blanks counts as none, so both cases must ask for integrated security and leave out
  // the user.
  for (const std::optional<std::string>& login :
       {std::optional<std::string>(), std::optional<std::string>("  ")}) {
    fakes::WindowFixture window;
    window.settings.connectionLogin = login;
    window.Start();
    EXPECT_NE(window.connection.connectionString.find(";Integrated Security=SSPI;"),
              std::string::npos);
    EXPECT_EQ(window.connection.connectionString.find("User ID"), std::string::npos);
  }
}

// Every text a password may hold is read back by the adapters exactly as it was stored.
TEST(ConnectionLogin, ThePasswordIsReadBackExactlyWhateverItHolds) {
  // The values include separators, both kinds of quotes, blanks at the ends, nothing at all, and a
  // text that looks like another attribute.
  for (const std::string password :
       {"a;b", "}{", "x=y", " blanks ", "'\"", "Ação é", "\"", "''", "", "Password=z;"}) {
    const std::string text = catalogue::WithSqlLogin(
        "Provider=SQLOLEDB.1;Integrated Security=SSPI;Data Source=h", "lo;gin", password);
    // Comparing the whole list shows that the integrated security attribute is gone and that no
    // part of the login or password became an attribute of its own. The login holds a semicolon
    // for the same reason.
    EXPECT_EQ(Values(text), (std::vector<std::string>{"Provider=SQLOLEDB.1", "User ID=lo;gin",
                                                      "Password=" + password, "Data Source=h"}))
        << text;
  }
}

TEST(ConnectionLogin, AMissingPasswordIsSaidAtStartUpAndNothingIsOpened) {
  fakes::WindowFixture window;
  // The password is left unset, which differs from an empty one: unset stops the program before it
  // connects, empty is sent as it is.
  window.settings.connectionLogin = "utilbd";
  window.Start();
  EXPECT_EQ(window.MessageTexts(),
            std::vector<std::string>{
                "A senha do login de conexão utilbd não está configurada. Configure-a com o "
                "comando: utilbd-config set connection-password"});
  EXPECT_EQ(window.dialogs.messages[0].kind, platform::MessageKind::kError);
  EXPECT_TRUE(window.application.TerminationRequested());
  // The check comes before the connection is opened, so there is neither a string nor a read.
  EXPECT_EQ(window.connection.connectionString, "");
  EXPECT_TRUE(window.connection.fetches.empty());
}

TEST(ConnectionLogin, AnExplicitlyEmptyPasswordConnects) {
  fakes::WindowFixture window;
  window.settings.connectionLogin = "sa";
  // An empty text is a stored password and has to appear as an empty quoted value instead of
  // raising the message for a missing one.
  window.settings.connectionPassword = "";
  window.Start();
  EXPECT_NE(window.connection.connectionString.find(";User ID=\"sa\";Password=\"\";"),
            std::string::npos);
  EXPECT_TRUE(window.dialogs.messages.empty());
}

TEST(ConnectionLogin, AStoreThatDoesNotAnswerIsSaidAtStartUp) {
  fakes::WindowFixture window;
  window.settings.connectionLogin = "utilbd";
  // The message differs from the one for a missing password: it passes on the store's own reason
  // after the colon.
  window.settings.storeAnswers = false;
  window.Start();
  ASSERT_EQ(window.dialogs.messages.size(), 1u);
  EXPECT_EQ(window.dialogs.messages[0].text,
            "A senha do login de conexão utilbd não pôde ser lida: no credential store answers");
  EXPECT_TRUE(window.application.TerminationRequested());
  EXPECT_EQ(window.connection.connectionString, "");
}

TEST(ServerPort, ReachesTheDataSourceAndEveryScriptsServer) {
  fakes::WindowFixture window;
  // The port follows the server name after a comma, and the text goes unchanged into both the data
  // source and the "-S" option.
  window.settings.serverName = "CAIXA01,14330";
  window.Start();
  EXPECT_NE(window.connection.connectionString.find(";Data Source=CAIXA01,14330;"),
            std::string::npos);
  window.view.Type(Control::cbbDatabase, "VENDAS");
  // The backup button asks for confirmation and then for a file, so both answers are prepared
  // before the click.
  window.dialogs.answers = {Answer::kYes};
  window.dialogs.fileChoice = NativePath({"b", "vendas.bak"});
  window.form->btnGerarClick();
  EXPECT_EQ(window.system.files.at(NativePath({"opt", "utilbd", "GeraCpa.bat"})),
            fakes::ScriptText({
                "OSQL -S CAIXA01,14330 -E -Q \"EXEC SP_DROPDEVICE 'VENDASDEV'\"",
                "OSQL -S CAIXA01,14330 -E -Q \"EXEC SP_ADDUMPDEVICE 'DISK','VENDASDEV', '" +
                    NativePath({"b", "vendas.bak"}) + "'\"",
                "OSQL -S CAIXA01,14330 -E -Q \"BACKUP DATABASE VENDAS TO VENDASDEV\"",
                "OSQL -S CAIXA01,14330 -E -Q \"EXEC SP_DROPDEVICE 'VENDASDEV'\"",
                "Pause",
            }));
}

}  // namespace
