#include "ui/ListDragGesture.h"

#include "app/ListSelection.h"
#include "ui/FileListModel.h"
#include "ui/PointerFile.h"
#include "ui/WindowPointer.h"

#include <QAbstractItemView>
#include <QCursor>

#include <utility>

namespace {
// The band of screen rows in which a drag scrolls nothing; above it the list
// shows the entry before the target, below it the entry after.
constexpr int kScrollUpBelowY = 305;
constexpr int kScrollDownAboveY = 364;
}  // namespace

ListDragGesture::ListDragGesture(QAbstractItemView& view, ListSelection& selection,
                                 FileListModel& model, WindowPointer& windowPointer,
                                 QString dragPointerPath)
    : m_view(view),
      m_selection(selection),
      m_model(model),
      m_windowPointer(windowPointer),
      m_dragPointerPath(std::move(dragPointerPath)),
      m_screenPointerY([] { return QCursor::pos().y(); }) {}

void ListDragGesture::buttonPressed() { m_buttonDown = true; }

void ListDragGesture::entryClicked() {
    // A missing or unreadable drag pointer leaves the arrow; the gesture works alike.
    const std::optional<QCursor> dragPointer = loadPointerFile(m_dragPointerPath);
    m_view.viewport()->setCursor(dragPointer ? *dragPointer : QCursor(Qt::ArrowCursor));
    const int selected = m_selection.selectedPosition();
    m_dragged =
        selected > 0 ? QPersistentModelIndex(m_model.index(selected - 1)) : QPersistentModelIndex();
}

void ListDragGesture::pointerMoved(const QPoint& position) {
    if (!m_windowPointer.isBusy()) m_windowPointer.showDefault();
    if (!m_buttonDown) return;
    const QModelIndex under = m_view.indexAt(position);
    // A dragged entry that was removed, moved by a button or cleared no longer
    // exists: the move ends here until the next entry click records a fresh one.
    if (!under.isValid() || !m_dragged.isValid()) return;
    const int from = m_dragged.row() + 1;
    const int q = under.row() + 1;
    const QString dragged = m_model.textAt(from);
    const QString target = m_model.textAt(q);
    if (dragged == target) return;
    m_model.setTextAt(from, target);
    m_model.setTextAt(q, dragged);
    m_selection.select(q);
    m_dragged = QPersistentModelIndex(m_model.index(q - 1));
    scrollNeighbourIntoView(q);
}

void ListDragGesture::buttonReleased() {
    m_buttonDown = false;
    // Back to the pointer the window shows: the arrow, or the hourglass while busy.
    m_view.viewport()->unsetCursor();
}

int ListDragGesture::draggedPosition() const {
    return m_dragged.isValid() ? m_dragged.row() + 1 : 0;
}

void ListDragGesture::setScreenPointerY(std::function<int()> screenPointerY) {
    m_screenPointerY = std::move(screenPointerY);
}

void ListDragGesture::scrollNeighbourIntoView(int q) {
    const int y = m_screenPointerY();
    int neighbour = 0;
    if (y < kScrollUpBelowY) {
        if (q > 1) neighbour = q - 1;
    } else if (y > kScrollDownAboveY) {
        if (q + 1 <= m_model.count()) neighbour = q + 1;
    }
    if (neighbour > 0) {
        m_selection.scrollIntoView(neighbour);
    }
}
