// SPDX-License-Identifier: MIT
// Backups made to pass the program's checks, restored through the command line into a database
// that exists: whatever happens, that database stays as it was. And a restore script written for
// a sound backup, run again once the file was swapped for a crafted one: the server's
// verification stops it before it drops anything.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QTemporaryDir>
#include <QtGlobal>
#include <filesystem>
#include <functional>

#include "catalogue/database_list.h"
#include "e2e_support.h"
#include "platform/local/local_connection.h"
#include "platform/local/storage/backup_file.h"
#include "platform/local/storage/backup_media_format.h"
#include "platform/local/storage/catalogue.h"
#include "platform/local/storage/database_payload.h"
#include "platform/local/storage/file_handle.h"
#include "platform/local/storage/instance.h"
#include "platform/os/utf8_path.h"
#include "program_run.h"

namespace {

namespace fs = std::filesystem;
using e2e::ReadFile;
using e2e::WriteAll;
using platform::Answer;
using platform::Control;
using platform::local::BackupFileEntry;
using platform::local::BackupSet;
using platform::os::Utf8Path;
using platform::os::Utf8String;

constexpr const char* kTarget = "ALVO";
constexpr const char* kNotVerified = "Falha ao verificar o backup: a base ALVO foi mantida";

// What a restore would have cost: the target's files, byte for byte.
struct TargetState {
  std::string data;
  std::string log;
  bool operator==(const TargetState&) const = default;
};

struct CraftedCase {
  const char* name;
  std::function<fs::path()> craft;
  // A piece of the message that stops the program before it writes the script; empty when the
  // server's verification in the script is what stops it.
  std::string refusal;
  // A warning of the program's own checks, or the server's error reading the file list.
  platform::MessageKind kind;
  // A plain RESTORE VERIFYONLY (SQL Server 2000) catches it too, without the MOVE list.
  bool caughtWithoutMoves;
};

// The instance plays the server version of the parameter from its creation.
class CraftedBackupsEndToEnd : public ::testing::TestWithParam<const char*> {
 protected:
  CraftedBackupsEndToEnd()
      : instance(fs::path(folder.path().toStdString()) / "instance"),
        program(fs::path(folder.path().toStdString()) / "app"),
        backups(fs::path(folder.path().toStdString()) / "copias") {
    fs::create_directories(program);
    fs::create_directories(backups);
    qputenv("UTILBD_SERVER_VERSION", QByteArray(GetParam()));
  }
  ~CraftedBackupsEndToEnd() override { qunsetenv("UTILBD_SERVER_VERSION"); }

  void RunOperation(const std::string& name, void (shell::TfrmUtilBD::*click)(),
                    const fs::path& file = {}) {
    e2e::ProgramRun run(program, instance);
    run.Start();
    run.view.Type(Control::cbbDatabase, name);
    run.dialogs.answers = {Answer::kYes};
    run.dialogs.fileChoice = Utf8String(file);
    ((*run.form).*click)();
    ASSERT_EQ(run.system.launched.size(), 1u) << run.system.output;
  }

  // A database backed up into its own file, its logical names as whoever made it chose them.
  fs::path BackupOf(const std::string& name, const std::string& payload,
                    const std::string& dataName = "", const std::string& logName = "") {
    RunOperation(name, &shell::TfrmUtilBD::btnBaseVaziaClick);
    if (!dataName.empty()) e2e::GiveLogicalNames(instance, name, dataName, logName);
    platform::local::WriteDatabasePayload(instance, name, payload);
    const fs::path file = backups / (name + ".bak");
    RunOperation(name, &shell::TfrmUtilBD::btnGerarClick, file);
    return file;
  }

  fs::path FlippedBit() {
    const fs::path file = BackupOf("DANIFICADA", "pedidos danificados");
    std::string bytes = ReadFile(file);
    const std::size_t at = bytes.find("pedidos danificados");
    EXPECT_NE(at, std::string::npos);
    bytes[at + 3] = static_cast<char>(bytes[at + 3] ^ 0x01);
    WriteAll(file, bytes);
    return file;
  }

  BackupFileEntry Entry(const std::string& logicalName, const std::string& file,
                        const std::string& type, std::int64_t size) const {
    return {logicalName, Utf8String(platform::local::DataFolder(instance) / file),
            type,        type == "D" ? std::optional<std::string>("PRIMARY") : std::nullopt,
            size,        35184372080640};
  }

