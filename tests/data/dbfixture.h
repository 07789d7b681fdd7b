// The fixture of the access layer's tests: a private home for the data
// sources, a connection manager, and a stand-in that answers its dialogs
// the way a user would, recording what it was asked.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/db.h"
#include "foundation/errors.h"
#include "tests/support/testsupport.h"

namespace tbytest {

// Answers dialog 109 with choice and each login with the fields of the next
// entry of logins (empty fields when they run out); result 96 cancels.
class StandInPrompt : public KVDBPROMPT {
public:
    long ChooseDataSource(const char* const* items, long count, KVSTRING& chosen) override {
        std::string asked = "109";
        for (long i = 0; i < count; ++i) asked += std::string(i ? "," : ":") + items[i];
        this->asked.push_back(asked);
        if (result) return KV_SETERROR(result);
        return chosen.Str(choice.c_str());
    }
    long AskLogin(ULONG dialogId, KVSTRING* fields, long count) override {
        asked.push_back(std::to_string(dialogId) + ":" + std::to_string(count));
        if (result) return KV_SETERROR(result);
        std::vector<std::string> answer = logins.empty() ? std::vector<std::string>() : logins.front();
        if (!logins.empty()) logins.erase(logins.begin());
        for (long i = 0; i < count; ++i) fields[i].Str(i < static_cast<long>(answer.size()) ? answer[i].c_str() : "");
        return 0;
    }

    std::vector<std::string> asked;                // "109:items" or "dialog:field count"
    std::vector<std::vector<std::string>> logins;  // the fields typed, login after login
    std::string choice = "DB2/2";
    long result = 0;
};

class DbFixture : public ::testing::Test {
protected:
    void SetUp() override {
        mgr_.SetPrompt(&prompt_);
        ASSERT_EQ(&mgr_, KVDBMGR::Current()) << "the fixture's manager is the program's";
    }
    void TearDown() override { ClearError(); }

    // Connects db to kind, answering its login (if asked) with the fields.
    long ConnectKind(KVDB& db, DataSourceKind kind, const std::vector<std::string>& login = {}) {
        static const char* const kStrings[] = {"", "DSN=QEDBM;", "DSN=QEOR;", "DSN=QEDBF;"};
        if (!login.empty()) prompt_.logins.push_back(login);
        return db.Connect(kStrings[kind]);
    }

    DataSourceHome home_;
    KVDBMGR mgr_;
    StandInPrompt prompt_;
};

} // namespace tbytest
