/* EditProfileWizardTextStyles: face, size, bold, italic, colour and indent of the profile's 20
 * text styles, one shown at a time with a sample, and "Use default font type and size" (style
 * 0's face and size) for every style but the default. OK writes back only the styles and fields
 * that changed: a maximum size below a new size rises to it, a minimum above it falls; other
 * style bits, and untouched bounds, stay. Sizes from 1 to 400 points. UI thread. */
#ifndef STYLEWRIGHT_EDITPROFILEWIZARDTEXTSTYLES_H
#define STYLEWRIGHT_EDITPROFILEWIZARDTEXTSTYLES_H

#include <array>
#include <vector>

#include <QString>

#include <vellrt/vlstring.h>

#include "editprofilewizard.h"

class QComboBox;
class XTextStatic;

/* One installed font face and whether bold (1) and italic (2) variants exist. */
struct FontInfo {
    QString face;
    int flags = 0;
};

class EditProfileWizardTextStyles : public EditProfileWizardPage {
public:
    static constexpr int kStyleCount = 20;

    struct DataSet {
        int useDefault = 0;
        vell::VLString face;
        vell::VLString size;
        int bold = 0;
        int italic = 0;
        DWORD color = 0;
        int indent = 0;
        bool operator==(const DataSet&) const = default;
    };

    explicit EditProfileWizardTextStyles(EditProfileWizard* sheet);

    void LoadData() override;
    void SaveData() override;
    void DoDataExchange(CDataExchange* dx) override;

    /* Shows text type t, keeping the edits of the one shown before. */
    void showType(int type);

    /* The installed faces, listed once per process. */
    static const std::vector<FontInfo>& fontList();

    std::array<DataSet, kStyleCount> m_styles;
    /* As loaded: what OK compares with. */
    std::array<DataSet, kStyleCount> m_loaded;
    DataSet m_edited;
    int m_shownType = 0;

protected:
    void onButton(int id) override;

private:
    /* The controls into the edited set (no checks). */
    void readControls();
    /* The edited set into the controls, the enabled states and the sample. */
    void showMembers();
    /* Face and size of a style as written: style 0's when it uses the default. */
    DataSet effective(int style) const;

    QComboBox* m_typeList = nullptr;
    QComboBox* m_faceList = nullptr;
    QComboBox* m_sizeList = nullptr;
    QComboBox* m_indentList = nullptr;
    XTextStatic* m_sample = nullptr;
    bool m_showing = false;
};

#endif