  fs::path ThirdFile() {
    const fs::path file = backups / "tres.bak";
    BackupSet set;
    set.database = "TRES";
    set.files = {Entry("Tres_Data", "tres.mdf", "D", 5), Entry("Tres_Log", "tres.ldf", "L", 5),
                 Entry("Tres_Mais", "tres.ndf", "D", 5)};
    std::vector<fs::path> sources;
    for (int i = 0; i < 3; ++i) {
      sources.push_back(backups / ("fonte" + std::to_string(i)));
      WriteAll(sources.back(), "aaaaa");
    }
    platform::local::AppendBackupSet(file, Utf8String(file), set, sources);
    for (const fs::path& source : sources) fs::remove(source);
    return file;
  }

  // A header naming two files whose sizes, rounded up to whole chunks, add up past 2^64 to a few
  // kilobytes of media.
  fs::path WrappingSizes() {
    namespace media = platform::local::media;
    const fs::path file = backups / "tamanhos.bak";
    const std::int64_t first = 9223372036854775807;
    const std::int64_t second = 9223231300440166393;
    const std::uint64_t wrapped = media::StoredLength(first) + media::StoredLength(second);
    EXPECT_EQ(wrapped, 12288u) << "the sum really wraps";
    BackupSet set;
    set.database = "TAMANHOS";
    set.files = {Entry("Tam_Data", "tam.mdf", "D", first),
                 Entry("Tam_Log", "tam.ldf", "L", second)};
    const std::string header = media::EncodeSetHeader(set, media::kFirstSetOffset);
    const std::uint64_t end = media::kFirstSetOffset + header.size() + wrapped;
    platform::local::FileHandle out(file, platform::local::FileHandle::Open::kCreateNew);
    out.Truncate(end);
    out.WriteAt(media::kFirstSetOffset, header.data(), header.size());
    media::WriteSuperblock(out, {1, 1, end});
    return file;
  }

  std::vector<CraftedCase> Cases() {
    const platform::MessageKind kWarning = platform::MessageKind::kWarning;
    return {
        {"logical names equal but for case",
         [&] { return BackupOf("CASO", "pedidos", "Pedidos", "PEDIDOS"); }, "o mesmo nome lógico",
         kWarning, false},
        {"a third file", [&] { return ThirdFile(); }, "lista 3 arquivos", kWarning, false},
        {"one flipped bit in the data", [&] { return FlippedBit(); }, "", kWarning, true},
        // The stand-in's file list already refuses these sizes (a real server may list them, and
        // the program's own check then refuses them).
        {"sizes wrapping past 2^64", [&] { return WrappingSizes(); }, "is incorrectly formed",
         platform::MessageKind::kError, true},
        {"a logical name with a blank at its end",
         [&] { return BackupOf("BRANCO", "pedidos", "Branco_Data ", "Branco_Log"); },
         "não pode começar nem terminar com espaços", kWarning, false},
    };
  }

  TargetState Target() const {
    const auto record = platform::local::Catalogue(instance).FindDatabase(kTarget);
    if (!record) return {};
    return {ReadFile(Utf8Path(record->dataPath)), ReadFile(Utf8Path(record->logPath))};
  }

  // The target as the program's own database list shows it.
  bool TargetIsListed() const {
    platform::local::LocalConnection connection(instance);
    connection.Open("Data Source=.");
    const platform::RowSet rows = connection.Fetch(std::string(catalogue::kDatabaseListQuery), {});
    for (const auto& row : rows.rows) {
      if (row[0] && *row[0] == kTarget) return true;
    }
    return false;
  }

  // Started with the file as its argument, the program asks nothing before it replaces ALVO.
  e2e::ProgramRun& ImportFromCommandLine(const fs::path& file) {
    run_ = std::make_unique<e2e::ProgramRun>(program, instance);
    run_->dialogs.inputValue = kTarget;
    run_->Start({Utf8String(file)});
    return *run_;
  }

