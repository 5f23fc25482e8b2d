// Tests of where a program in its build folder, installed or read-only keeps its data and state.
#include "uPlaces.h"

#include "uFileWrite.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Builds small program and user trees under a temporary root and checks which places are chosen
// and what preparing them does on disk. The fixture gives each test a fresh root, puts data files
// where the test asks, and calls FindProgramPlaces with fixed user folders and process number
// 4242. A test must lay out its tree before it asks for the places, since the choice depends on
// the files and permissions found at that moment.
class PlacesTest : public testing::Test {
protected:
    void SetUp() override
    {
        root_ = fs::temp_directory_path() / ("zorvik-places-" + std::to_string(::getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_);
    }
    void TearDown() override
    {
        std::error_code ec;
        // The read-only test takes the write permission from this folder, and without it the
        // entries could not be removed. Where a test made no such folder, the error only lands in
        // ec.
        fs::permissions(root_ / "build", fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(root_, ec);
    }
    // Ends in "/" like the folders of TProgramPlaces, so that the two compare equal as strings.
    std::string Dir(const char* relative) const { return (root_ / relative).string() + "/"; }
    void PutData(const char* relative)
    {
        fs::create_directories(root_ / relative / "BlokDijagram");
        // Each file holds its own relative name, so a test can recognise a copied example by its
        // content.
        for (const char* name : {"GPSSASM.ERR", "GPSS.ERR", "BlokDijagram/Primer.bd"})
            WriteFileReplacing((root_ / relative / name).string(), name);
    }
    TProgramPlaces Places(const char* program) const
    {
        return FindProgramPlaces(Dir(program), Dir("home/data/zorvik"), Dir("home/config/zorvik"), 4242);
    }

    fs::path root_;
};

}   // namespace

TEST_F(PlacesTest, AProgramFolderWithItsDataKeepsEverythingAsTheBuildFolderDoes)
{
    PutData("build");
    const TProgramPlaces places = Places("build");
    EXPECT_TRUE(places.OwnFolder);
    for (const std::string& dir : {places.DataDir, places.StateDir, places.ConfigDir})
        EXPECT_EQ(dir, Dir("build"));
    EXPECT_EQ(places.TempBase, "");   // the temporary model is ".gps" there
    PrepareUserFolders(places);
    // With OwnFolder set, PrepareUserFolders returns before it makes anything.
    EXPECT_FALSE(fs::exists(root_ / "home"));
}

TEST_F(PlacesTest, AnInstalledProgramReadsShareAndWritesInTheUsersFolders)
{
    fs::create_directories(root_ / "prefix/bin");
    PutData("prefix/share/zorvik");
    const TProgramPlaces places = Places("prefix/bin");
    EXPECT_FALSE(places.OwnFolder);
    EXPECT_EQ(places.DataDir, Dir("prefix/share/zorvik"));
    EXPECT_EQ(places.StateDir, Dir("home/data/zorvik"));
    EXPECT_EQ(places.ConfigDir, Dir("home/config/zorvik"));
    EXPECT_EQ(places.TempBase, ".zorvik-4242");

    // The first start makes the folders and brings the example diagram; a later one leaves the
    // user's diagram folder as the user left it.
    PrepareUserFolders(places);
    EXPECT_TRUE(fs::is_directory(root_ / "home/config/zorvik"));
    EXPECT_TRUE(fs::is_directory(root_ / "home/data/zorvik/BlokDijagrami"));
    EXPECT_EQ(ReadWholeFile(Dir("home/data/zorvik") + "BlokDijagram/Primer.bd"), "BlokDijagram/Primer.bd");
    fs::remove(root_ / "home/data/zorvik/BlokDijagram/Primer.bd");
    // BlokDijagram exists by now, so this call copies nothing and the deleted example stays away.
    PrepareUserFolders(places);
    EXPECT_FALSE(fs::exists(root_ / "home/data/zorvik/BlokDijagram/Primer.bd"));
}

TEST_F(PlacesTest, AReadOnlyProgramFolderWithItsDataWritesInTheUsersFolders)
{
    PutData("build");
    fs::permissions(root_ / "build", fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    if (::access(Dir("build").c_str(), W_OK) == 0)
        GTEST_SKIP() << "the folder stays writable for this user (root)";
    // The data lies in the program folder as in the build case; only the missing write permission
    // moves the state.
    const TProgramPlaces places = Places("build");
    EXPECT_FALSE(places.OwnFolder);
    EXPECT_EQ(places.DataDir, Dir("build"));
    EXPECT_EQ(places.StateDir, Dir("home/data/zorvik"));
}

TEST_F(PlacesTest, WithoutDataAnywhereTheProgramFolderIsNamed)
{
    fs::create_directories(root_ / "lone/bin");
    // Neither the folder nor a share/zorvik beside it holds the message files, so the program
    // folder itself comes back.
    EXPECT_EQ(FindDataDir(Dir("lone/bin")), Dir("lone/bin"));
    EXPECT_EQ(FindDataDir((root_ / "lone/bin").string()), Dir("lone/bin"));   // with or without the "/"
}

TEST_F(PlacesTest, AStartRemovesOnlyTheTemporaryModelsOfEndedWindows)
{
    fs::create_directories(root_ / "prefix/bin");
    PutData("prefix/share/zorvik");
    const TProgramPlaces places = Places("prefix/bin");
    const pid_t ended = ::fork();   // a process number that no process has once it is reaped
    if (ended == 0)
        ::_exit(0);
    ASSERT_GT(ended, 0);
    // The child must be reaped first: until then it is a zombie, which kill with signal 0 still
    // finds, and its model would be kept.
    ASSERT_EQ(::waitpid(ended, nullptr, 0), ended);
    const std::string state = Dir("home/data/zorvik");
    fs::create_directories(state);
    const std::string endedModel = ".zorvik-" + std::to_string(ended) + ".gps";
    const std::string liveModel = ".zorvik-" + std::to_string(::getppid()) + ".gps";
    // One name for each reason to keep a file: a live process, the window's own model, a number
    // with a letter, another ending, no prefix.
    const std::vector<std::string> kept = {liveModel, places.TempBase + ".gps", ".zorvik-x1.gps",
                                           ".zorvik-" + std::to_string(ended) + ".txt", "moj.gps"};
    for (const std::string& name : kept)
        WriteFileReplacing(state + name, name);
    WriteFileReplacing(state + endedModel, endedModel);

    PrepareUserFolders(places);
    EXPECT_FALSE(fs::exists(state + endedModel));
    for (const std::string& name : kept)
        EXPECT_TRUE(fs::exists(state + name)) << name;
}
