// The General Info page: its controls, the fields it reads and writes, and the beat indicator.
#include "songinfogeneral.h"

#include "songinfofields.h"
#include "songinfowizard.h"

#include <Cantica/songconfig.h>
#include <Cantica/songinfo.h>

#include <Trellis/colorstatic.h>
#include <Trellis/dataexchange.h>
#include <Trellis/qtext.h>

#include <QComboBox>
#include <QGridLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace versewright {

using vell::VLString;

namespace {

constexpr int kTempoMinimum = 10;
constexpr int kTempoMaximum = 300;
const char16_t* const kDefaultTimeSignatures = u"4/4|3/4|6/8";

// The tempo's up-down control: steps the number in its buddy edit within 10 .. 300.
class TempoUpDown : public QWidget {
public:
    // The buddy is only pointed to, not owned, and must outlive this control; on the page both are
    // children of the same parent.
    TempoUpDown(QLineEdit* buddy, QWidget* parent)
        : QWidget(parent)
        , m_buddy(buddy)
    {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        for (int step : {1, -1}) {
            auto* arrow = new QToolButton(this);
            arrow->setArrowType(step > 0 ? Qt::UpArrow : Qt::DownArrow);
            arrow->setAutoRepeat(true);
            arrow->setFixedSize(16, 11);
            connect(arrow, &QToolButton::clicked, this, [this, step] { stepBy(step); });
            layout->addWidget(arrow);
        }
    }
    // Text that is no integer, such as an empty edit, starts at the minimum of 10 whichever way it
    // is stepped. Otherwise the result is clamped: 300 stepped up stays 300, and a typed 5 stepped
    // either way becomes 10.
    void stepBy(int step)
    {
        bool ok = false;
        const int current = m_buddy->text().toInt(&ok);
        const int next = ok ? std::clamp(current + step, kTempoMinimum, kTempoMaximum) : kTempoMinimum;
        m_buddy->setText(QString::number(next));
        // QLineEdit::setText does not emit textEdited, which is the signal the page listens to.
        // Without this emit a step would neither mark the page as modified nor restart the beat.
        emit m_buddy->textEdited(m_buddy->text());
    }

private:
    QLineEdit* m_buddy;
};

// Arrow keys in the tempo edit step it as its up-down control does.
class ArrowKeysStep : public QObject {
public:
    ArrowKeysStep(TempoUpDown* upDown, QObject* parent)
        : QObject(parent)
        , m_upDown(upDown)
    {
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Up || key == Qt::Key_Down) {
                m_upDown->stepBy(key == Qt::Key_Up ? 1 : -1);
                // Returning true consumes the key, so the edit itself does not see it; other keys
                // go on as usual.
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    TempoUpDown* m_upDown;
};

// Gives a control its id and hands it back with its own type, so creation and numbering fit in one
// expression. The data exchange finds the controls by these ids.
template <typename Control>
Control* withId(Control* control, int id)
{
    SetControlId(control, id);
    return control;
}

} // namespace

// Builds the controls, fills the lists and only then connects the signals. m_initialised stays
// false until the last line, so edited() ignores whatever arrives before that.
SongInfoWizardGeneral::SongInfoWizardGeneral(SongInfoWizard* sheet)
    : CGenericPropertyPage(sheet, kTemplateId)
    , m_transposeList(withId(new QComboBox(this), kTransposeList))
    , m_timeSignatureCombo(withId(new QComboBox(this), kTimeSignatureCombo))
    , m_indicator(withId(new CColorStatic(0xFF000000, 0xFF000000, CColorStatic::BorderSunken, this), kBeatIndicator))
    , m_beatTimer(new QTimer(this))
{
    SetCaption(VLString(u"General Info"));
    auto* grid = new QGridLayout(this);
    auto* title = withId(new QLineEdit(this), kTitleEdit);
    auto* key = withId(new QLineEdit(this), kKeyEdit);
    auto* author = withId(new QLineEdit(this), kAuthorEdit);
    auto* copyright = withId(new QPlainTextEdit(this), kCopyrightEdit);
    auto* tempo = withId(new QLineEdit(this), kTempoEdit);
    // This range is wider than that of the arrows: a typed 400 is accepted and stays in the field,
    // while the beat is clamped to 300.
    tempo->setValidator(new QIntValidator(0, 99999, tempo));
    auto* upDown = withId(new TempoUpDown(tempo, this), kTempoUpDown);
    tempo->installEventFilter(new ArrowKeysStep(upDown, tempo));
    m_timeSignatureCombo->setEditable(true);
    // A signature typed by hand is used as the text but does not join the offered items.
    m_timeSignatureCombo->setInsertPolicy(QComboBox::NoInsert);
    m_indicator->ModifyStyle(0, SS_CENTER | SS_CENTERIMAGE);
    m_indicator->setMinimumHeight(22);
    // The indicator starts without text and would get no width at all in its column: it is
    // made wide enough for the beats of a 6/8 bar, with room for its sunken border.
    const QString widest = trellis::toQString(beatIndicatorText(6, 0));
    m_indicator->setMinimumWidth(m_indicator->fontMetrics().horizontalAdvance(widest) + 8);

    auto label = [this](const char* text, QWidget* buddy) {
        auto* l = new QLabel(QString::fromLatin1(text), this);
        l->setBuddy(buddy);
        return l;
    };
    grid->addWidget(label("Title:", title), 0, 0);
    grid->addWidget(title, 0, 1, 1, 4);
    grid->addWidget(label("Key:", key), 1, 0);
    grid->addWidget(key, 1, 1);
    grid->addWidget(label("Default Transpose:", m_transposeList), 1, 2);
    grid->addWidget(m_transposeList, 1, 3, 1, 2);
    grid->addWidget(label("Tempo (bpm):", tempo), 2, 0);
    auto* tempoRow = new QHBoxLayout;
    tempoRow->setSpacing(0);
    tempoRow->addWidget(tempo);
    tempoRow->addWidget(upDown);
    grid->addLayout(tempoRow, 2, 1);
    grid->addWidget(label("Time Signature:", m_timeSignatureCombo), 2, 2);
    grid->addWidget(m_timeSignatureCombo, 2, 3);
    grid->addWidget(m_indicator, 2, 4);
    grid->addWidget(label("Author:", author), 3, 0);
    grid->addWidget(author, 3, 1, 1, 4);
    grid->addWidget(label("Copyright:", copyright), 4, 0, Qt::AlignTop);
    grid->addWidget(copyright, 4, 1, 1, 4);
    grid->setRowStretch(4, 1);

    // Dialog set-up: the lists are filled before any data reaches the controls.
    for (int transpose = -12; transpose <= 12; ++transpose)
        m_transposeList->addItem(QString::number(transpose));
    const VLString offered = cantica::theAppConfig().getRegistryString(VLString(u"Defaults"), VLString(u"TimeSignatures"),
                                                                     VLString(kDefaultTimeSignatures));
    for (const VLString& signature : offered.split(VLString(u"|"))) {
        m_timeSignatures.add(signature);
        m_timeSignatureCombo->addItem(trellis::toQString(signature));
    }
    // Only the combo box is sorted, and by text: the default items end up as 3/4, 4/4, 6/8.
    // m_timeSignatures keeps the configured order, so an index into one is not valid for the
    // other. The first item is selected after the sort so that it is the first in sorted order.
    m_timeSignatureCombo->model()->sort(0);
    m_timeSignatureCombo->setCurrentIndex(0);

    connect(m_beatTimer, &QTimer::timeout, this, [this] { onBeat(); });
    // The timer ends with the dialog, so no later beat reads the controls of a finished sheet.
    if (sheet)
        connect(sheet, &QDialog::finished, m_beatTimer, &QTimer::stop);
    // textEdited reports only the user's typing, not text set by the program.
    for (QLineEdit* edit : {title, key, author})
        connect(edit, &QLineEdit::textEdited, this, [this] { edited(false); });
    connect(tempo, &QLineEdit::textEdited, this, [this] { edited(true); });
    // QPlainTextEdit has only textChanged, which also fires when the exchange writes the control;
    // the m_initialised check in edited() filters that out.
    connect(copyright, &QPlainTextEdit::textChanged, this, [this] { edited(false); });
    connect(m_timeSignatureCombo->lineEdit(), &QLineEdit::textEdited, this, [this] { edited(true); });
    connect(m_transposeList, &QComboBox::activated, this, [this] { edited(false); });
    m_initialised = true;
}

SongInfoWizardGeneral::~SongInfoWizardGeneral() = default;

// The cast relies on the page's parent being a SongInfoWizard with a non-null SongInfo.
cantica::SongInfo& SongInfoWizardGeneral::info() const
{
    return *static_cast<SongInfoWizard*>(GetParent())->info();
}

// Fills the fields only; the controls get them through DoDataExchange. The beat starts here, since
// this is where the tempo first becomes known.
void SongInfoWizardGeneral::LoadData()
{
    const cantica::SongInfo& song = info();
    m_fields.title = song.title();
    m_fields.author = song.author();
    m_fields.copyright = song.copyright();
    // The key as stored: a song without one shows none, and a key is never re-spelled.
    m_fields.key = song.getAttribute(VLString(u"key"));
    m_fields.transpose = foldTranspose(song.getAttribute(VLString(u"defaulttranspose")).toInt());
    m_fields.tempo = song.getAttribute(VLString(u"tempo"));
    m_fields.timeSignature = song.getAttribute(VLString(u"timesignature"));
    // Copied after the folding, so a stored transpose of 14, shown as 2, does not count as edited
    // and stays 14 in the song until the user picks another value.
    m_loaded = m_fields;
    restartBeat();
}

// Compares field by field with what was loaded and writes only the differences. It works on
// m_fields, so the controls must have been read by a saving exchange before it.
void SongInfoWizardGeneral::SaveData()
{
    cantica::SongInfo& song = info();
    if (m_fields.title != m_loaded.title)
        song.setTitle(m_fields.title);
    if (m_fields.author != m_loaded.author)
        song.setAuthor(m_fields.author);
    if (m_fields.key != m_loaded.key)
        song.setKey(m_fields.key);
    if (m_fields.copyright != m_loaded.copyright)
        song.setCopyright(m_fields.copyright);
    if (m_fields.transpose != m_loaded.transpose)
        song.setAttribute(VLString(u"defaulttranspose"), vell::VLValue(m_fields.transpose));
    if (m_fields.tempo != m_loaded.tempo)
        song.setAttribute(VLString(u"tempo"), vell::VLValue(m_fields.tempo));
    if (m_fields.timeSignature != m_loaded.timeSignature)
        song.setAttribute(VLString(u"timesignature"), vell::VLValue(m_fields.timeSignature));
}

void SongInfoWizardGeneral::DoDataExchange(CDataExchange* dx)
{
    // The former value is put back at the end rather than true, so an exchange that runs inside
    // another, or before set-up is complete, does not switch edit tracking on too early.
    const bool wasInitialised = m_initialised;
    m_initialised = false; // writing the controls is no edit
    DDX_Text(dx, kTitleEdit, m_fields.title);
    DDX_Text(dx, kKeyEdit, m_fields.key);
    DDX_Text(dx, kAuthorEdit, m_fields.author);
    DDX_Text(dx, kCopyrightEdit, m_fields.copyright);
    DDX_Text(dx, kTempoEdit, m_fields.tempo);
    // The transpose list goes by index when written and by its number text when read. Writing
    // needs a value in -12 .. 12, which the folding in LoadData ensures.
    if (dx->m_bSaveAndValidate)
        m_fields.transpose = m_transposeList->currentText().toInt();
    else
        m_transposeList->setCurrentIndex(m_fields.transpose + 12);
    DDX_CBString(dx, kTimeSignatureCombo, m_fields.timeSignature);
    m_initialised = wasInitialised;
}

// Tempo and time signature edits pass true. The other fields only mark the page and are read at
// the next exchange.
void SongInfoWizardGeneral::edited(bool restartTimer)
{
    if (!m_initialised)
        return;
    SetModified(true);
    if (restartTimer) {
        // Reads the controls first, because restartBeat takes the tempo from m_fields and would
        // otherwise use the old one.
        UpdateData(true);
        restartBeat();
    }
}

// Starting again begins a full period: at tempo 120 the next beat comes 500 ms after the latest
// edit. m_currentBeat is not reset, so the count goes on where it was.
void SongInfoWizardGeneral::restartBeat()
{
    m_beatTimer->stop();
    m_beatTimer->start(beatPeriodMs(m_fields.tempo));
}

void SongInfoWizardGeneral::onBeat()
{
    // Reading the controls at each beat lets a time signature picked from the list count from the
    // next beat, although that connects to no edit signal.
    UpdateData(true);
    m_beatsPerBar = beatsPerBar(m_fields.timeSignature);
    // The counter was left one past the beat shown last. In a bar of 4 it runs 0 to 3 and wraps at
    // 4; changing from 6/8 to 3/4 with the counter at 5 also restarts at 0.
    if (m_currentBeat >= m_beatsPerBar)
        m_currentBeat = 0;
    m_indicator->SetWindowText(beatIndicatorText(m_beatsPerBar, m_currentBeat));
    m_indicator->SetTextColor(0xFFFFFF);
    m_indicator->SetBackgroundColor(0x000000);
    ++m_currentBeat;
}

} // namespace versewright
