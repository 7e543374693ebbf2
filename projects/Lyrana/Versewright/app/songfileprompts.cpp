// The default song file prompts: a message box with the three ways out of a changed file, a
// read-only window with the other version, a plain message, and a line on standard error.
#include "songfileprompts.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstdio>

namespace versewright {

// Fills each member with a lambda that captures nothing, so the returned set depends on no other
// object and a caller can replace single members afterwards. The first three block in a modal
// window until the user closes it; the last returns without opening one.
SongFilePrompts SongFilePrompts::interactive()
{
    SongFilePrompts prompts;
    prompts.askChanged = [](QWidget* parent, const QString& text) {
        QMessageBox box(QMessageBox::Warning, QStringLiteral("Versewright"), text, QMessageBox::NoButton, parent);
        QPushButton* keepBoth = box.addButton(QStringLiteral("&Keep both"), QMessageBox::AcceptRole);
        QPushButton* show = box.addButton(QStringLiteral("&Show the other version"), QMessageBox::ActionRole);
        QPushButton* replace = box.addButton(QStringLiteral("&Replace"), QMessageBox::DestructiveRole);
        box.addButton(QMessageBox::Cancel);
        // Enter picks the choice that overwrites neither version.
        box.setDefaultButton(keepBoth);
        box.exec();
        const QAbstractButton* clicked = box.clickedButton();
        // Buttons are told apart by pointer, so this must run while the box still exists. Whatever
        // matches none of the three, such as Escape, falls through to Cancel, and nothing is
        // saved.
        return clicked == keepBoth ? KeepBoth : clicked == show ? ShowOther : clicked == replace ? Replace : Cancel;
    };
    prompts.showOther = [](QWidget* parent, const QString& title, const QString& text) {
        QDialog dialog(parent);
        dialog.setWindowTitle(title);
        auto* layout = new QVBoxLayout(&dialog);
        auto* view = new QPlainTextEdit(text, &dialog);
        view->setReadOnly(true);
        layout->addWidget(view);
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, &dialog);
        // Close has the reject role; without this connection the button would not end exec().
        QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
        layout->addWidget(buttons);
        dialog.resize(560, 480);
        dialog.exec();
    };
    prompts.tell = [](QWidget* parent, const QString& text) {
        QMessageBox::information(parent, QStringLiteral("Versewright"), text);
    };
    // The temporary UTF-8 array lives until the full expression ends, so its pointer stays valid
    // during the call.
    prompts.note = [](const QString& text) { std::fprintf(stderr, "Versewright: %s\n", text.toUtf8().constData()); };
    return prompts;
}

} // namespace versewright
