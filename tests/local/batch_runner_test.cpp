#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "process_run.h"
#include "temporary_instance.h"

namespace {

// Writes a batch file and runs it with the real batch runner on a fresh instance.
class BatchRunnerTest : public ::testing::Test {
 protected:
  test::ProcessResult RunBatch(const std::string& bytes,
                               std::vector<std::pair<std::string, std::string>> extra = {}) {
    const auto script = folder_.Path() / "teste.bat";
    std::ofstream(script, std::ios::binary) << bytes;
    extra.emplace_back("UTILBD_INSTANCE", (folder_.Path() / "server").string());
    return test::RunProcess(UTILBD_CMD_PATH, {script.string()}, extra, folder_.Path().string());
  }

  std::string Prompt() const {
    return "\n" + std::filesystem::canonical(folder_.Path()).string() + ">";
  }

  test::TemporaryFolder folder_;
};

TEST_F(BatchRunnerTest, EchoesEachLineRunsOsqlAndPauseReturnsWithoutATerminal) {
  const auto result = RunBatch(
      "osql -E -Q \"EXEC SP_ADDUMPDEVICE 'DISK','%NOME%DEV', 'c:\\x.bak'\"\r\n"
      "\r\n"
      "OSQL -E -Q \"EXEC SP_DROPDEVICE '%NOME%DEV'\"\r\n"
      "Pause\r\n",
      {{"NOME", "VENDAS"}});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.out,
            Prompt() + "osql -E -Q \"EXEC SP_ADDUMPDEVICE 'DISK','VENDASDEV', 'c:\\x.bak'\"\n" +
                "'Disk' device added.\n" + Prompt() +
                "OSQL -E -Q \"EXEC SP_DROPDEVICE 'VENDASDEV'\"\n" + "Device dropped.\n" + Prompt() +
                "Pause\n" + "Pressione qualquer tecla para continuar. . .\n");
  EXPECT_EQ(result.err, "");
}

TEST_F(BatchRunnerTest, AnUnknownCommandIsReportedAndTheNextLineRuns) {
  const auto result = RunBatch("copiar a b\r\nPAUSE\r\n");
  EXPECT_EQ(result.err,
            "'copiar' não é reconhecido como um comando interno\n"
            "ou externo, um programa operável ou um arquivo em lotes.\n");
  EXPECT_NE(result.out.find("Pressione qualquer tecla para continuar. . ."), std::string::npos);
}

TEST_F(BatchRunnerTest, ReadsTheFileInTheConsoleCodePage) {
  const std::pair<const char*, std::string> cases[] = {
      {"", "a\x87\xC6o\r\n"}, {"850", "a\x87\xC6o\r\n"}, {"1252", "a\xe7\xe3o\r\n"}};
  for (const auto& [codePage, bytes] : cases) {
    const auto result = RunBatch(bytes, {{"UTILBD_OEM_CODEPAGE", codePage}});
    EXPECT_EQ(result.out, Prompt() + "ação\n") << codePage;
    EXPECT_NE(result.err.find("'ação' não é reconhecido"), std::string::npos) << result.err;
  }
}

TEST_F(BatchRunnerTest, AnUnsupportedCodePageIsReported) {
  const auto result = RunBatch("PAUSE\r\n", {{"UTILBD_OEM_CODEPAGE", "65001"}});
  EXPECT_NE(result.exitCode, 0);
  EXPECT_EQ(result.out, "");
  EXPECT_NE(result.err.find("65001"), std::string::npos) << result.err;
}

TEST_F(BatchRunnerTest, AFailedOsqlLineDoesNotStopTheScript) {
  const auto result =
      RunBatch("OSQL -E -Q \"DROP DATABASE NADA\"\r\nOSQL -E -Q \"CREATE DATABASE NADA\"\r\n");
  EXPECT_NE(result.out.find("Msg 3701"), std::string::npos) << result.out;
  EXPECT_NE(result.out.find("allocating 0.63 MB on disk 'NADA_Data'"), std::string::npos)
      << result.out;
  EXPECT_EQ(result.exitCode, 0);
}

TEST_F(BatchRunnerTest, AMissingFileIsReported) {
  const auto result =
      test::RunProcess(UTILBD_CMD_PATH, {(folder_.Path() / "nada.bat").string()}, {});
  EXPECT_NE(result.exitCode, 0);
  EXPECT_EQ(result.err, "O sistema não pode encontrar o arquivo especificado.\n");
}

}  // namespace
