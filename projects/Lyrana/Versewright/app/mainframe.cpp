// The editor's main window: menus, accelerators, dialog bars and status bar, and the routing of
// commands to the active song window.
#include "mainframe.h"

#include "dialogbars.h"
#include "lockindicators.h"
#include "versewrightdoc.h"

#include <Cantica/cantica.h>
#include <Trellis/document/mdidocument.h>
#include <Trellis/qtext.h>
#include <Trellis/vellapp.h>

#include <QAbstractButton>
#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QStatusBar>

namespace versewright {

namespace {

using Keys = QList<QKeySequence>;

QKeySequence key(QKeyCombination combination)
{
    return QKeySequence(combination);
}

QStringList singerNames()
{
    QStringList names;
    for (int code = 0; code <= 9; ++code)
        names.append(trellis::toQString(cantica::theBaseApp.getSingerTypeAsString(code)));
    return names;
}

QStringList sectionTypeNames()
{
    QStringList names;
    for (int type = 0; type <= 8; ++type)
        names.append(trellis::toQString(cantica::theBaseApp.getSectionTypeAsString(type)));
    return names;
}

// Ids only a song window handles (the rest are the frame's own).
bool isFrameCommand(int id)
{
    return id == cmd::kFileNew || id == cmd::kFileOpen || id == cmd::kAppAbout || id == cmd::kAppExit ||
           id == cmd::kHelpIndex || id == cmd::kViewToolbar || id == cmd::kViewStatusBar ||
           (id >= cmd::kRecentFileFirst && id < cmd::kRecentFileFirst + 10);
}

bool isDocumentCommand(int id)
{
    return id == cmd::kFileClose || id == cmd::kFileSave || id == cmd::kFileSaveAs;
}

} // namespace

MainFrame::MainFrame(trellis::CMdiDocTemplate& docTemplate, bool exclusive, QString resourceFolder, Services services)
    : m_template(docTemplate)
    , m_exclusive(exclusive)
    , m_resourceFolder(std::move(resourceFolder))
    , m_services(std::move(services))
    , m_area(new QMdiArea(this))
{
    setWindowTitle(QStringLiteral("Versewright"));
    setCentralWidget(m_area);
    m_area->setViewMode(QMdiArea::SubWindowView);
    m_template.setMdiArea(m_area);
    buildMenus();
    buildDialogBars();
    buildStatusBar();
    connect(m_area, &QMdiArea::subWindowActivated, this, [this] {
        if (VersewrightView* view = activeView())
            view->updateDialogBars();
        updateCommandStates();
    });
    updateCommandStates();
}

MainFrame::~MainFrame()
{
    // The song windows go first, while the frame they report to is whole.
    disconnect(m_area, nullptr, this, nullptr);
    m_template.setMdiArea(nullptr);
    for (QMdiSubWindow* window : m_area->subWindowList())
        delete window;
}

QAction* MainFrame::addCommand(QMenu* menu, int id, const QString& text, const Keys& keys)
{
    auto* action = menu->addAction(text);
    action->setShortcuts(keys);
    action->setShortcutContext(Qt::WindowShortcut);
    action->setData(id);
    connect(action, &QAction::triggered, this, [this, id] { runCommand(id); });
    m_actions.emplace(id, action);
    return action;
}

void MainFrame::buildMenus()
{
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    if (!m_exclusive) {
        addCommand(file, cmd::kFileNew, QStringLiteral("&New"), {key(Qt::CTRL | Qt::Key_N)});
        addCommand(file, cmd::kFileOpen, QStringLiteral("&Open..."), {key(Qt::CTRL | Qt::Key_O)});
        addCommand(file, cmd::kFileClose, QStringLiteral("&Close"));
    }
    addCommand(file, cmd::kFileSave, QStringLiteral("&Save"), {key(Qt::CTRL | Qt::Key_S)});
    if (!m_exclusive) {
        addCommand(file, cmd::kFileSaveAs, QStringLiteral("Save &As..."));
        file->addSeparator();
        m_recentMenu = file->addMenu(QStringLiteral("Recent &Files"));
        connect(m_recentMenu, &QMenu::aboutToShow, this, [this] { fillRecentFiles(); });
    }
    file->addSeparator();
    addCommand(file, cmd::kAppExit, QStringLiteral("E&xit"));

    QMenu* edit = menuBar()->addMenu(QStringLiteral("&Edit"));
    addCommand(edit, cmd::kEditChord, QStringLiteral("Guitar &Chord"), {key(Qt::Key_F9)});
    addCommand(edit, cmd::kEditBassNote, QStringLiteral("&Bass Note"), {key(Qt::Key_F10)});
    addCommand(edit, cmd::kSongInformation, QStringLiteral("Song &Information"), {key(Qt::Key_F2)});
    edit->addSeparator();
    addCommand(edit, cmd::kUndo, QStringLiteral("&Undo"), {key(Qt::CTRL | Qt::Key_Z), key(Qt::ALT | Qt::Key_Backspace)});
    addCommand(edit, cmd::kCut, QStringLiteral("Cu&t"), {key(Qt::CTRL | Qt::Key_X), key(Qt::SHIFT | Qt::Key_Delete)});
    addCommand(edit, cmd::kCopy, QStringLiteral("&Copy"), {key(Qt::CTRL | Qt::Key_C), key(Qt::CTRL | Qt::Key_Insert)});
    addCommand(edit, cmd::kPaste, QStringLiteral("&Paste"), {key(Qt::CTRL | Qt::Key_V), key(Qt::SHIFT | Qt::Key_Insert)});
    if (m_exclusive) {
        // The exclusive menu's extra item carries the Bass Note id (one action per id: the
        // accelerator is added to it).
        m_actions[cmd::kEditBassNote]->setShortcuts({key(Qt::Key_F10), key(Qt::CTRL | Qt::Key_F2)});
    }

    QMenu* view = menuBar()->addMenu(QStringLiteral("&View"));
    addCommand(view, cmd::kViewChords, QStringLiteral("Guitar &Chords"))->setCheckable(true);
    addCommand(view, cmd::kViewBass, QStringLiteral("&Bass Notes"))->setCheckable(true);
    addCommand(view, cmd::kRefresh, QStringLiteral("&Refresh"), {key(Qt::Key_F5)});
    view->addSeparator();
    addCommand(view, cmd::kViewToolbar, QStringLiteral("&Toolbar"))->setCheckable(true);
    addCommand(view, cmd::kViewStatusBar, QStringLiteral("&Status Bar"))->setCheckable(true);

    QMenu* keyMenu = menuBar()->addMenu(QStringLiteral("&Key"));
    addCommand(keyMenu, cmd::kTransposeUp, QStringLiteral("Transpose &Up"), {key(Qt::SHIFT | Qt::Key_F4)});
    addCommand(keyMenu, cmd::kTransposeDown, QStringLiteral("Transpose &Down"), {key(Qt::SHIFT | Qt::Key_F3)});
    // F3 and F4 have no menu item; their accelerators live on hidden actions.
    addCommand(keyMenu, cmd::kOnF3, QStringLiteral("F3"), {key(Qt::Key_F3)})->setVisible(false);
    addCommand(keyMenu, cmd::kOnF4, QStringLiteral("F4"), {key(Qt::Key_F4)})->setVisible(false);
    for (QAction* hidden : {m_actions[cmd::kOnF3], m_actions[cmd::kOnF4]})
        addAction(hidden);

    const QStringList singers = singerNames();
    QMenu* section = menuBar()->addMenu(QStringLiteral("&Section"));
    QMenu* target = section->addMenu(QStringLiteral("&Target"));
    addCommand(target, cmd::kTargetAll, QStringLiteral("&All"))->setCheckable(true);
    addCommand(target, cmd::kTargetLeader, QStringLiteral("&Leader"))->setCheckable(true);
    addCommand(target, cmd::kTargetBand, QStringLiteral("&Band"))->setCheckable(true);
    addCommand(target, cmd::kTargetAudience, QStringLiteral("A&udience"))->setCheckable(true);
    QMenu* type = section->addMenu(QStringLiteral("T&ype"));
    addCommand(type, cmd::kIntro, QStringLiteral("&Intro"), {key(Qt::SHIFT | Qt::Key_F6)})->setCheckable(true);
    addCommand(type, cmd::kEnding, QStringLiteral("&Ending"), {key(Qt::CTRL | Qt::Key_F6)})->setCheckable(true);
    addCommand(type, cmd::kVerse, QStringLiteral("&Verse"), {key(Qt::Key_F6)})->setCheckable(true);
    addCommand(type, cmd::kPreChorus, QStringLiteral("&Pre-Chorus"), {key(Qt::SHIFT | Qt::Key_F7)})->setCheckable(true);
    addCommand(type, cmd::kChorus, QStringLiteral("&Chorus"), {key(Qt::Key_F7)})->setCheckable(true);
    addCommand(type, cmd::kBridge, QStringLiteral("&Bridge"), {key(Qt::Key_F8)})->setCheckable(true);
    addCommand(type, cmd::kTag, QStringLiteral("&Tag"), {key(Qt::SHIFT | Qt::Key_F8)})->setCheckable(true);
    addCommand(type, cmd::kMisc, QStringLiteral("&Misc"), {key(Qt::CTRL | Qt::Key_F8)})->setCheckable(true);
    QMenu* sectionSingers = section->addMenu(QStringLiteral("&Singers"));
    addCommand(sectionSingers, cmd::kSectionSingersDefault, singers[0])->setCheckable(true);
    for (int code = 1; code <= 9; ++code)
        addCommand(sectionSingers, cmd::kSectionSingersFirst + code - 1, singers[code])->setCheckable(true);
    addCommand(section, cmd::kLink, QStringLiteral("&Link to previous"));
    addCommand(section, cmd::kUnlink, QStringLiteral("&Unlink from previous"));
    addCommand(section, cmd::kSectionRepeatDown, QStringLiteral("Repeat &Decrease"));
    addCommand(section, cmd::kSectionRepeatUp, QStringLiteral("Repeat &Increase"));
    addCommand(section, cmd::kSectionIndentDown, QStringLiteral("Indent D&ecrease"));
    addCommand(section, cmd::kSectionIndentUp, QStringLiteral("Indent I&ncrease"));

    QMenu* line = menuBar()->addMenu(QStringLiteral("&Line"));
    QMenu* lineSingers = line->addMenu(QStringLiteral("&Singers"));
    for (int code = 0; code <= 9; ++code)
        addCommand(lineSingers, cmd::kLineSingersFirst + code, singers[code])->setCheckable(true);
    addCommand(line, cmd::kLineRepeatDown, QStringLiteral("Repeat &Decrease"));
    addCommand(line, cmd::kLineRepeatUp, QStringLiteral("Repeat &Increase"));
    addCommand(line, cmd::kLineIndentDown, QStringLiteral("Indent D&ecrease"));
    addCommand(line, cmd::kLineIndentUp, QStringLiteral("Indent I&ncrease"));

    QMenu* sequence = menuBar()->addMenu(QStringLiteral("Se&quence"));
    addCommand(sequence, cmd::kSequenceAuto, QStringLiteral("&Auto"))->setCheckable(true);
    addCommand(sequence, cmd::kSequenceEdit, QStringLiteral("&Edit"))->setCheckable(true);
    addCommand(sequence, cmd::kSequenceClear, QStringLiteral("&Clear"));

    QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
    addCommand(help, cmd::kHelpIndex, QStringLiteral("&Help Topics"), {key(Qt::Key_F1)});
    addCommand(help, cmd::kAppAbout, QStringLiteral("&About Versewright..."));

    m_documentMenus = {edit, keyMenu, section, line, sequence};
    for (QMenu* menu : menuBar()->findChildren<QMenu*>())
        connect(menu, &QMenu::aboutToShow, this, [this] { updateCommandStates(); });
}

void MainFrame::buildDialogBars()
{
    auto send = [this](int id) { runCommand(id); };
    auto combo = [this](int id) { comboChanged(id); };
    auto makeBar = [&](const QString& name) {
        auto* bar = new DialogBar(name, send, combo, this);
        m_bars.push_back(bar);
        return bar;
    };
    // Labels of two words take two lines, as "Song Info" does, and every image button has a
    // caption: the five bars then fit a 1280 x 720 frame in three rows.
    DialogBar* song = makeBar(QStringLiteral("SongDialogBar"));
    song->addLabel(QStringLiteral("File"));
    if (!m_exclusive) {
        song->addImageButton(cmd::kFileNew, QStringLiteral("song-new"), m_resourceFolder, QStringLiteral("New"));
        song->addImageButton(cmd::kFileOpen, QStringLiteral("song-open"), m_resourceFolder, QStringLiteral("Open"));
    }
    song->addImageButton(cmd::kFileSave, QStringLiteral("song-save"), m_resourceFolder, QStringLiteral("Save"));
    song->addLabel(QStringLiteral("View"));
    song->addImageButton(cmd::kViewChords, QStringLiteral("view-chords"), m_resourceFolder, QStringLiteral("Chords"));
    song->addImageButton(cmd::kViewBass, QStringLiteral("view-bass"), m_resourceFolder, QStringLiteral("Bass"));
    song->addLabel(QStringLiteral("Key"));
    song->addImageButton(cmd::kTransposeDown, QStringLiteral("key-down"), m_resourceFolder, QStringLiteral("Down"));
    song->addImageButton(cmd::kTransposeUp, QStringLiteral("key-up"), m_resourceFolder, QStringLiteral("Up"));
    song->addLabel(QStringLiteral("Song\nInfo"));
    song->addImageButton(cmd::kSongInformation, QStringLiteral("song-info"), m_resourceFolder, QStringLiteral("Info"));

    DialogBar* sectionType = makeBar(QStringLiteral("SectionTypeDialogBar"));
    sectionType->addLabel(QStringLiteral("Section\nType"));
    struct TypeButton {
        int id;
        const char* base;
        const char* caption;
    };
    const TypeButton types[] = {
        {cmd::kIntro, "format-intro", "Intro"},   {cmd::kVerse, "format-verse", "Verse"},
        {cmd::kChorus, "format-chorus", "Chorus"}, {cmd::kBridge, "format-bridge", "Bridge"},
        {cmd::kPreChorus, "format-prechorus", "Pre-Chorus"},
        {cmd::kTag, "format-tag", "Tag"},         {cmd::kMisc, "format-misc", "Misc"},
        {cmd::kEnding, "format-ending", "Ending"}};
    for (const TypeButton& type : types)
        sectionType->addImageButton(type.id, QString::fromLatin1(type.base), m_resourceFolder,
                                    QString::fromLatin1(type.caption));

    const QString less = QStringLiteral("Less"), more = QStringLiteral("More");
    DialogBar* line = makeBar(QStringLiteral("LineDialogBar"));
    line->addLabel(QStringLiteral("Line\nSingers"));
    line->addCombo(kLineSingersCombo, singerNames());
    line->addLabel(QStringLiteral("Line\nIndent"));
    line->addImageButton(cmd::kLineIndentDown, QStringLiteral("line-indent-down"), m_resourceFolder, less);
    line->addImageButton(cmd::kLineIndentUp, QStringLiteral("line-indent-up"), m_resourceFolder, more);
    line->addLabel(QStringLiteral("Line\nRepeat"));
    line->addImageButton(cmd::kLineRepeatDown, QStringLiteral("line-repeat-down"), m_resourceFolder, less);
    line->addImageButton(cmd::kLineRepeatUp, QStringLiteral("line-repeat-up"), m_resourceFolder, more);

    DialogBar* section = makeBar(QStringLiteral("SectionDialogBar"));
    section->addLabel(QStringLiteral("Section\nSingers"));
    section->addCombo(kSectionSingersCombo, singerNames());
    section->addLabel(QStringLiteral("Section\nType"));
    section->addCombo(kSectionTypeCombo, sectionTypeNames());
    section->addLabel(QStringLiteral("Section\nIndent"));
    section->addImageButton(cmd::kSectionIndentDown, QStringLiteral("section-indent-down"), m_resourceFolder, less);
    section->addImageButton(cmd::kSectionIndentUp, QStringLiteral("section-indent-up"), m_resourceFolder, more);
    section->addLabel(QStringLiteral("Section\nRepeat"));
    section->addImageButton(cmd::kSectionRepeatDown, QStringLiteral("section-repeat-down"), m_resourceFolder, less);
    section->addImageButton(cmd::kSectionRepeatUp, QStringLiteral("section-repeat-up"), m_resourceFolder, more);
    section->addLabel(QStringLiteral("Section\nLink"));
    section->addImageButton(cmd::kLink, QStringLiteral("section-link"), m_resourceFolder, QStringLiteral("Link"));
    section->addImageButton(cmd::kUnlink, QStringLiteral("section-unlink"), m_resourceFolder, QStringLiteral("Unlink"));
    section->addLabel(QStringLiteral("Section\nTarget"));
    section->addPushButton(cmd::kTargetAll, QStringLiteral("All"));
    section->addPushButton(cmd::kTargetLeader, QStringLiteral("Leader"));
    section->addPushButton(cmd::kTargetBand, QStringLiteral("Band"));
    section->addPushButton(cmd::kTargetAudience, QStringLiteral("Audience"));

    DialogBar* sequence = makeBar(QStringLiteral("SequenceDialogBar"));
    sequence->addLabel(QStringLiteral("Default\nPlay Sequence:"));
    sequence->addPushButton(cmd::kSequenceAuto, QStringLiteral("Auto"));
    sequence->addPushButton(cmd::kSequenceEdit, QStringLiteral("Edit"));
    sequence->addPushButton(cmd::kSequenceClear, QStringLiteral("Clear"));

    // Rows: the song and section type bars; the section bar; the line and sequence bars. The
    // line bar beside the first two would not fit 1280 pixels, nor the sequence bar beside the
    // section bar.
    addToolBar(Qt::TopToolBarArea, song);
    addToolBar(Qt::TopToolBarArea, sectionType);
    addToolBarBreak(Qt::TopToolBarArea);
    addToolBar(Qt::TopToolBarArea, section);
    addToolBarBreak(Qt::TopToolBarArea);
    addToolBar(Qt::TopToolBarArea, line);
    addToolBar(Qt::TopToolBarArea, sequence);
}

void MainFrame::buildStatusBar()
{
    statusBar()->showMessage(QStringLiteral("Ready"));
    for (int i = 0; i < 3; ++i) {
        auto* pane = new QLabel(this);
        pane->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("SCRL")) + 8);
        statusBar()->addPermanentWidget(pane);
        m_lockPanes.push_back(pane);
    }
    installEventFilter(this);
    updateLockIndicators();
}

