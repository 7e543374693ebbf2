/* WizardEditList: a property page that shows a list of records in the suite's colour list with
 * four small icon buttons (new, add, edit, remove) and a description above it. A subclass
 * gives the columns and rows and says what each button does through the virtual hooks; the
 * page keeps the list's rows and the buttons' enabled states in step. Window thread. */
#ifndef VERSEWRIGHT_SHEET_WIZARDEDITLIST_H
#define VERSEWRIGHT_SHEET_WIZARDEDITLIST_H

#include <Trellis/propertypage.h>

#include <desktop/wintypes.h>
#include <vellrt/vlstringarray.h>

#include <functional>

class CColorListCtrl;
class QLabel;
class QToolButton;

namespace versewright {

class WizardEditList : public CGenericPropertyPage {
public:
    static constexpr UINT kTemplateId = 133;
    // Control ids of the page.
    static constexpr int kList = 1008;
    static constexpr int kNewButton = 1510;
    static constexpr int kAddButton = 1505;
    static constexpr int kEditButton = 1507;
    static constexpr int kRemoveButton = 1513;
    static constexpr int kDescription = 1576;

    // The icons' paths by file name ("new.ico" ...); empty leaves a button without an icon.
    using IconLookup = std::function<QString(const QString& fileName)>;

    explicit WizardEditList(CGenericPropertySheet* sheet);
    ~WizardEditList() override;

    virtual bool canRemoveRow(int /*row*/) { return true; }
    virtual bool canEditRow(int /*row*/) { return true; }
    virtual bool canAddRow() { return true; }
    virtual bool canCreateRow() { return true; }
    virtual COLORREF getRowTextColor(int /*row*/) { return 0; }
    virtual int getRowCount() = 0;
    virtual void getColumnTitles(vell::VLStringArray& titles) = 0;
    virtual void getRowTexts(int row, vell::VLStringArray& texts) = 0;
    virtual bool createRow(int /*row*/) { return false; }
    virtual bool addRow(int row) { return editRow(row); }
    virtual bool editRow(int /*row*/) { return false; }
    virtual bool removeRow(int /*row*/) { return true; }
    virtual bool isListEnabled() { return true; }

    void DoDataExchange(CDataExchange* dx) override;
    // Refills one row from getRowTexts (appending empty rows up to it), sizing the columns
    // when asked.
    void updateRow(int row, bool resize);

    // The buttons' and the list's actions.
    void onNew();
    void onAdd();
    void onEdit();
    void onRemove();

    CColorListCtrl& list() const noexcept { return *m_list; }
    QToolButton* button(int id) const;
    // The selected row (the first one selected); -1 when none.
    int selectedRow() const;
    void setIconLookup(IconLookup lookup) { m_iconLookup = std::move(lookup); }

protected:
    vell::VLString m_description;

private:
    void fillOnce();
    void createdRow(int row, bool created);

    CColorListCtrl* m_list;
    QLabel* m_descriptionLabel;
    QToolButton* m_buttons[4];
    IconLookup m_iconLookup;
    bool m_initialised = false;
};

} // namespace versewright

#endif
