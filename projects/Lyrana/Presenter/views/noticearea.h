// NoticeArea: the notices of a NoticeBoard over the Live Item pane, each with its own close
// button, and a Recent button whose menu lists the notices kept, closed ones included. Nothing
// in it ever takes the keyboard focus, so that the live keys, Black and Off act whatever it
// shows; it is hidden while the board holds nothing. Widgets: the window thread.
#ifndef PRESENTER_VIEWS_NOTICEAREA_H
#define PRESENTER_VIEWS_NOTICEAREA_H

#include <Presenter/models/noticeboard.h>

#include <QWidget>

class QLabel;
class QToolButton;
class QVBoxLayout;

namespace presenter {

class NoticeArea : public QWidget {
public:
    // Its object name, by which the main window's area is found.
    static constexpr const char* kObjectName = "noticeArea";

    // board outlives the area; the area takes the board's changed hook.
    NoticeArea(NoticeBoard& board, QWidget* parent);
    ~NoticeArea() override;

    // Shows the board as it is now (the board's changed hook calls it).
    void refresh();

    // Tests: the open notices' rows as shown, and their close buttons, in the board's order.
    std::vector<QLabel*> noticeLabels() const;
    std::vector<QToolButton*> closeButtons() const;
    QToolButton* recentButton() const noexcept { return m_recent; }

private:
    NoticeBoard& m_board;
    QVBoxLayout* m_rows = nullptr;
    QToolButton* m_recent = nullptr;
};

} // namespace presenter

#endif
