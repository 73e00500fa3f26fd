// Where a download the page offers is saved: always inside the download folder, under the name
// the page suggested, and beside an earlier file of that name instead of over it.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "halvera/gtk/web_context.hpp"

namespace {

namespace fs = std::filesystem;

class download_destination : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "halvera-downloads-XXXXXX").string();
        // mkdtemp fills in the six X characters in the string itself, so pattern has to be a
        // writable buffer; folder takes the finished name only after the directory exists.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
    }
    void TearDown() override { fs::remove_all(folder); }

    // The temporary stream closes at the end of the statement, so the file is on disk before the
    // next call of destination looks for it.
    void take(const std::string& name) const { std::ofstream(folder / name) << "earlier"; }
    [[nodiscard]] std::string destination(std::string_view suggested) const {
        return halvera::gtk::download_destination(folder.string(), suggested);
    }

    fs::path folder;
};

TEST_F(download_destination, a_name_the_page_suggests_stays_one_file_inside_the_folder) {
    const struct {
        std::string_view suggested;
        std::string saved_as;
    } cases[] = {
        {"Visit notes.md", "Visit notes.md"},
        {"../../.bashrc", ".._.._.bashrc"},
        {"/etc/passwd", "_etc_passwd"},
        {"..", "download"},
        {".", "download"},
        {"", "download"},
    };
    // No file is created here, so the last three cases can share the plain "download" without
    // getting a number. In "../../.bashrc" each slash becomes an underscore, which gives
    // ".._.._.bashrc".
    for (const auto& c : cases) {
        EXPECT_EQ(destination(c.suggested), (folder / c.saved_as).string()) << c.suggested;
    }
}

TEST_F(download_destination, a_taken_name_gets_the_next_free_number_before_its_extension) {
    take("Visit notes.md");
    EXPECT_EQ(destination("Visit notes.md"), (folder / "Visit notes (1).md").string());
    take("Visit notes (1).md");
    EXPECT_EQ(destination("Visit notes.md"), (folder / "Visit notes (2).md").string());

    // A name without an extension gets its number at the end. The dot that opens ".profile" does
    // not begin an extension, so the number follows the whole name.
    take("backup");
    EXPECT_EQ(destination("backup"), (folder / "backup (1)").string());
    take(".profile");
    EXPECT_EQ(destination(".profile"), (folder / ".profile (1)").string());
}

} // namespace
