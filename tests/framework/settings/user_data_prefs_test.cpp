// The user-data store: loading and its reports, typed slots, saving skipped by digest, failed and early
// saves.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "engine/core/application.h"
#include "engine/core/local_file.h"
#include "engine/core/statics.h"
#include "engine/core/upcall.h"
#include "framework/settings/i_user_data_reports.h"
#include "framework/settings/user_data_prefs.h"
#include "tests/support/player_fixture.h"

using namespace GameFramework;
namespace fs = std::filesystem;

// The fixture stands in for the bridge: it installs itself as the receiver of IUserDataReports, so
// what UserDataPrefs reports lands in errors and saves. Tests call OnInit to load the file, change
// values in memory, call OnSave, then compare the file text and the two lists.
class UserDataPrefsTest : public TestSupport::PlayerTest, public IUserDataReports {
protected:
    // The reports as the SDK bridge would send them.
    void ClientError(int id, const std::string& msg) override {
        // Id and message are joined so one string comparison covers both: 1001 with 文件不存在 becomes
        // "1001 文件不存在".
        errors.push_back(std::to_string(id) + " " + msg);
    }
    void UserDataSaved(const std::string& info) override { saves.push_back(info); }
    void LoginUserIdChanged(const std::string&, const std::string&) override {}

    fs::path File() const { return persistent / "LocalFile/UserData/UserData.txt"; }
    void WriteFile(std::string_view text) { TestSupport::WriteTestFile(File(), text); }
    std::string ReadBack() const { return Engine::ReadFile(File()).value_or("<none>"); }

    // Declared ahead of the binding: members are built in this order and destroyed in reverse, so
    // both lists exist for as long as reports can deliver into them.
    std::vector<std::string> errors, saves;
    Engine::UpcallBinding<IUserDataReports> reports = Engine::Upcall<IUserDataReports>::Install(*this);
};

TEST_F(UserDataPrefsTest, LoadsRecordsLaterOnesWinAndEmptyKeysAreDropped) {
    WriteFile(R"({"UserDataList":[
        {"Key":"DeviceAuthorization","StrVar":"","IntVar":3,"FloatVar":0},
        {"Key":"name","StrVar":"first","IntVar":0,"FloatVar":0},
        {"Key":"","StrVar":"lost","IntVar":9,"FloatVar":9},
        {"Key":"name","StrVar":"玩家","IntVar":7,"FloatVar":1.5}]})");
    // The file is already on disk here, yet the getters answer defaults: reading a value does not
    // trigger a load, only OnInit does.
    EXPECT_EQ(UserDataPrefs::GetInt("DeviceAuthorization", 0), 0) << "defaults before loading";
    EXPECT_FALSE(UserDataPrefs::HasKey("name"));
    UserDataPrefs::OnInit();
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(UserDataPrefs::GetInt("DeviceAuthorization", 0), 3);
    EXPECT_EQ(UserDataPrefs::GetString("name"), "玩家");
    EXPECT_EQ(UserDataPrefs::GetInt("name"), 7);
    EXPECT_FLOAT_EQ(UserDataPrefs::GetFloat("name"), 1.5f);
    EXPECT_FALSE(UserDataPrefs::HasKey(""));
    EXPECT_EQ(UserDataPrefs::GetString("absent", "dflt"), "dflt");

    UserDataPrefs::OnInit();
    EXPECT_TRUE(log->Contains("UserDataPrefs已经初始化"));
}

TEST_F(UserDataPrefsTest, MissingOrUnparsableFileIsReportedAndLeavesTheStoreEmpty) {
    struct Case {
        std::optional<std::string> file;
        std::string report;
    };
    // The case without a file has to stay first. Later cases write the file and nothing removes it
    // between rounds, so a missing-file case placed after them would find the previous text. The
    // last two cases are valid JSON of the wrong shape and share the report of a syntax error.
    for (const auto& c :
         {Case{std::nullopt, "1001 文件不存在"}, Case{std::string("{not json"), "1001 数据解析失败"},
          Case{std::string("null"), "1001 数据解析失败"},
          Case{std::string(R"({"UserDataList":7})"), "1001 数据解析失败"}}) {
        errors.clear();
        // The reset puts the store back to not loaded; without it the second round's OnInit would
        // only log that it is already initialised. The data path is set again after the reset,
        // before OnInit looks for the file.
        Engine::Statics::ResetAll();
        Engine::Application::SetPersistentDataPath(persistent.string());
        if (c.file) WriteFile(*c.file);
        UserDataPrefs::OnInit();
        EXPECT_EQ(errors, std::vector<std::string>{c.report});
        // A failed load still counts as loaded. The tests below rely on this: they start without a
        // file and can save after OnInit.
        EXPECT_TRUE(UserDataPrefs::IsLoaded());
        EXPECT_EQ(UserDataPrefs::GetInt("x", 5), 5);
    }
}

TEST_F(UserDataPrefsTest, EachTypeHasItsOwnSlot) {
    UserDataPrefs::OnInit();
    UserDataPrefs::SetString("k", "text");
    // SetString created the whole record, so its int slot holds 0 and the default 9 applies only
    // to an absent key.
    EXPECT_EQ(UserDataPrefs::GetInt("k", 9), 0) << "the record exists: its int slot, not the default";
    UserDataPrefs::SetInt("k", 4);
    UserDataPrefs::SetFloat("k", 0.25f);
    EXPECT_EQ(UserDataPrefs::GetString("k"), "text");
    EXPECT_EQ(UserDataPrefs::GetInt("k"), 4);
    EXPECT_FLOAT_EQ(UserDataPrefs::GetFloat("k"), 0.25f);
    UserDataPrefs::SetInt("", 1);
    EXPECT_FALSE(UserDataPrefs::HasKey(""));
    UserDataPrefs::DeleteKey("k");
    EXPECT_FALSE(UserDataPrefs::HasKey("k"));
    UserDataPrefs::SetInt("a", 1);
    UserDataPrefs::SetInt("b", 2);
    UserDataPrefs::DeleteAll();
    EXPECT_FALSE(UserDataPrefs::HasKey("a"));
    EXPECT_FALSE(fs::exists(File())) << "neither delete writes the file";
}