bool MainFrame::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyRelease || event->type() == QEvent::WindowActivate)
        updateLockIndicators();
    return QMainWindow::eventFilter(watched, event);
}

QStringList MainFrame::lockIndicatorTexts() const
{
    QStringList texts;
    for (QLabel* pane : m_lockPanes)
        texts.append(pane->text());
    return texts;
}

void MainFrame::updateLockIndicators()
{
    const LockState state = readLockState();
    const bool on[] = {state.caps, state.num, state.scroll};
    const QString names[] = {QStringLiteral("CAP"), QStringLiteral("NUM"), QStringLiteral("SCRL")};
    for (std::size_t i = 0; i < m_lockPanes.size(); ++i)
        m_lockPanes[i]->setText(on[i] ? names[i] : QString());
}

VersewrightView* MainFrame::activeView() const
{
    auto* frame = dynamic_cast<trellis::ChildFrame*>(m_area->activeSubWindow());
    if (!frame && !m_area->subWindowList().isEmpty())
        frame = dynamic_cast<trellis::ChildFrame*>(m_area->subWindowList().back());
    return frame && !frame->document().isClosing() ? dynamic_cast<VersewrightView*>(frame->view()) : nullptr;
}

VersewrightDoc* MainFrame::activeDocument() const
{
    return dynamic_cast<VersewrightDoc*>(m_template.activeDocument());
}

