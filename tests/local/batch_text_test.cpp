// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "common/text.h"
#include "platform/local/cmd/batch_expansion.h"
#include "platform/local/cmd/crt_arguments.h"

namespace {

using platform::local::ExpandBatchLine;
using platform::local::SplitCrtArguments;

// Looks a name up without regard to ASCII case, so %programfiles% and %ProgramFiles% give the same
// text. An unknown name is nullopt, which the expansion turns into nothing. The value of SENHA
// holds "%1" to show that expanded text is not expanded again: "-P%SENHA%" must not become
// "-Psume".
std::optional<std::string> Variables(const std::string& name) {
  if (common::EqualsIgnoringAsciiCase(name, "ProgramFiles")) return "C:\\Arquivos de programas";
  if (common::EqualsIgnoringAsciiCase(name, "SENHA")) return "s%1e";
  return std::nullopt;
}

TEST(BatchExpansionTest, ExpandsAsTheInterpreterDoes) {
  const std::vector<std::string> arguments = {"script.bat", "um", "dois"};
  // A doubled percent sign gives one and opens no variable, so "%%ProgramFiles%%" keeps its name
  // as text. An argument past the last one is empty, hence the space left after "dois", and %*
  // leaves out the script's own name.
  const std::pair<const char*, const char*> cases[] = {
      {"sem nada", "sem nada"},
      {"'%ProgramFiles%\\Microsoft'", "'C:\\Arquivos de programas\\Microsoft'"},
      {"%programfiles%", "C:\\Arquivos de programas"},
      {"100%% certo", "100% certo"},
      {"%%ProgramFiles%%", "%ProgramFiles%"},
      {"[%NAO_EXISTE%]", "[]"},
      {"-P%SENHA%", "-Ps%1e"},
      {"%0 %1 %2 %3", "script.bat um dois "},
      {"todos: %*", "todos: um dois"},
      {"sozinho % aqui", "sozinho  aqui"},
      {"fim%", "fim"},
  };
  for (const auto& [line, expected] : cases) {
    EXPECT_EQ(ExpandBatchLine(line, Variables, arguments), expected) << line;
  }
}

TEST(CrtArgumentsTest, SplitsByTheCRuntimeRules) {
  using Arguments = std::vector<std::string>;
  // Backslashes count only before a quote: two and a quote give one backslash and a delimiter,
  // three and a quote give one backslash and a literal quote. In the SP_ADDUSER row the inner
  // quotes merely close and reopen the quoted part, so they vanish and the text stays one
  // argument.
  const std::pair<const char*, Arguments> cases[] = {
      {"  -E   -Q  x ", {"-E", "-Q", "x"}},
      {"-Q \"DROP DATABASE VENDAS\"", {"-Q", "DROP DATABASE VENDAS"}},
      {"-d VENDAS -Q \"SP_ADDUSER \"VELMORA\"\"", {"-d", "VENDAS", "-Q", "SP_ADDUSER VELMORA"}},
      {"-Q \"SP_ADDLOGIN \"VELMORA\", \"pw\", \"VENDAS\", \"BRAZILIAN\"\"",
       {"-Q", "SP_ADDLOGIN VELMORA, pw, VENDAS, BRAZILIAN"}},
      {"\"a b\"c d", {"a bc", "d"}},
      {"\"say \"\"hi\"\"\"", {"say \"hi\""}},
      {"a\\\\b c\\", {"a\\\\b", "c\\"}},
      {"\"a\\\\\" b", {"a\\", "b"}},
      {"a\\\"b", {"a\"b"}},
      {"a\\\\\\\"b", {"a\\\"b"}},
      {"\"\"", {""}},
      {"'C:\\Program Files\\x.mdf'", {"'C:\\Program", "Files\\x.mdf'"}},
      {"\t", {}},
  };
  for (const auto& [tail, expected] : cases) {
    EXPECT_EQ(SplitCrtArguments(tail), expected) << tail;
  }
}

}  // namespace