TEST_F(UserDataPrefsTest, SaveWritesTheFileFormatAndReportsTheUser) {
    UserDataPrefs::OnInit();
    UserDataPrefs::SetInt("Day", 3);
    UserDataPrefs::SetFloat("SoundGameVolume", 0.1f);
    ASSERT_TRUE(UserDataPrefs::OnSave());
    // The slots that were not set are written too, as an empty string, 0 and 0.0. The volume must
    // appear as 0.1; the float widened to double would print as 0.10000000149011612.
    EXPECT_EQ(ReadBack(), R"({"UserDataList":[{"Key":"Day","StrVar":"","IntVar":3,"FloatVar":0.0},)"
                          R"({"Key":"SoundGameVolume","StrVar":"","IntVar":0,"FloatVar":0.1}]})");
    // Setting the int slot creates the record with an empty string slot. The three saves thus
    // report no record, a record with empty text, and the id u42. Each save follows a change, so
    // none is skipped as unchanged.
    UserDataPrefs::SetInt("GF_LoginUserID", 1);
    ASSERT_TRUE(UserDataPrefs::OnSave());
    UserDataPrefs::SetString("GF_LoginUserID", "u42");
    ASSERT_TRUE(UserDataPrefs::OnSave());
    EXPECT_EQ(saves, (std::vector<std::string>{"空", "userId空", "u42"}));
}

TEST_F(UserDataPrefsTest, UnchangedStoreIsNotWrittenAgain) {
    UserDataPrefs::OnInit();
    UserDataPrefs::SetInt("a", 1);
    ASSERT_TRUE(UserDataPrefs::OnSave());
    // With the file gone, a second write would show as the file coming back.
    fs::remove(File());
    // A skipped save answers true, the same as a written one.
    EXPECT_TRUE(UserDataPrefs::OnSave());
    EXPECT_FALSE(fs::exists(File()));
    EXPECT_TRUE(log->Contains("UserData数据没有发生变化，不存储"));
    EXPECT_EQ(saves.size(), 1u);
    UserDataPrefs::SetInt("a", 2);
    ASSERT_TRUE(UserDataPrefs::OnSave());
    EXPECT_NE(ReadBack().find(R"("IntVar":2)"), std::string::npos);
}

TEST_F(UserDataPrefsTest, SaveBeforeLoadingNeverOverwritesTheFile) {
    const std::string stored =
        R"({"UserDataList":[{"Key":"GF_CommonGold","StrVar":"","IntVar":500,"FloatVar":0}]})";
    WriteFile(stored);
    // The value lives only in memory here. Had the save gone through, the stored 500 would be
    // replaced by 1 without having been read.
    UserDataPrefs::SetInt("GF_CommonGold", 1);
    EXPECT_FALSE(UserDataPrefs::OnSave());
    EXPECT_EQ(ReadBack(), stored);
    EXPECT_TRUE(log->Contains("not loaded yet"));
    EXPECT_TRUE(saves.empty());
}

TEST_F(UserDataPrefsTest, FailedSaveKeepsThePreviousFileAndTheNextSaveRetries) {
    UserDataPrefs::OnInit();
    UserDataPrefs::SetInt("GF_CommonGold", 100);
    ASSERT_TRUE(UserDataPrefs::OnSave());
    const std::string before = ReadBack();
    UserDataPrefs::SetInt("GF_CommonGold", 200);
    // The hook is asked with the path and true makes the write fail. The checks up to its removal
    // are EXPECTs, which do not leave the test early, so the hook is cleared even when one of them
    // fails.
    Engine::SetWriteFaultForTests([](const fs::path&) { return true; });
    EXPECT_FALSE(UserDataPrefs::OnSave());
    EXPECT_EQ(ReadBack(), before);
    EXPECT_TRUE(log->Contains(Engine::LogLevel::Error, "save failed"));
    Engine::SetWriteFaultForTests(nullptr);
    // Nothing is set between the two saves, so a digest kept from the failed one would make this
    // save skip the write and leave 100 in the file.
    EXPECT_TRUE(UserDataPrefs::OnSave()) << "the failed write's digest was not remembered";
    EXPECT_NE(ReadBack().find(R"("IntVar":200)"), std::string::npos);
    // One report for 100 and one for 200; the failed attempt sends none.
    EXPECT_EQ(saves.size(), 2u);
}

TEST_F(UserDataPrefsTest, DisabledStorageWritesNothing) {
    UserDataPrefs::OnInit();
    UserDataPrefs::SetInt("a", 1);
    // Switched off after loading and after a change, so the refusal comes from the switch and not
    // from the early-save or unchanged-data rule.
    UserDataPrefs::SetStorageEnabled(false);
    EXPECT_FALSE(UserDataPrefs::OnSave());
    EXPECT_FALSE(fs::exists(File()));
    EXPECT_TRUE(log->Contains(Engine::LogLevel::Warning, "UserDataPrefs数据存储功能被禁用了"));
}
