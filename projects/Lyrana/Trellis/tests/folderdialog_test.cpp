// The folder dialog driven from a timer: OK gives the chosen folder's path, Cancel nothing, and
// a root folder must exist.
#include <QDir>
#include <QFileDialog>
#include <QTemporaryDir>

#include <Trellis/folderdialog.h>
#include <desktop/testing/qtapptest.h>

#include "modaldriver.h"

namespace {

// Runs the modal folder dialog without a user. DoModal blocks until the dialog closes, so a
// ModalDriver has to be set up before it; the driver's callback then gets the open dialog and
// types, accepts or rejects. After DoModal returns, the tests compare its result with the path the
// dialog reports, using temporary folders as root and choice.
class FolderDialogTest : public desktop::testing::QtAppTest {};

/* Records the events the chooser reports. */
class RecordingFolderDialog : public CFolderDialog {
public:
    using CFolderDialog::CFolderDialog;
    int initialized = 0;

protected:
    // Counts the call and passes it on, so the base class still does its own part.
    void OnInitialized() override
    {
        ++initialized;
        CFolderDialog::OnInitialized();
    }
};

TEST_F(FolderDialogTest, OkGivesTheChosenFolder)
{
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const QString chosen = temp.path() + QStringLiteral("/Songs");
    ASSERT_TRUE(QDir().mkpath(chosen));

    RecordingFolderDialog dialog(QStringLiteral("Select Folder"), chosen);
    ASSERT_TRUE(dialog.SetRootFolder(temp.path()));
    QString title;
    ModalDriver driver([&](QWidget* modal) {
        auto* browser = qobject_cast<QFileDialog*>(modal);
        // A failed ASSERT leaves this callback only, not the test, and DoModal goes on waiting for
        // the dialog to close.
        ASSERT_NE(browser, nullptr);
        title = browser->windowTitle();
        desktop::testing::typeFileName(browser, chosen);
        // accept() is protected in QFileDialog, so it is called by name through the meta-object.
        QMetaObject::invokeMethod(browser, "accept");
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    // Without this check the test could not tell that the checks inside the callback were carried
    // out.
    EXPECT_TRUE(driver.ran());
    EXPECT_EQ(title, QStringLiteral("Select Folder"));
    EXPECT_EQ(dialog.initialized, 1);
    EXPECT_EQ(dialog.GetFolderPath(), QDir::cleanPath(chosen));
    EXPECT_EQ(dialog.GetFolderName(), QStringLiteral("Songs"));
}

TEST_F(FolderDialogTest, CancelKeepsThePathAndAMissingRootIsRefused)
{
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    CFolderDialog dialog(QStringLiteral("Pick"), temp.path());
    ASSERT_TRUE(dialog.SetRootFolder(temp.path()));
    EXPECT_FALSE(dialog.SetRootFolder(temp.path() + QStringLiteral("/missing")));
    // The refused folder has not replaced the root set before.
    EXPECT_EQ(dialog.GetRootFolder(), QDir::cleanPath(temp.path()));
    ModalDriver driver([](QWidget* modal) { qobject_cast<QDialog*>(modal)->reject(); });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    // The dialog was given temp.path() to start with, yet after a cancel the path is empty, not
    // that start folder.
    EXPECT_TRUE(dialog.GetFolderPath().isEmpty());
    // An empty string is accepted and removes the root.
    EXPECT_TRUE(dialog.SetRootFolder(QString()));
    EXPECT_TRUE(dialog.GetRootFolder().isEmpty());
}

TEST_F(FolderDialogTest, AFolderOutsideTheRootIsNotAccepted)
{
    QTemporaryDir root;
    QTemporaryDir other;
    ASSERT_TRUE(root.isValid() && other.isValid());
    CFolderDialog dialog(QStringLiteral("Pick"));
    ASSERT_TRUE(dialog.SetRootFolder(root.path()));
    ModalDriver driver([&](QWidget* modal) {
        auto* browser = qobject_cast<QFileDialog*>(modal);
        desktop::testing::typeFileName(browser, other.path());
        QMetaObject::invokeMethod(browser, "accept");
    });
    const int result = dialog.DoModal();
    // The two temporary folders lie side by side, so the typed path is outside the root although
    // it exists.
    EXPECT_NE(result, IDOK);
    EXPECT_TRUE(dialog.GetFolderPath().isEmpty());
}

} // namespace
