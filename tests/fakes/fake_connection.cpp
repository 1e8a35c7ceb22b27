// SPDX-License-Identifier: MIT
#include "fake_connection.h"

namespace fakes {

void FakeConnection::Open(const std::string& text) {
  connectionString = text;
  if (!openError.empty()) throw platform::DatabaseError(openError);
  connected = true;
}

platform::RowSet FakeConnection::Fetch(const std::string& statement,
                                       const platform::Parameters& parameters) {
  fetches.push_back({statement, parameters});
  if (auto error = errors.find(statement); error != errors.end()) {
    throw platform::DatabaseError(error->second);
  }
  auto result = results.find(statement);
  return result == results.end() ? platform::RowSet{} : result->second;
}

void FakeConnection::Execute(const std::string& statement, const platform::Parameters& parameters) {
  executes.push_back({statement, parameters});
  if (auto error = errors.find(statement); error != errors.end()) {
    throw platform::DatabaseError(error->second);
  }
}

void FakeConnection::ExecuteWithMessages(const std::string& statement,
                                         const platform::MessageSink& onMessage) {
  executes.push_back({statement, {}});
  if (onStatement) onStatement(statement);
  if (auto found = messages.find(statement); found != messages.end()) {
    for (const std::string& message : found->second) onMessage(message);
  }
  if (auto error = errors.find(statement); error != errors.end()) {
    throw platform::DatabaseError(error->second);
  }
}

platform::RowSet FakeConnection::Column(const std::string& name,
                                        const std::vector<std::string>& values) {
  platform::RowSet rows;
  rows.columns = {name};
  for (const auto& value : values) rows.rows.push_back({value});
  return rows;
}

}  // namespace fakes
