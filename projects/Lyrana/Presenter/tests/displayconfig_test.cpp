// The display configuration in the settings store (defaults, every value written on the first
// run, changes written when made and kept when the process is killed), file types, type icons,
// user interface images and options.
#include "presentertestsupport.h"

#include <desktop/testing/qtapptest.h>

#include <QDir>
#include <QImageReader>

#include <csignal>
#include <sys/wait.h>

using namespace presenter;
using presentertest::freshStore;
using vell::VLString;

namespace {

// Checks stored settings by writing through one object and reading through another built on the
// same store. Apart from the picture filter test, every test opens its own store with
// freshStore(), so none sees another's values. DisplayConfig, FileTypes and Options take that
// store when constructed, and the store must outlive them. UIImages takes a function that turns a
// picture's name into a path instead. Pictures a test needs are written to a temporary folder
// first, because a path without a file gives an image that is not loaded.
class DisplayConfigTest : public desktop::testing::QtAppTest {
protected:
    // A fatal failure here keeps the test body from running, so the tests use the folder without
    // checking it again.
    void SetUp() override { ASSERT_TRUE(m_folder.isValid()); }
    // A new fixture object is made for each test and the folder goes with it, so tests may reuse
    // file names such as "logo.png".
    QTemporaryDir m_folder;
};

TEST_F(DisplayConfigTest, DefaultsFromAnEmptyStore)
{
    auto store = freshStore();
    const DisplayConfig config(store.get());
    // Only the page colour differs between the formats; the loop expects the same font, image and
    // transition for each.
    const struct {
        int index;
        Color page;
    } formats[] = {{kFormatSong, 0xA00000}, {kFormatBible, 0x00A000}, {kFormatText, 0x000064}, {kFormatImage, 0},
                   {kFormatLogo, 0}};
    for (const auto& f : formats) {
        SCOPED_TRACE(f.index);
        const DisplayFormat& format = config.format(f.index);
        EXPECT_EQ(format.font.name(), VLString("Arial"));
        EXPECT_EQ(format.font.size(), 36.0);
        EXPECT_EQ(format.font.style(), 0u);
        EXPECT_EQ(format.font.colorText(), 0xFFFFFFu);
        EXPECT_EQ(format.font.outlineWidth(), 1);
        EXPECT_EQ(format.font.shadowXOffset(), 2);
        EXPECT_EQ(format.pageColor(), f.page);
        EXPECT_EQ(format.backgroundImage, nullptr);
        EXPECT_EQ(format.transition, DisplayTransition(0, 0));
    }
    EXPECT_EQ(config.transition(kTransitionBlackout), DisplayTransition(1, 5000));
    EXPECT_EQ(config.transition(kTransitionClearText), DisplayTransition(1, 1000));
    EXPECT_EQ(config.transition(kTransitionImages), DisplayTransition(1, 2000));
    // Fatal, because the next lines dereference the logo.
    ASSERT_NE(config.logo(), nullptr);
    EXPECT_TRUE(config.logo()->isLoaded());
    // Only the end is compared, since the folder in front of "/resources" depends on where the
    // tests run.
    EXPECT_TRUE(config.logo()->filename().toUtf8().ends_with("/resources/SampleLogo.png"));
    EXPECT_EQ(config.sectionNumberFont.color(), 0xC800C8u);
    EXPECT_EQ(config.listBgColors[4], 0xC8FFDCu);
    EXPECT_FALSE(config.pinned(0));
}

TEST_F(DisplayConfigTest, EveryValueIsStoredAfterTheFirstRun)
{
    // Constructing and destroying one configuration is all that happens to this store before the
    // reads below, which bypass DisplayConfig and ask for the keys directly.
    auto store = freshStore();
    { const DisplayConfig config(store.get()); }
    const char* integers[] = {"mainFgColor", "mainBgColor", "mainFontStyle", "headerFontColor", "headerBgColor",
                              "currentItemTitleBgColor", "currentItemNumberFontStyle", "currentItemFontStyle4",
                              "currentItemTextColor0", "currentItemBgColor3", "selectionFontStyle2",
                              "selectionSelectedBgColor1", "selectionUnselectedBgColor2", "thumbnailMaxWidth",
                              "thumbnailPadding", "thumbnailFontStyle", "thumbnailUnselectedBgColor",
                              "buttonTextDisabled", "buttonTextSelectedPressed", "buttonTextFontColor",
                              "formatSongStyle", "formatBibleOutlineWidth", "formatTextShadowYOffset",
                              "formatImageBackgroundColor", "formatLogoBgImageMode", "formatLogoTransitionDuration",
                              "panelFixed0", "panelFixed3", "transitiondefaultTransitionType",
                              "transitionImagesTransitionDuration"};
    // The third argument is what the store returns for a missing key, so getting anything but
    // -12345 proves that the key was written. The fallback must be a number that is no real
    // default.
    for (const char* name : integers)
        EXPECT_NE(store->getRegistryInteger(DisplayConfig::kGroup, name, -12345), -12345) << name;
    const char* texts[] = {"mainFontName", "currentItemFontName", "selectionFontName", "thumbnailFontName",
                           "formatSongFontName", "formatLogoFontName", "logo"};
    // "absent" rather than an empty text is the fallback, because an empty text can be a stored
    // value, as the last check of this test shows.
    for (const char* name : texts)
        EXPECT_NE(store->getRegistryString(DisplayConfig::kGroup, name, "absent"), VLString("absent")) << name;
    for (const char* name : {"currentItemFontSize", "formatBibleFontSize", "buttonTextFontSize"})
        EXPECT_NE(store->getRegistryDouble(DisplayConfig::kGroup, name, -1.5), -1.5) << name;
    // Formats without an image store an empty name.
    EXPECT_EQ(store->getRegistryString(DisplayConfig::kGroup, "formatSongBgImage", "absent"), VLString());
}

TEST_F(DisplayConfigTest, ChangesAreWrittenWhenMadeAndReadBack)
{
    const VLString picture = presentertest::writePng(m_folder, "hills.png", Qt::green);
    const VLString logo = presentertest::writePng(m_folder, "logo.png", Qt::blue);
    auto store = freshStore();
    DisplayConfig config(store.get());
    // A copy: the edits below reach neither the configuration nor the store until setFormat() is
    // called.
    DisplayFormat bible = config.format(kFormatBible);
    bible.font.name(VLString("Times New Roman"));
    bible.font.size(40.5);
    bible.font.style(0x1000);
    bible.font.colorBackground(0x123456);
    bible.backgroundImage = theImageMgr.add(picture);
    bible.backgroundImageMode = 2;
    bible.transition = DisplayTransition(1, 700);
    EXPECT_TRUE(config.setFormat(kFormatBible, bible));
    EXPECT_TRUE(config.setTransition(kTransitionLogo, DisplayTransition(0, 250)));
    EXPECT_TRUE(config.setPinned(2, true));
    EXPECT_TRUE(config.setLogo(logo));
    // kFormatCount is no valid format index; the call must return false.
    EXPECT_FALSE(config.setFormat(kFormatCount, bible));

    // Read while the first configuration is still alive: nothing waits for its end.
    const DisplayConfig again(store.get());
    // Refers into "again", so it is valid only as long as that configuration lives.
    const DisplayFormat& read = again.format(kFormatBible);
    EXPECT_EQ(read.font, bible.font);
    EXPECT_EQ(read.backgroundImage, bible.backgroundImage);
    EXPECT_EQ(read.backgroundImageMode, 2);
    EXPECT_EQ(read.transition, DisplayTransition(1, 700));
    EXPECT_EQ(again.transition(kTransitionLogo), DisplayTransition(0, 250));
    EXPECT_TRUE(again.pinned(2));
    ASSERT_NE(again.logo(), nullptr);
    EXPECT_EQ(again.logo()->filename(), logo);
    // Only the Bible format was set; the song format must still have its default page colour.
    EXPECT_EQ(again.format(kFormatSong).pageColor(), 0xA00000u);
}

// A logo and a background picture chosen, and the program started again, while their drive is
// away: the settings keep their names, and they are shown once the drive is back.
TEST_F(DisplayConfigTest, PicturesAwayKeepTheirNamesInTheSettings)
{
    QTemporaryDir drive;
    ASSERT_TRUE(drive.isValid());
    // Only the path is made here. The file is written later, so until then the picture counts as
    // away.
    const VLString picture(drive.filePath(QStringLiteral("hills.png")).toStdString());
    const VLString logo(drive.filePath(QStringLiteral("logo.png")).toStdString());
    auto store = freshStore();
    {
        DisplayConfig config(store.get());
        DisplayFormat song = config.format(kFormatSong);
        // Adding a file that does not exist must still give an image that carries the name, or
        // setFormat() would have nothing to store.
        song.backgroundImage = theImageMgr.add(picture);
        ASSERT_TRUE(config.setFormat(kFormatSong, song));
        ASSERT_TRUE(config.setLogo(logo));
    }
    {
        const DisplayConfig whileAway(store.get());
        // Away means an image that is there but not loaded, not a null one; its file name is what
        // keeps the setting.
        ASSERT_NE(whileAway.logo(), nullptr);
        EXPECT_FALSE(whileAway.logo()->isLoaded());
        EXPECT_EQ(whileAway.logo()->filename(), logo);
    }
    // Written to the same paths as chosen above, so the stored names now lead to real files.
    presentertest::writePng(drive, "hills.png", Qt::green);
    presentertest::writePng(drive, "logo.png", Qt::blue);
    // This process has already tried both names without success, so the checks below pass only if
    // an earlier failure to load does not stick.
    const DisplayConfig back(store.get());
    ASSERT_NE(back.logo(), nullptr);
    EXPECT_EQ(back.logo()->filename(), logo);
    EXPECT_TRUE(back.logo()->isLoaded());
    const CachedImageRef& background = back.format(kFormatSong).backgroundImage;
    ASSERT_NE(background, nullptr);
    EXPECT_EQ(background->filename(), picture);
    EXPECT_TRUE(background->isLoaded());
}

TEST_F(DisplayConfigTest, AChangeIsKeptWhenTheProcessIsKilled)
{
    auto store = freshStore();
    // Built before the fork, so the child has nothing to do but make the one change.
    DisplayConfig config(store.get());
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // No test assertion in the child: a failure would be recorded only in its own copy of the
        // memory and lost with it.
        config.setTransition(kTransitionBlackout, DisplayTransition(0, 1234));
        // SIGKILL cannot be caught, so no destructor or exit handler runs that could still write
        // the value. The _exit() is reached only if raise() fails, and keeps the child from going
        // on with the parent's tests.
        std::raise(SIGKILL);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // A normal exit would mean that the kill did not happen and the test proved nothing.
    ASSERT_TRUE(WIFSIGNALED(status));
    // A new configuration is needed: the parent's "config" was separated from the child's at the
    // fork and never saw the change.
    EXPECT_EQ(DisplayConfig(store.get()).transition(kTransitionBlackout), DisplayTransition(0, 1234));
}

TEST_F(DisplayConfigTest, FileTypeByExtensionLists)
{
    auto store = freshStore();
    const FileTypes types(*store);
    // A folder named like a picture, to show that being a folder counts before the extension does.
    ASSERT_TRUE(QDir(m_folder.path()).mkdir(QStringLiteral("album.jpg")));
    const VLString folder(m_folder.filePath(QStringLiteral("album.jpg")).toStdString());
    const struct {
        const char* path;
        int type;
    } defaults[] = {{"talk.PPT", kFileTypePowerpoint}, {"talk.pptx", kFileTypePowerpoint}, {"song.Mp3", kFileTypeAudio},
                    {"clip.mp4", kFileTypeVideo}, {"notes.txt", kFileTypeText}, {"photo.JPG", kFileTypeImage},
                    {"archive.zip", kFileTypeNone}, {"noextension", kFileTypeNone}, {"", kFileTypeNone}};
    for (const auto& c : defaults)
        EXPECT_EQ(types.fileType(VLString(c.path)), c.type) << c.path;
    EXPECT_EQ(types.fileType(folder), kFileTypeFolder);

    // The slide-show list is tried before audio; a piece keeps its blanks.
    store->setRegistryString("presenter/filetypes", "Audio", "mp3,ppt");
    // Split at the commas this gives "jpg", " png", an empty piece and "gif". With its blank, "
    // png" does not match "photo.png", while "gif" is still found after the empty piece. "types"
    // was built before this change, so the lists cannot be fixed at construction.
    store->setRegistryString("presenter/filetypes", "Image", "jpg, png,,gif");
    EXPECT_EQ(types.fileType(VLString("talk.ppt")), kFileTypePowerpoint);
    EXPECT_EQ(types.fileType(VLString("photo.png")), kFileTypeNone);
    EXPECT_EQ(types.fileType(VLString("photo.gif")), kFileTypeImage);
    EXPECT_TRUE(FileTypes::extensionInList(VLString("PNG"), VLString("jpg,png")));
    // A file without an extension must not match the empty piece between two commas.
    EXPECT_FALSE(FileTypes::extensionInList(VLString(""), VLString("jpg,,png")));
}

TEST_F(DisplayConfigTest, TypeIconsAndFilePictures)
{
    auto store = freshStore();
    const FileTypes types(*store);
    // Runs one past the last type with an icon of its own: 8 must give the same icon as 0, as
    // checked below.
    for (int type = 0; type <= 8; ++type) {
        const CachedImageRef icon = types.fileTypeIcon(type);
        ASSERT_NE(icon, nullptr) << type;
        EXPECT_TRUE(icon->isLoaded()) << type;
    }
    EXPECT_EQ(types.fileTypeIcon(8), types.fileTypeIcon(0));
    EXPECT_TRUE(types.fileTypeIcon(7)->filename().toUtf8().ends_with("media-webpage.png"));
    const VLString photo = presentertest::writePng(m_folder, "photo.png", Qt::red);
    EXPECT_EQ(types.fileImage(photo)->filename(), photo);
    // "clip.avi" is never created; the extension alone selects the video icon.
    EXPECT_EQ(types.fileImage(VLString("clip.avi")), types.fileTypeIcon(kFileTypeVideo));
}

// The dialogs that choose a picture offer what the Presenter reads here, by content: a
// browser's ".jfif" with the JPEGs, an icon, a PPM, an SVG; ".webp" and ".tif" only where an
// image plugin reads them; and every file as a second choice, for a camera's file without an
// extension.
TEST_F(DisplayConfigTest, ThePictureFilterOffersWhatIsReadHereAndFilesWithoutAnExtension)
{
    const std::string filter = pictureFileFilter().toUtf8();
    ASSERT_TRUE(filter.starts_with("Picture Files (*.png *.jpg *.jpeg *.jfif *.gif *.bmp ")) << filter;
    for (const char* offered : {" *.ico", " *.ppm", " *.svg"})
        EXPECT_NE(filter.find(offered), std::string::npos) << offered << " in " << filter;
    // What Qt reads depends on the image plugins installed, so the expectation is taken from Qt.
    // Comparing the two truth values checks both directions: offered where readable, left out
    // where not.
    const QList<QByteArray> readable = QImageReader::supportedImageFormats();
    EXPECT_EQ(filter.find(" *.webp") != std::string::npos, readable.contains("webp")) << filter;
    // The blank after "tif" keeps " *.tiff" from counting as a match.
    EXPECT_EQ(filter.find(" *.tif ") != std::string::npos, readable.contains("tiff")) << filter;
    EXPECT_TRUE(filter.ends_with(");;Every File, Pictures Without an Extension Too (*)")) << filter;
}

TEST_F(DisplayConfigTest, UserInterfaceImagesMissingOnesAreNull)
{
    auto store = freshStore();
    UIImages all;
    all.load([&](const VLString& name) { return store->getResourceFile(name); });
    for (int id = 0; id < kUIImageCount; ++id) {
        // Fatal, because the next line dereferences the image; the message names the picture that
        // is missing.
        ASSERT_NE(all.image(id), nullptr) << UIImages::fileName(id).toUtf8();
        EXPECT_EQ(all.image(id)->id(), unsigned(id));
    }
    EXPECT_EQ(all.image(kUIImageCount), nullptr);
    EXPECT_EQ(UIImages::fileName(44), VLString("mp-volume-mute-disabled.png"));

    // Only a play picture and a file that is no image: the others stay null.
    const VLString play = presentertest::writePng(m_folder, "mp-play-normal.png", Qt::white, 12, 16);
    // This file exists, so the function below returns its path and loading fails on the content.
    // The pause picture fails earlier, with an empty path. Both must end as null.
    QFile broken(m_folder.filePath(QStringLiteral("mp-stop-normal.png")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a picture");
    // Closed before load() so that the bytes are in the file and not in a buffer.
    broken.close();
    UIImages some;
    some.load([&](const VLString& name) {
        const QString path = m_folder.filePath(QString::fromStdString(name.toUtf8()));
        return QFile::exists(path) ? VLString(path.toStdString()) : VLString();
    });
    ASSERT_NE(some.image(kImagePlay), nullptr);
    EXPECT_EQ(some.image(kImagePlay)->width(), 12);
    EXPECT_EQ(some.image(kImageStop), nullptr);
    EXPECT_EQ(some.image(kImagePause), nullptr);
    // Adding to an id that already has a picture must not replace it: the width stays at the 12
    // pixels of the file written above.
    some.add(kImagePlay, VLString(all.image(kImagePause)->filename()));
    EXPECT_EQ(some.image(kImagePlay)->width(), 12);
}

TEST_F(DisplayConfigTest, OptionsDefaultsAndTheProjectorCount)
{
    auto store = freshStore();
    Options options(*store);
    EXPECT_FALSE(options.liveAutoSelect());
    EXPECT_TRUE(options.autoStartLocalProjectors());
    EXPECT_EQ(options.localProjectorCount(), 0);
    options.setLocalProjectorCount(2);
    // A second Options object on the same store sees the count only if the setter wrote it there
    // at once.
    EXPECT_EQ(Options(*store).localProjectorCount(), 2);
}

} // namespace
