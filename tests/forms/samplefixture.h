// The fixture of the forms' tests that read real data: the sample
// application made in a private directory, its data sources in a private
// home, and a started connection manager.
#pragma once

#include <gtest/gtest.h>

#include "data/db.h"
#include "foundation/errors.h"
#include "shell/database.h"
#include "shell/sample.h"
#include "tests/support/testsupport.h"

namespace formtest {

class SampleAppTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(0, mgr_.Init()) << GetErrorText();
        KVSTRING path;
        ASSERT_EQ(0, CreateSampleApplication(dir_.file("sample").c_str(), path)) << GetErrorText();
        ASSERT_EQ(0, KVDATABASE::Open(&db_, path.Str())) << GetErrorText();
    }
    void TearDown() override {
        db_->file.Close();
        delete db_;
        ClearError();
    }
    tbytest::DataSourceHome home_;
    tbytest::TempDir dir_;
    KVDBMGR mgr_;
    KVDATABASE* db_ = nullptr;
};

} // namespace formtest
