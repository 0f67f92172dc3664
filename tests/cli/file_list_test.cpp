// SPDX-License-Identifier: MIT
// Which files a command works on: FILE arguments, argument files and the
// walk of directories.
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "file_list.h"
#include "jpeg_builder.h"
#include "temp_dir.h"

using namespace norvane::cli;

namespace {

// Tests which paths FileLister yields for named files, argument files and walked directories. List
// drives most of them: it opens the lister on a FileSources, then ForEach delivers entries in
// order, each a path or a path with an error. Errors go to the caller's vector when one is given
// and otherwise fail the test. The trees are made in temporary directories, and expected lists are
// compared in exact order.
std::vector<std::string> List(const FileSources& sources, std::vector<std::string>* errors = nullptr)
{
    FileLister lister;
    std::string error;
    EXPECT_TRUE(lister.Open(sources, &error)) << error;
    std::vector<std::string> paths;
    lister.ForEach([&](const ListedFile& f) {
        if (f.error.empty())
            paths.push_back(f.path);
        else if (errors)
            errors->push_back(f.path + ": " + f.error);
        else
            ADD_FAILURE() << f.path << ": " << f.error;
    });
    return paths;
}

// One byte is no real JPEG, so the tests using this show that files are chosen by name, not by
// content.
void Touch(const std::string& path)
{
    fixture::WriteFile(path, "x");
}

TEST(FileList, JpegExtensionsInAnyCase)
{
    for (const char* yes : {"a.jpg", "a.JPG", "a.Jpeg", "a.jpe", "x.y.JPE", ".jpg"})
        EXPECT_TRUE(HasJpegExtension(yes)) << yes;
    // Sidecar and raw extensions count here too, despite the function's name.
    for (const char* yes : {"s.xmp", "s.XMP", "r.CR2", "r.nef", "r.Raf", "r.3fr", "r.x3f"})
        EXPECT_TRUE(HasJpegExtension(yes)) << yes;
    // The dot is required: "jpg" alone is refused, while ".jpg" with nothing in front of it passes
    // above.
    for (const char* no :
         {"a.jpgx", "a.gif", "jpg", "a.jp", "a.jpg~", "a.jpeg.bak", "a_jpg", "r.cr2x", "xmp", "cr2"})
        EXPECT_FALSE(HasJpegExtension(no)) << no;
}

TEST(FileList, RecursiveWalkTakesJpegFilesInNameOrderAndFollowsNoDirectoryLink)
{
    TempDir dir;
    const std::string t = dir.File("tree");
    ASSERT_EQ(::mkdir(t.c_str(), 0755), 0);
    ASSERT_EQ(::mkdir((t + "/b").c_str(), 0755), 0);
    ASSERT_EQ(::mkdir((t + "/b/c").c_str(), 0755), 0);
    ASSERT_EQ(::mkdir(dir.File("elsewhere").c_str(), 0755), 0);
    for (const char* f : {"Z.JPG", "a.jpeg", "b.jpe", "notes.txt", "b/one.jpg", "b/c/two.Jpg", "b/c/x.gif"})
        Touch(t + "/" + f);
    Touch(dir.File("elsewhere/outside.jpg"));
    Touch(dir.File("target.jpg"));
    // A link's target is resolved from the directory holding the link, hence one more "../" here
    // than for the links in the tree's top. Its JPEG name must not get a linked directory listed
    // as a file.
    ASSERT_EQ(::symlink("../../elsewhere", (t + "/b/dirlink.jpg").c_str()), 0);
    ASSERT_EQ(::symlink("../elsewhere", (t + "/dirlink").c_str()), 0);
    ASSERT_EQ(::symlink("../target.jpg", (t + "/filelink.jpg").c_str()), 0);
    ASSERT_EQ(::mkdir((t + "/d.jpg").c_str(), 0755), 0); // a directory with a JPEG name is walked
    Touch(t + "/d.jpg/three.jpg");

    FileSources s;
    s.files = {t};
    s.recursive = true;
    // Names sort bytewise within each directory, so Z.JPG precedes a.jpeg, and directory "b" is
    // walked before b.jpe. Sorting whole paths would put b.jpe first, as '.' is below '/'.
    EXPECT_EQ(List(s),
              (std::vector<std::string>{t + "/Z.JPG", t + "/a.jpeg", t + "/b/c/two.Jpg", t + "/b/one.jpg",
                                        t + "/b.jpe", t + "/d.jpg/three.jpg", t + "/filelink.jpg"}));

    // A directory named on the command line is walked even through a link;
    // without -r a directory is passed on for the load to refuse.
    s.files = {t + "/dirlink", t + "/notes.txt"};
    // notes.txt is listed because the extension filter applies to what a walk finds, not to files
    // named outright.
    EXPECT_EQ(List(s), (std::vector<std::string>{t + "/dirlink/outside.jpg", t + "/notes.txt"}));
    s.recursive = false;
    EXPECT_EQ(List(s), (std::vector<std::string>{t + "/dirlink", t + "/notes.txt"}));
}

TEST(FileList, TheWalkTakesSidecarsAndRawFilesAndLeavesARawFilesSidecarsToIt)
{
    TempDir dir;
    for (const char* f : {"IMG_1.CR2", "IMG_1.xmp", "IMG_1.CR2.xmp", "DSC_2.nef", "lone.xmp", "scan.tif~",
                          "a.jpg", "a.JPG.xmp"})
        Touch(dir.File(f));
    FileSources s;
    s.files = {dir.Path()};
    s.recursive = true;
    // Both IMG_1 sidecars are left out because IMG_1.CR2 is present. a.JPG.xmp stays, since a.jpg
    // is no raw file, and lone.xmp has no partner.
    EXPECT_EQ(List(s),
              (std::vector<std::string>{dir.File("DSC_2.nef"), dir.File("IMG_1.CR2"), dir.File("a.JPG.xmp"),
                                        dir.File("a.jpg"), dir.File("lone.xmp")}));
    // Asked for by extension, a sidecar is listed as any file.
    s.extensions = {"xmp"};
    EXPECT_EQ(List(s), (std::vector<std::string>{dir.File("IMG_1.CR2.xmp"), dir.File("IMG_1.xmp"),
                                                 dir.File("a.JPG.xmp"), dir.File("lone.xmp")}));
}

TEST(FileList, AnUnreadableDirectoryIsAFailureOfItsOwnAndTheWalkGoesOn)
{
    TempDir dir(SharedTempBase());
    // The child may run as another user, who must be able to read this directory for the walk to
    // get as far as "a".
    ASSERT_EQ(::chmod(dir.Path().c_str(), 0755), 0);
    ASSERT_EQ(::mkdir(dir.File("a").c_str(), 0755), 0);
    ASSERT_EQ(::mkdir(dir.File("b").c_str(), 0755), 0);
    Touch(dir.File("a/1.jpg"));
    Touch(dir.File("c.jpg"));
    ASSERT_EQ(::chmod(dir.File("a").c_str(), 0), 0);
    FileSources s;
    s.files = {dir.Path()};
    s.recursive = true;
    // Root reads every directory: the walk runs as nobody then, in a child.
    EXPECT_EXIT(
        {
            if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
                std::_Exit(3);
            std::vector<std::string> errors;
            const bool right =
                List(s, &errors) == std::vector<std::string>{dir.File("c.jpg")} &&
                errors == std::vector<std::string>{dir.File("a") +
                                                   ": cannot open the directory: Permission denied"};
            std::_Exit(right ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(FileList, ArgumentFileLinesArePathsExactly)
{
    TempDir dir;
    const std::string args = dir.File("list.txt");
    // Spaces, quotes and a backslash are part of the name; an empty line
    // names nothing; the last line may lack its line break.
    fixture::WriteFile(args, " lead.jpg\n\"quoted\".jpg\n\nback\\slash.jpg\ttab.jpg\nlast.jpg");
    FileSources s;
    s.files = {"first.jpg"};
    s.argFiles = {args};
    // Named files come before those of argument files, and a tab does not split a line.
    EXPECT_EQ(List(s), (std::vector<std::string>{"first.jpg", " lead.jpg", "\"quoted\".jpg",
                                                 "back\\slash.jpg\ttab.jpg", "last.jpg"}));

    FileLister lister;
    std::string error;
    s.argFiles = {dir.File("missing.txt")};
    // A missing argument file fails Open itself, unlike an unreadable directory, which is reported
    // during ForEach.
    EXPECT_FALSE(lister.Open(s, &error));
    EXPECT_EQ(error, dir.File("missing.txt") + ": cannot open the argument file: No such file or directory");
}

TEST(FileList, SeveralFilesWhenMoreThanOneIsNamedOrAnyMayCome)
{
    FileSources s;
    s.files = {"a.jpg"};
    FileLister one;
    ASSERT_TRUE(one.Open(s, nullptr));
    EXPECT_FALSE(one.MayHoldSeveral());
    // The same single name may now be a directory with many files, so the answer turns true
    // without ForEach having run.
    s.recursive = true;
    FileLister walked;
    ASSERT_TRUE(walked.Open(s, nullptr));
    EXPECT_TRUE(walked.MayHoldSeveral());
}

} // namespace