QAction* MainFrame::action(int id) const
{
    const auto it = m_actions.find(id);
    return it == m_actions.end() ? nullptr : it->second;
}

DialogBar* MainFrame::dialogBar(const QString& name) const
{
    for (DialogBar* bar : m_bars)
        if (bar->objectName() == name)
            return bar;
    return nullptr;
}

bool MainFrame::runCommand(int id)
{
    bool handled = true;
    VersewrightDoc* document = activeDocument();
    if (id == cmd::kFileNew) {
        if (!m_exclusive)
            m_template.OpenDocumentFile(QString());
    } else if (id == cmd::kFileOpen) {
        if (!m_exclusive) {
            const QString path = m_services.chooseSongFile(this);
            if (!path.isEmpty())
                m_template.OpenDocumentFile(path);
        }
    } else if (id >= cmd::kRecentFileFirst && id < cmd::kRecentFileFirst + 10) {
        const QStringList recent = CVellApp::m_pMainApp ? CVellApp::m_pMainApp->recentFiles() : QStringList();
        const int index = id - cmd::kRecentFileFirst;
        if (!m_exclusive && index < recent.size())
            m_template.OpenDocumentFile(recent[index]);
    } else if (id == cmd::kAppExit) {
        close();
    } else if (id == cmd::kAppAbout) {
        m_services.showAbout(this);
    } else if (id == cmd::kHelpIndex) {
        if (!m_services.showHelp())
            m_services.showMessage(this, QStringLiteral("Unable to show help file"));
    } else if (id == cmd::kViewToolbar) {
        const bool show = m_bars.front()->isHidden();
        for (DialogBar* bar : m_bars)
            bar->setVisible(show);
    } else if (id == cmd::kViewStatusBar) {
        statusBar()->setVisible(statusBar()->isHidden());
    } else if (isDocumentCommand(id)) {
        handled = document != nullptr;
        if (document && id == cmd::kFileSave)
            document->DoFileSave();
        else if (document && id == cmd::kFileSaveAs && !m_exclusive)
            document->DoSaveAs();
        else if (document && id == cmd::kFileClose && document->frame())
            document->frame()->close();
    } else if (VersewrightView* view = activeView()) {
        if (id == cmd::kRefresh && document)
            document->reload();
        handled = view->onCommand(id);
    } else {
        handled = false;
    }
    updateCommandStates();
    return handled;
}

