// The fixture of the designer tests: the window system with the main
// client, a resolution of 100 (one unit a pixel, so that the stored
// geometry reads as the pixels clicked), an application file, the
// designer as the forms' design window, and the designers the case opened
// closed at the end without questions.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/errors.h"
#include "forms/formdesigner.h"
#include "platform/pm/dialog.h"
#include "shell/database.h"
#include "tests/foundation/inputtest.h"
#include "tests/support/boxrecorder.h"
#include "tests/support/testsupport.h"

namespace formtest {

class DesignerTest : public kvtest::InputTest {
protected:
    void SetUp() override {
        kvtest::InputTest::SetUp();
        app.resolution[0] = app.resolution[1] = 100;
        path = dir.file("APP.TBY");
        ASSERT_EQ(0, KVDATABASE::Create(path.c_str(), "Sales", "")) << GetErrorText();
        ASSERT_EQ(0, KVDATABASE::Open(&db, path.c_str())) << GetErrorText();
        SetFormViews(DesignerFormViews(nullptr));
    }
    void TearDown() override {
        for (KVFORM* f : forms)
            if (KVFORMDESIGNER* d = DesignerOf(f)) {
                f->SetChanged(0);
                d->Close();
            }
        SetFormViews(nullptr);
        pm::SetDialogResponder(nullptr);
        db->file.Close();
        delete db;
        kvtest::InputTest::TearDown();
    }
    // Opens a form in its designer and keeps it for TearDown.
    KVFORMDESIGNER* Designed(KVFORM* form) {
        EXPECT_EQ(0, form->Design()) << GetErrorText();
        forms.push_back(form);
        Pump();
        return DesignerOf(form);
    }

    tbytest::TempDir dir;
    std::string path;
    KVDATABASE* db = nullptr;
    std::vector<KVFORM*> forms;   // opened in their designers
    tbytest::BoxRecorder boxes;
};

} // namespace formtest