  QTemporaryDir folder;
  fs::path instance;
  fs::path program;
  fs::path backups;
  std::unique_ptr<e2e::ProgramRun> run_;
};

TEST_P(CraftedBackupsEndToEnd, NoCraftedBackupCostsTheDatabaseItWouldReplace) {
  const fs::path sound = BackupOf("ORIGEM", "pedidos de origem");
  BackupOf(kTarget, "pedidos do alvo");
  const TargetState before = Target();
  ASSERT_FALSE(before.data.empty());
  for (const CraftedCase& c : Cases()) {
    const fs::path file = c.craft();
    e2e::ProgramRun& run = ImportFromCommandLine(file);
    EXPECT_TRUE(run.application.TerminationRequested()) << c.name;
    if (c.refusal.empty()) {
      ASSERT_EQ(run.system.launched.size(), 1u) << c.name;
      EXPECT_NE(run.system.output.find(kNotVerified), std::string::npos) << run.system.output;
      EXPECT_EQ(run.system.output.find("DROP DATABASE"), std::string::npos) << run.system.output;
    } else {
      EXPECT_TRUE(run.system.launched.empty()) << c.name;
      ASSERT_EQ(run.dialogs.messages.size(), 1u) << c.name;
      EXPECT_EQ(run.dialogs.messages[0].kind, c.kind) << c.name;
      EXPECT_NE(run.dialogs.messages[0].text.find(c.refusal), std::string::npos)
          << run.dialogs.messages[0].text;
    }
    EXPECT_TRUE(TargetIsListed()) << c.name;
    EXPECT_EQ(Target(), before) << c.name;
  }

  // The sound control restores, replacing the target.
  e2e::ProgramRun& restored = ImportFromCommandLine(sound);
  ASSERT_EQ(restored.system.launched.size(), 1u);
  EXPECT_EQ(restored.system.output.find(kNotVerified), std::string::npos) << restored.system.output;
  EXPECT_TRUE(TargetIsListed());
  EXPECT_EQ(platform::local::ReadDatabasePayload(instance, kTarget), "pedidos de origem");
}

// A restore script is kept beside the program; run again after its backup file was replaced.
TEST_P(CraftedBackupsEndToEnd, AWrittenScriptStopsWhenItsBackupNoLongerVerifies) {
  const bool verifiesMoves = std::string(GetParam()) != "8.00.2039";
  const fs::path sound = BackupOf("ORIGEM", "pedidos de origem");
  BackupOf(kTarget, "pedidos do alvo");
  const std::string soundBytes = ReadFile(sound);
  const fs::path script = Utf8Path(ImportFromCommandLine(sound).system.launched.at(0));
  ASSERT_EQ(platform::local::ReadDatabasePayload(instance, kTarget), "pedidos de origem");
  const TargetState before = Target();
  for (const CraftedCase& c : Cases()) {
    // On 2000 the server verifies the media alone; the program's checks guard the rest.
    if (!verifiesMoves && !c.caughtWithoutMoves) continue;
    WriteAll(sound, ReadFile(c.craft()));
    e2e::ProgramRun run(program, instance);
    run.system.LaunchScript(Utf8String(script), {{"UTILBD_LOGIN_PASSWORD", "Segredo1"}}, "");
    EXPECT_NE(run.system.output.find(kNotVerified), std::string::npos) << c.name << "\n"
                                                                       << run.system.output;
    EXPECT_TRUE(TargetIsListed()) << c.name;
    EXPECT_EQ(Target(), before) << c.name;
    WriteAll(sound, soundBytes);
  }
}

// Run on its own, as when double-clicked, the script stops at its first line.
TEST_P(CraftedBackupsEndToEnd, AScriptRunOnItsOwnChangesNothing) {
  const fs::path sound = BackupOf("ORIGEM", "pedidos de origem");
  BackupOf(kTarget, "pedidos do alvo");
  const fs::path script = Utf8Path(ImportFromCommandLine(sound).system.launched.at(0));
  platform::local::WriteDatabasePayload(instance, kTarget, "pedidos de depois");
  const TargetState before = Target();
  e2e::ProgramRun run(program, instance);
  run.system.LaunchScript(Utf8String(script), {}, "");
  EXPECT_NE(run.system.output.find("Este script deve ser executado pelo programa utilbd"),
            std::string::npos)
      << run.system.output;
  EXPECT_EQ(run.system.output.find("RESTORE"), std::string::npos) << run.system.output;
  EXPECT_EQ(Target(), before);
  EXPECT_EQ(platform::local::ReadDatabasePayload(instance, kTarget), "pedidos de depois");
}

INSTANTIATE_TEST_SUITE_P(Servers, CraftedBackupsEndToEnd,
                         ::testing::Values("8.00.2039", "9.00.1399.06"),
                         [](const ::testing::TestParamInfo<const char*>& param) {
                           return std::string(param.param) == "8.00.2039" ? "Sql2000" : "Sql2005";
                         });

}  // namespace
