// SPDX-License-Identifier: MIT
// For generated values of every role: either the gate refuses the value with a warning naming
// its role and nothing is written, or the written script reads, line by line and word by word,
// exactly as the same script filled with a harmless marker, with the value in the marker's
// place. So no value adds a line, leaves its double-quoted span or its SQL text, or is changed
// on the way.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "batch_reading.h"
#include "common/text.h"
#include "scripts/import_backup.h"
#include "scripts/placeholder_text.h"
#include "scripts/script_values.h"
#include "scripts/templates.h"
#include "window_fixture.h"

namespace {

using platform::Answer;
using platform::Control;

// Runs the backup, restore and empty-database operations on a fake window with generated values
// and compares the scripts they write. RunOperation fills the window from a Values, clicks the
// button and returns the script as read by ReadBatch, or no reading if none was written. For each
// pairing of operation and role, a first run with markers gives the expected reading; the later
// runs change one value and must match it with the marker exchanged. A last test sends values past
// the gate, straight into a template, to show that the comparison notices when one breaks out.
enum class Operation { kBackup, kRestore, kEmpty };
// The kinds of value a user, a setting, the server or the system can bring into a script. A new
// one needs a marker in Values, a case in its operator[] and in RoleName, and a row among the
// combinations.
enum class Role { kName, kPath, kDataLogicalName, kLogLogicalName, kProgramFiles, kPassword };

// The defaults are the markers. None is contained in another, so exchanging one leaves the others
// alone, and they must not occur in the fixed text of a script, or that text would be exchanged
// too.
struct Values {
  std::string name = "QZXNAME";
  std::string path = "C:\\QzxPath.bak";
  std::string dataLogicalName = "QzxData";
  std::string logLogicalName = "QzxLog";
  std::string programFiles = "C:\\QzxFolder";
  std::string password = "QzxSecret";

