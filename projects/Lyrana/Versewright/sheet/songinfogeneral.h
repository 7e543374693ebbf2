/* SongInfoWizardGeneral: the General Info page of the song information sheet: title, key,
 * author, copyright, default transpose, tempo and time signature, with a beat indicator that
 * counts the bar at the tempo. A field is written back only when it was edited, so confirming
 * an untouched sheet changes nothing. Window thread. */
#ifndef VERSEWRIGHT_SHEET_SONGINFOGENERAL_H
#define VERSEWRIGHT_SHEET_SONGINFOGENERAL_H

#include <Trellis/propertypage.h>

#include <vellrt/vlstringarray.h>

class CColorStatic;
class QComboBox;
class QTimer;

namespace cantica {
class SongInfo;
}

namespace versewright {

class SongInfoWizard;

class SongInfoWizardGeneral : public CGenericPropertyPage {
public:
    static constexpr UINT kTemplateId = 1001;
    // Control ids of the page.
    static constexpr int kTitleEdit = 1001;
    static constexpr int kKeyEdit = 1002;
    static constexpr int kAuthorEdit = 1003;
    static constexpr int kCopyrightEdit = 1004;
    static constexpr int kTempoEdit = 1005;
    static constexpr int kTransposeList = 1006;
    static constexpr int kTimeSignatureCombo = 1008;
    static constexpr int kTempoUpDown = 1015;
    static constexpr int kBeatIndicator = 1016;

    explicit SongInfoWizardGeneral(SongInfoWizard* sheet);
    ~SongInfoWizardGeneral() override;

    void LoadData() override;
    void SaveData() override;
    void DoDataExchange(CDataExchange* dx) override;

    // The beat timer and what it shows.
    QTimer& beatTimer() const noexcept { return *m_beatTimer; }
    CColorStatic& beatIndicator() const noexcept { return *m_indicator; }
    const vell::VLStringArray& timeSignatures() const noexcept { return m_timeSignatures; }
    // One beat of the indicator (what the timer runs).
    void onBeat();

private:
    struct Fields {
        vell::VLString title, author, copyright, key, tempo, timeSignature;
        int transpose = 0;
        bool operator==(const Fields&) const = default;
    };
    cantica::SongInfo& info() const;
    void restartBeat();
    void edited(bool restartTimer);

    Fields m_fields;
    Fields m_loaded; // what LoadData found: a field equal to it was not edited
    vell::VLStringArray m_timeSignatures;
    QComboBox* m_transposeList;
    QComboBox* m_timeSignatureCombo;
    CColorStatic* m_indicator;
    QTimer* m_beatTimer;
    int m_currentBeat = 0;
    int m_beatsPerBar = 4;
    bool m_initialised = false;
};

} // namespace versewright

#endif