void MainFrame::updateCommandStates()
{
    VersewrightView* view = activeView();
    VersewrightDoc* document = activeDocument();
    documentMenusVisible(view != nullptr);
    auto stateOf = [&](int id, bool current) -> std::optional<CommandState> {
        if (id == cmd::kFileNew || id == cmd::kFileOpen)
            return CommandState{!m_exclusive, false};
        if (id == cmd::kFileSaveAs)
            return CommandState{!m_exclusive && document, false};
        if (id == cmd::kFileSave)
            return CommandState{document && document->IsModified(), false};
        if (id == cmd::kFileClose)
            return CommandState{document != nullptr, false};
        if (id == cmd::kViewToolbar)
            return CommandState{true, !m_bars.front()->isHidden()};
        if (id == cmd::kViewStatusBar)
            return CommandState{true, !statusBar()->isHidden()};
        if (isFrameCommand(id))
            return std::nullopt;
        if (!view)
            return CommandState{false, false};
        if (auto rule = view->updateRule(id))
            return rule;
        return CommandState{true, current};
    };
    for (auto& [id, action] : m_actions) {
        if (auto state = stateOf(id, action->isChecked())) {
            action->setEnabled(state->enabled);
            if (action->isCheckable())
                action->setChecked(state->checked);
        }
    }
    for (DialogBar* bar : m_bars) {
        bar->updateButtons([&](int id, QAbstractButton& button) {
            if (auto state = stateOf(id, false))
                button.setEnabled(state->enabled);
        });
        for (int comboId : {kSectionSingersCombo, kSectionTypeCombo, kLineSingersCombo})
            if (QComboBox* combo = bar->combo(comboId))
                combo->setEnabled(view != nullptr);
    }
    QString title = QStringLiteral("Versewright");
    if (document)
        title = document->GetTitle() + (document->IsModified() ? QStringLiteral("*") : QString()) +
                QStringLiteral(" - ") + title;
    setWindowTitle(title);
}