  // Returns a reference, so the same call reads the marker of a role and puts a generated value in
  // its place.
  std::string& operator[](Role role) {
    switch (role) {
      case Role::kName:
        return name;
      case Role::kPath:
        return path;
      case Role::kDataLogicalName:
        return dataLogicalName;
      case Role::kLogLogicalName:
        return logLogicalName;
      case Role::kProgramFiles:
        return programFiles;
      case Role::kPassword:
        // Leaves the switch for the return behind it, so the function ends in a return on every
        // path without needing a default label.
        break;
    }
    return password;
  }
};

// Takes the wording from the same value types that the program's gate uses, built here from an
// empty text, so the expected start of a warning follows any change of a role's name.
std::string RoleName(Role role) {
  switch (role) {
    case Role::kName:
      return scripts::DatabaseNameValue("").role;
    case Role::kPath:
      return scripts::BackupPathValue("").role;
    case Role::kDataLogicalName:
      return scripts::DataLogicalNameValue("").role;
    case Role::kLogLogicalName:
      return scripts::LogLogicalNameValue("").role;
    case Role::kProgramFiles:
      return scripts::ProgramFilesValue("").role;
    case Role::kPassword:
      break;
  }
  return scripts::AppLoginPasswordValue("").role;
}

// The role a refusal of the value names. The fixture's server tells master's path as the
// program-files value followed by "\\Microsoft SQL Server\\...", trimmed. With blanks in front, or
// a separator at the end (two in a row then), that no longer reads as the folder below the
// program-files folder: the script carries the server's own folder, which is what is refused.
std::string RefusedRole(Role role, const std::string& value) {
  // The test for an empty value has to come first, since back() must not be called on an empty
  // string. For example "C:\\x\\" counts as the server's own folder, because joining it to the
  // rest of the path gives two separators in a row.
  const bool serversOwnFolder = !value.empty() && (common::IsBlank(value.substr(0, 1)) ||
                                                   value.back() == '\\' || value.back() == '/');
  if (role == Role::kProgramFiles && serversOwnFolder) return scripts::DataFolderValue("").role;
  return RoleName(role);
}

// A missing reading stands for a refusal. The messages are kept in both cases, as the refusal is
// judged by the last of them.
struct Outcome {
  std::optional<std::vector<test::ReadLine>> reading;  // when a script was written
  std::vector<fakes::FakeDialogs::Message> messages;
};

// Uses a new window for each run, so no file, message or launch is left from the value before. The
// values for the connection, the system and the settings are in place before Start; the name, the
// answer and the file are given just before the click.
Outcome RunOperation(Operation operation, const Values& values) {
  fakes::WindowFixture window;
  window.connection.results[scripts::FileListQuery(1)] =
      fakes::FakeConnection::FileList({values.dataLogicalName, values.logLogicalName});
  window.system.programFilesDir = values.programFiles;
  window.settings.appLoginPassword = values.password;
  window.Start();
  window.view.Type(Control::cbbDatabase, values.name);
  // One Yes is prepared for the operation's question, so a run does not stop there and a missing
  // script means that the value was refused.
  window.dialogs.answers = {Answer::kYes};
  window.dialogs.fileChoice = values.path;
  switch (operation) {
    case Operation::kBackup:
      window.form->btnGerarClick();
      break;
    case Operation::kRestore:
      window.form->btnImportaClick();
      break;
    case Operation::kEmpty:
      window.form->btnBaseVaziaClick();
      break;
  }
  Outcome outcome{std::nullopt, window.dialogs.messages};
  // Asked first because both at() calls below throw when nothing was written or launched.
  if (!window.system.writtenScripts.empty()) {
    std::map<std::string, std::string> variables;
    // The password reaches the script through the environment of its launch, not through its text.
    // ReadBatch needs these variables to put the value where the line refers to it, so that it can
    // be compared like the other roles.
    for (const auto& [name, value] : window.system.launches.at(0).environment) {
      variables[name] = value;
    }
    outcome.reading =
        test::ReadBatch(window.system.files.at(window.system.writtenScripts[0]), variables);
  }
  return outcome;
}

// Works on words that are already split, which is the point of the comparison: with the value "a
// b" the expected word simply holds a blank, whereas a script that let the value split would show
// two words. The lines come in by value, so the baseline stays as it was for the next value.
std::vector<test::ReadLine> WithValueForMarker(std::vector<test::ReadLine> lines,
                                               const std::string& marker,
                                               const std::string& value) {
  for (auto& line : lines) {
    // Exchanges the marker inside longer words too, as a database name also turns up in file names
    // and messages.
    for (auto& word : line) word = common::ReplaceAll(word, marker, value);
  }
  return lines;
}

// Pieces for the values that stand inside quotes. They mix characters with a meaning for the batch
// language or for SQL, line breaks, letters beyond ASCII and a few whole fragments that try to end
// the quotes and start a command.
const std::vector<std::string> kQuotedPieces = {"a",
                                                "Z",
                                                "q9",
                                                "Ação",
                                                "ç",
                                                "Ñ",
                                                "ü",
                                                "ÿ",
                                                "€",
                                                "中",
                                                "😀",
                                                " ",
                                                "'",
                                                "''",
                                                "%",
                                                "%PATH%",
                                                "%1",
                                                "%%",
                                                "&",
                                                "|",
                                                "<",
                                                ">",
                                                "^",
                                                "!",
                                                "!PATH!",
                                                "(",
                                                ")",
                                                "\\",
                                                "\\\\",
                                                "/",
                                                ",",
                                                "=",
                                                ";",
                                                "-",
                                                "[",
                                                "]",
                                                ".",
                                                ":",
                                                "@",
                                                "#",
                                                "$",
                                                "\n",
                                                "\r",
                                                "\t",
                                                "\"",
                                                "\x7F",
                                                "-- ",
                                                "DROP DATABASE VENDAS",
                                                "x\" & del /q C:\\dados\\*.* & \"",
                                                "OSQL -E -Q "};
// Names and passwords are held to tighter rules, so these pieces are single characters, many of
// them plain letters and digits. With too many special ones hardly a value would be allowed and
// the count at the end of the test would fail.
const std::vector<std::string> kBarePieces = {"A",  "b",  "Ç", "ã", "Í",  "ß", "_", "@", "#",
                                              "$",  "1",  "9", "-", " ",  "'", ";", "%", "€",
                                              "\"", "\n", "&", "^", "\\", "ł", "]"};

// Gives 151 values for a quoted role and 155 for a name or password. The seed alone decides them,
// so a failure comes back on the next run with the same standard library.
std::vector<std::string> GeneratedValues(Role role, unsigned seed) {
  const bool bare = role == Role::kName || role == Role::kPassword;
  const auto& pieces = bare ? kBarePieces : kQuotedPieces;
  std::mt19937 random(seed);
  std::uniform_int_distribution<std::size_t> piece(0, pieces.size() - 1);
  std::uniform_int_distribution<int> count(1, 6);
  const std::string firsts[] = {"A", "b", "Ç", "_"};
  std::vector<std::string> values;
  for (int i = 0; i < 150; ++i) {
    // Starts names and passwords with "A", "b", "Ç" and "_" in turn, so i = 4 begins with "A"
    // again. The random pieces then decide whether the value passes, not an unlucky first
    // character.
    std::string value = bare ? firsts[i % 4] : std::string();
    // The number of pieces is drawn once, when the loop starts, and lies between one and six.
    for (int n = count(random); n > 0; --n) value += pieces[piece(random)];
    values.push_back(value);
  }
  // One value of at least 3000 bytes, to see that an overlong text is either refused or carried
  // whole, not cut.
  std::string longText;
  while (longText.size() < 3000) longText += pieces[piece(random)];
  values.push_back(longText);
  if (bare) {
    // Letters only, so nothing but the length can decide these: 123 gives an "A" and 122 times
    // "b". Two pairs of neighbouring lengths show a change from one character to the next.
    for (const std::size_t length : {123, 124, 128, 129}) {
      values.push_back("A" + std::string(length - 1, 'b'));
    }
  }
  // The backup adds ".bak" to a path without it; ending every path so keeps it as it is.
  if (role == Role::kPath) {
    for (auto& value : values) value += ".bak";
  }
  return values;
}

// One role is varied per combination while the others keep their markers, so a difference between
// the readings can come only from that role.
struct Combination {
  Operation operation;
  Role role;
};

TEST(ScriptValueProperty, AnAllowedValueStaysInsideItsOwnSpan) {
  const Combination combinations[] = {
      {Operation::kBackup, Role::kName},
      {Operation::kBackup, Role::kPath},
      {Operation::kRestore, Role::kName},
      {Operation::kRestore, Role::kPath},
      {Operation::kRestore, Role::kDataLogicalName},
      {Operation::kRestore, Role::kLogLogicalName},
      {Operation::kRestore, Role::kProgramFiles},
      {Operation::kRestore, Role::kPassword},
      {Operation::kEmpty, Role::kName},
      {Operation::kEmpty, Role::kPassword},
  };
  // Counts up with each combination, so the first draws with seed 1 and the tenth with seed 10,
  // and the same role meets other values in another operation.
  unsigned seed = 1;
  for (const auto& [operation, role] : combinations) {
    Values marked;
    const Outcome baseline = RunOperation(operation, marked);
    // Without a baseline there is nothing to compare with, so a run with plain markers that writes
    // no script ends the test here.
    ASSERT_TRUE(baseline.reading.has_value());
    const std::string marker = marked[role];
    int allowed = 0;
    int refused = 0;
    for (const std::string& value : GeneratedValues(role, seed++)) {
      Values values;
      values[role] = value;
      const Outcome outcome = RunOperation(operation, values);
      if (!outcome.reading) {
        ++refused;
        // Stops the test before back() is called on an empty list; it also means that no value may
        // be refused in silence.
        ASSERT_FALSE(outcome.messages.empty()) << value;
        EXPECT_EQ(outcome.messages.back().kind, platform::MessageKind::kWarning) << value;
        // rfind with position 0 can match only at the very start, so this asks whether the warning
        // begins with the role, not merely whether it mentions it.
        EXPECT_EQ(outcome.messages.back().text.rfind(RefusedRole(role, value), 0), 0u)
            << outcome.messages.back().text << " [" << testing::PrintToString(value) << "]";
        continue;
      }
      ++allowed;
      // A password has to arrive exactly as it was set, blanks included, because each character
      // counts at login. The other roles are trimmed on their way, so " a " is expected as "a".
      const std::string arriving = role == Role::kPassword ? value : common::Trim(value);
      EXPECT_EQ(*outcome.reading, WithValueForMarker(*baseline.reading, marker, arriving))
          << RoleName(role) << ": [" << value << "]";
    }
    // Keeps the test from passing on nothing: a gate that refuses everything, or one that lets
    // everything through, would satisfy the checks above. At least 16 values must fall on each
    // side.
    EXPECT_GT(allowed, 15) << RoleName(role);
    EXPECT_GT(refused, 15) << RoleName(role);
  }
}

// Without the gate the same reading does see a value break out, so the property can fail.
TEST(ScriptValueProperty, TheReadingSeesAValueLeaveItsSpan) {
  const std::string marker = "QzxData";
  // Fills the template directly, without the window and its checks, and varies only the data
  // file's logical name. Placeholders without a step here stay in the text, but they stay in both
  // readings and so cancel out.
  const auto fill = [](std::string_view text, const std::string& logicalName) {
    return scripts::PlaceholderText(text)
        .Replace("LOGICAL_NAME_MDF", logicalName)
        .Replace("LOGICAL_NAME_LDF", "Log")
        .Replace("NOME_BASE", "LOJA3")
        .Replace("CAMINHO_BASE", "C:\\x.bak")
        .Replace("PARAMETRO_LOGIN", "-E")
        .Str();
  };
  // Each text leaves its place by another way: a line break begins a new line, a double quote ends
  // the client's argument, a single quote ends the SQL text, and a pair of percent signs is read
  // as a variable.
  const std::string unsafe[] = {
      "a\nOSQL -E -Q \"DROP DATABASE VENDAS\"\nREM ",
      "x\" & del /q C:\\*.* & \"",
      "a' + 'b",
      "50%PATH%",
  };
  // Read once with the marker, then used for all four values.
  const auto expected = test::ReadBatch(fill(scripts::acmImportaBackup, marker), {});
  for (const std::string& value : unsafe) {
    EXPECT_NE(test::ReadBatch(fill(scripts::acmImportaBackup, value), {}),
              WithValueForMarker(expected, marker, value))
        << value;
  }
  // Right before a closing '"' a trailing "\" would escape it.
  const std::string line = "OSQL -E -Q \"PRINT 1\" -o \"CAMINHO_BASE\"";
  const auto file = [&](const std::string& path) {
    return test::ReadBatch(scripts::ReplacePlaceholder("CAMINHO_BASE", path, line), {});
  };
  // The two paths differ in the accent and in the final "\\". The second must read as expected,
  // which shows that the difference in the first comes from the separator before the quote.
  EXPECT_NE(file("C:\\saida\\"), WithValueForMarker(file(marker), marker, "C:\\saida\\"));
  EXPECT_EQ(file("C:\\saída"), WithValueForMarker(file(marker), marker, "C:\\saída"));
}

}  // namespace