void MainFrame::documentMenusVisible(bool visible)
{
    for (QMenu* menu : m_documentMenus)
        menu->menuAction()->setVisible(visible);
}

void MainFrame::fillRecentFiles()
{
    m_recentMenu->clear();
    const QStringList recent = CVellApp::m_pMainApp ? CVellApp::m_pMainApp->recentFiles() : QStringList();
    for (int i = 0; i < recent.size(); ++i) {
        QAction* entry = m_recentMenu->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(recent[i]));
        const int id = cmd::kRecentFileFirst + i;
        connect(entry, &QAction::triggered, this, [this, id] { runCommand(id); });
    }
    m_recentMenu->setEnabled(!recent.isEmpty());
}

void MainFrame::showCursorElements(const EditorSection& section, const EditorLine& line)
{
    auto select = [this](int comboId, int index) {
        for (DialogBar* bar : m_bars)
            if (QComboBox* combo = bar->combo(comboId))
                combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : 0);
    };
    select(kSectionSingersCombo, section.singers);
    select(kSectionTypeCombo, section.type);
    select(kLineSingersCombo, line.singers);
    updateCommandStates();
}

int MainFrame::getSectionSingers() const
{
    return dialogBar(QStringLiteral("SectionDialogBar"))->combo(kSectionSingersCombo)->currentIndex();
}

int MainFrame::getSectionType() const
{
    return dialogBar(QStringLiteral("SectionDialogBar"))->combo(kSectionTypeCombo)->currentIndex();
}

int MainFrame::getLineSingers() const
{
    return dialogBar(QStringLiteral("LineDialogBar"))->combo(kLineSingersCombo)->currentIndex();
}

void MainFrame::comboChanged(int comboId)
{
    VersewrightView* view = activeView();
    if (!view)
        return;
    auto [section, line] = view->controller().ensureCursorElements();
    if (comboId == kSectionSingersCombo) {
        section->singers = getSectionSingers();
        section->setModified(true);
    } else if (comboId == kSectionTypeCombo) {
        section->type = getSectionType();
        section->setModified(true);
    } else if (comboId == kLineSingersCombo) {
        line->singers = getLineSingers();
        line->setModified(true);
    } else {
        return;
    }
    view->controller().song().generateSectionIDs();
    view->controller().document().modified = true;
    view->refreshView(true, true);
    view->setFocus();
}

void MainFrame::closeEvent(QCloseEvent* event)
{
    if (!m_template.CloseAllDocuments()) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

} // namespace versewright
